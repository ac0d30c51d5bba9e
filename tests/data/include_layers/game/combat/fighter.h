// Fixture: a header of the game that includes Bullet.
#pragma once

#include <LinearMath/btVector3.h>
