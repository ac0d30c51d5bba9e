// The game's entry points for the runners: what a run is started with, and the names a script may
// use. Everything the game needs from outside comes in here; gameplay never reads the wall clock or
// the command line itself.
#pragma once

#include <string>
#include <vector>

#include "game/services/offline_publisher.h"

namespace engine {
class Store;
class World;
}  // namespace engine

namespace game {

// The folder name of the game's per-user data (save folder).
inline constexpr const char* kGameFolderName = "BrioBrawl";
// The scene a run starts in when none is asked for.
inline constexpr const char* kFirstScene = "Loader";
// The game-wide panels Start puts over every scene (templates; they survive scene loads).
inline constexpr const char* kPausePanel = "Interface/PauseMenu";
inline constexpr const char* kAdPanel = "Interface/SimulatedAd";

struct StartOptions {
  engine::Store* store = nullptr;        // the persistent store (outlives the run)
  std::string saveFolder;                // where analytics lines and settings files go
  std::string scene;                     // empty: kFirstScene
  std::vector<std::string> abOverrides;  // NAME=GROUP
  std::vector<std::string> settings;     // NAME=VALUE: tunables set after the filling (SetGameSetting)
  std::string ads = "grant";             // grant | deny | player | FILE
  float simulatedAdSeconds = 5.0f;       // player: real seconds a rewarded advertisement runs
  // Sees every analytics call and advertisement request and answer (the headless trace).
  OfflinePublisher::Observer publisherObserver;
};

// Sets the game up on a fresh world (store, publisher's services, settings), loads the first scene
// and adds the pause and advertisement panels. False (logged) when the scene cannot be loaded.
bool Start(engine::World& world, const StartOptions& options);

// Test fixtures: the framework's static state back to how a run starts (no subscriptions on the hub,
// unfilled settings, attribute caches at -1, no time or settings controller, the stand-in store and
// services).
void ResetStaticState();

// The names of the hub's events, for scripts that wait on them.
std::vector<std::string> EventNames();

const char* Version();

// The desktop debug overlay's game panels (the last hub events, the A/B tests, the advertisements)
// and its time-scale slider, routed through the time control. Installing twice is harmless; the
// headless runs never install them (the hub has one observer, which the headless trace uses).
void InstallDebugPanels();
void RemoveDebugPanels();

}  // namespace game
