// Fixture: a flow file with an include of combat that the fixture's docs list.
#include "game/flow/round.h"

#include "game/combat/fighter.h"
