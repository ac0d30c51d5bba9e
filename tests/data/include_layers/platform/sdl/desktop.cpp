// Fixture: a backend that reaches up into the game, next to allowed includes.
#include <SDL.h>

#include "engine/core/world.h"
#include "game/core/events.h"
