// Save folder resolution: explicit folder, else the platform hook, else the XDG convention.
#include "engine/store/save_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"

namespace engine {
namespace {

// Returned by reference so the setter assigns the same pointer that ResolveSaveFolder reads; it is
// null until a hook is set, and a later change affects only later calls.
UserDataFolderHook& Hook() {
  static UserDataFolderHook hook = nullptr;
  return hook;
}

std::string FallbackFolder(std::string_view game) {
  namespace fs = std::filesystem;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The XDG rules ignore a relative XDG_DATA_HOME.
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return (fs::path(xdg) / fs::path(game)).string();
  const char* home = std::getenv("HOME");
  if (home && *home) return (fs::path(home) / ".local" / "share" / fs::path(game)).string();
  std::error_code ec;
  // With neither variable usable, a game named duel gets duel-data under the working directory; if
  // that directory cannot be read, ec keeps this from throwing and the path stays relative.
  return (fs::current_path(ec) / fs::path(std::string(game) + "-data")).string();
}

}  // namespace

void SetUserDataFolderHook(UserDataFolderHook hook) { Hook() = hook; }

std::string ResolveSaveFolder(std::string_view explicitDir, std::string_view game) {
  std::string folder(explicitDir);
  if (folder.empty() && Hook()) folder = Hook()(game);
  if (folder.empty()) folder = FallbackFolder(game);
  std::error_code ec;
  // Makes missing parents too; an existing folder leaves ec clear, so ec is tested, not the
  // returned bool.
  std::filesystem::create_directories(folder, ec);
  if (ec) Log::Error("Save folder {} cannot be created ({})", folder, ec.message());
  return folder;
}

}  // namespace engine
