// The game library.
#pragma once

namespace game {

const char* Version();

}  // namespace game
