// Allowed, then one arrow the list does not have, then a path that is not from src/.
#include "play/movement.hpp"
#include "home/ambience.hpp"
#include "dog.hpp"
