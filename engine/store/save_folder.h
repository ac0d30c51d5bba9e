// The save folder: where the store file, the log and the analytics lines live. An explicit folder
// (the command line's --data-dir) wins; otherwise the platform's per-user data folder for the game.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Asks the platform for its per-user data folder for `game` (the desktop backend answers with
// SDL_GetPrefPath); an empty answer means the platform has none. Without a hook the engine uses
// $XDG_DATA_HOME/<game>, or ~/.local/share/<game> when that is unset.
using UserDataFolderHook = std::string (*)(std::string_view game);
void SetUserDataFolderHook(UserDataFolderHook hook);

// Resolves the save folder and creates it when missing. A folder that cannot be created is logged
// and returned all the same: the store then keeps its values in memory for the run.
std::string ResolveSaveFolder(std::string_view explicitDir, std::string_view game);

}  // namespace engine
