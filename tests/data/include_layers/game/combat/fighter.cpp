// Fixture: a game file reaching past the engine, and into flow with one listed and one unlisted include.
#include "game/combat/fighter.h"

#include <GL/glew.h>
#include <sqlite3.h>

#include <vector>

#include "engine/core/world.h"
#include "game/flow/round.h"
#include "game/flow/stage.h"
#include "platform/sdl/desktop.h"
