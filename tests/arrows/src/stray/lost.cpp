// A folder the list does not name.
#include "play/movement.hpp"
