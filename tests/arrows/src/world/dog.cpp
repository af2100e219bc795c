// A path that is not from src/, one arrow the list does not have, then an allowed one.
#include "dog.hpp"

#include "home/ambience.hpp"
#include "play/movement.hpp"
