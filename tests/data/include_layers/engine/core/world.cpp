// Fixture: an engine file with two includes the layers forbid and two they allow.
#include "engine/core/world.h"

#include <SDL.h>
#include <btBulletDynamicsCommon.h>

#include "game/core/events.h"
// #include "game/commented_out.h" is not an include.
