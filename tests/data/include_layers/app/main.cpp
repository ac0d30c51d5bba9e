// Fixture: the app may include every layer.
#include "engine/core/world.h"
#include "game/game.h"
#include "platform/sdl/desktop.h"
