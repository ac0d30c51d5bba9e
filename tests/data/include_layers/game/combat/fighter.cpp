// Fixture: a game file reaching past the engine.
#include "game/combat/fighter.h"

#include <GL/glew.h>
#include <sqlite3.h>

#include <vector>

#include "engine/core/world.h"
#include "platform/sdl/desktop.h"
