// The desktop runner: the game in an SDL window with sound, rumble and the simulated advertisement,
// saving into the per-user data folder; with --bot the bot plays at the controls.
#include <cstdio>
#include <memory>

#include "app/headless_runner.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/store/save_folder.h"
#include "engine/store/store.h"
#include "game/bot/player_bot.h"
#include "game/game.h"
#include "game/services/simulated_ad_panel.h"
#include "platform/sdl/desktop.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_haptics.h"
#include "platform/sdl/sdl_system.h"

namespace app {
namespace {

// "540x960" -> 540, 960. False for anything else.
bool ParseSize(const std::string& text, int& width, int& height) {
  return std::sscanf(text.c_str(), "%dx%d", &width, &height) == 2 && width >= 90 && height >= 160 && width <= 16384 &&
         height <= 16384;
}

// "80,40" -> top 80, bottom 40.
bool ParseSafeArea(const std::string& text, int& top, int& bottom) {
  return std::sscanf(text.c_str(), "%d,%d", &top, &bottom) == 2 && top >= 0 && bottom >= 0 && top < 4096 &&
         bottom < 4096;
}

}  // namespace

int RunDesktop(const Options& o) {
  platform::sdl::DesktopOptions d;
  if (!o.size.empty() && !ParseSize(o.size, d.width, d.height)) {
    std::fprintf(stderr, "--size expects WxH (for example 540x960), got \"%s\"\n", o.size.c_str());
    return 2;
  }
  if (!o.safeArea.empty() && !ParseSafeArea(o.safeArea, d.safeAreaTop, d.safeAreaBottom)) {
    std::fprintf(stderr, "--safe-area expects TOP,BOTTOM in pixels (for example 90,60), got \"%s\"\n",
                 o.safeArea.c_str());
    return 2;
  }
  platform::sdl::InstallSdlSystemQueries();
  const std::string saveFolder = engine::ResolveSaveFolder(o.dataDir, game::kGameFolderName);
  engine::Log::OpenFile(saveFolder + "/brawl.log");
  engine::Log::Info("Save folder: {}", saveFolder);
  auto store = std::make_unique<engine::SqliteStore>(saveFolder + "/" + engine::kStoreFileName);

  d.world = engine::WorldOptions{o.contentDir, o.seed};
  d.fullscreen = o.fullscreen && !o.windowed;
  d.frames = o.frames > 0 ? o.frames : 0;
  d.screenshot = o.screenshot;
  engine::World* running = nullptr;
  d.paused = [&running](bool paused) {
    // Back from hiding, the sound stays off while the game's own pause holds.
    if (running) running->GetSystem<engine::AudioSystem>().SetPaused(paused || running->time().paused);
  };
  std::unique_ptr<game::EngineBotHands> hands;
  std::unique_ptr<game::PlayerBot> bot;
  d.beforeFrame = [&](engine::World& world) {
    if (!bot) return;
    game::SimulatedAdPanel::WatchToTheEnd(world);
    bot->Tick(game::ReadBotView(), world.time().wallDeltaTime, *hands);
  };
  const int code = platform::sdl::RunDesktop(d, [&](engine::World& world) {
    running = &world;
    platform::sdl::InstallSdlAudio(world);
    platform::sdl::InstallSdlHaptics(world);
    game::StartOptions start;
    start.store = store.get();
    start.saveFolder = saveFolder;
    start.scene = o.scene;
    start.abOverrides = o.ab;
    // In the window a person answers the advertisements: the simulated one can be watched or closed.
    start.ads = o.ads == "grant" ? "player" : o.ads;
    if (!game::Start(world, start)) return false;
    game::InstallDebugPanels();
    if (o.bot) {
      hands = std::make_unique<game::EngineBotHands>(world);
      bot = std::make_unique<game::PlayerBot>(o.botSkill, game::PlayerBot::SeedFor(o.seed));
    }
    return true;
  });
  game::RemoveDebugPanels();
  bot.reset();
  hands.reset();
  running = nullptr;
  engine::Log::CloseFile();
  return code;
}

}  // namespace app
