// The headless runner: the same game on a fixed clock, driven by a script or the bot, writing a
// trace and a state dump. See docs/headless.md.
#include "app/headless_runner.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/keys.h"
#include "engine/store/save_folder.h"
#include "engine/store/store.h"
#include "engine/ui/event_system.h"
#include "game/bot/fight_commentary.h"
#include "game/bot/player_bot.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/core/int_event.h"
#include "game/game.h"
#include "game/services/simulated_ad_panel.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_clock.h"
#include "platform/headless/headless_device.h"
#include "platform/headless/headless_haptics.h"
#include "platform/headless/script.h"
#include "platform/headless/trace.h"
#include "platform/sdl/offscreen.h"

namespace app {
namespace {

constexpr int64_t kDefaultFrames = 60 * 60;        // a minute, when nothing else ends the run
constexpr int64_t kScriptFrameCap = 60 * 60 * 30;  // half an hour of game, for a script that never ends
constexpr int64_t kDemoFrameCap = 60 * 60 * 3;     // the demo's longest run: three minutes
constexpr int kDemoRounds = 3;                     // rounds the demo plays
constexpr int64_t kDemoAfterRoundFrames = 60 * 3;  // the knock-out plays out before the demo ends
// Screenshots: the desktop window's size.
constexpr int kShotWidth = 540;
constexpr int kShotHeight = 960;

// The demo's pictures: a moment of the fight (the first raise of an event) and how long after it.
struct DemoShot {
  const char* event;
  int64_t delayFrames;
  const char* name;
};
constexpr DemoShot kDemoShots[] = {
    {"RoundBegin", 15, "round-begins"}, {"PlayerHit", 0, "first-blow"}, {"OpponentHit", 0, "opponent-blow"},
    {"FinishHim", 20, "finish-him"},    {"RoundEnd", 90, "knock-out"},
};

const char* LevelName(engine::LogLevel l) {
  switch (l) {
    case engine::LogLevel::Debug:
      return "debug";
    case engine::LogLevel::Info:
      return "info";
    case engine::LogLevel::Warning:
      return "warning";
    case engine::LogLevel::Error:
      return "error";
  }
  return "?";
}

nlohmann::json ToJson(const engine::StoreValue& v) {
  switch (v.type) {
    case engine::StoreValue::Type::Int:
      return v.intValue;
    case engine::StoreValue::Type::String:
      return v.stringValue;
    case engine::StoreValue::Type::None:
      break;
  }
  return nullptr;
}

// The script's hands on the game.
class Host final : public platform::headless::ScriptHost {
 public:
  explicit Host(engine::World& world) : world_(world) {}

  // Script positions are canvas units of the reference portrait canvas (origin bottom left, y up);
  // the input takes screen pixels.
  void Touch(platform::headless::ScriptActionKind phase, int finger, engine::Vec2 canvasPosition) override {
    const engine::Vec2 screen = world_.GetSystem<engine::EventSystem>().CanvasToScreen(canvasPosition);
    const engine::TouchPhase p = phase == platform::headless::ScriptActionKind::TouchBegin ? engine::TouchPhase::Began
                                 : phase == platform::headless::ScriptActionKind::TouchEnd ? engine::TouchPhase::Ended
                                                                                           : engine::TouchPhase::Moved;
    world_.GetSystem<engine::InputSystem>().FeedTouch(finger, p, screen);
  }
  // Pressed as a finger would press it: the same interactable and canvas-group rules apply.
  bool Button(platform::headless::ScriptActionKind action, std::string_view path) override {
    auto& ui = world_.GetSystem<engine::EventSystem>();
    switch (action) {
      case platform::headless::ScriptActionKind::Press:
        return ui.PressButton(path);
      case platform::headless::ScriptActionKind::Release:
        return ui.ReleaseButton(path);
      default:
        return ui.ClickButton(path);
    }
  }
  void Key(std::string_view key, bool down) override {
    // Names were checked against KeyNames() when the script was read.
    world_.GetSystem<engine::InputSystem>().FeedKey(engine::KeyFromName(key), down);
  }
  bool Call(std::string_view path, std::string_view operation, int argument) override {
    engine::GameObject* target = world_.Find(path);
    return target && target->SendMessage(operation, argument) > 0;
  }
  int64_t EventCount(std::string_view event) override {
    auto it = counts_.find(event);
    return it == counts_.end() ? 0 : it->second;
  }
  // Event names are the hub's own static strings, so the keys never dangle.
  void CountEvent(const char* event) { ++counts_[std::string_view(event)]; }

 private:
  engine::World& world_;
  std::map<std::string_view, int64_t, std::less<>> counts_;
};

// Sees every raise of every hub event, before its handlers run.
struct HubWatch {
  Host* host = nullptr;
  platform::headless::Trace* trace = nullptr;

  static void Observe(void* context, const game::IntEvent& event, int32_t value) {
    auto& w = *static_cast<HubWatch*>(context);
    w.host->CountEvent(event.Name());
    if (w.trace->IsOpen()) w.trace->Write("event", {{"name", event.Name()}, {"value", event.Id()}, {"arg", value}});
  }
};

// The names a script may give keys: the engine's spelling and the same in lower case ("Space",
// "space").
std::vector<std::string> KeyNames() {
  std::vector<std::string> names;
  for (int k = 1; k < engine::kKeyCount; ++k) {
    std::string name(engine::KeyName(engine::Key(k)));
    names.push_back(name);
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (name != names.back()) names.push_back(std::move(name));
  }
  return names;
}

nlohmann::json FighterState(const game::FighterController& fc) {
  nlohmann::json j = {{"object", fc.gameObject().Name()},
                      {"moveCondition", fc.moveCondition},
                      {"attackLock", fc.attackLock},
                      {"isDead", fc.isDead}};
  if (const game::FighterData* data = fc.fighterData.Get()) {
    const game::AttributeData& a = data->attributes;
    j["health"] = a.healthCurrent;
    j["healthCapacity"] = a.healthCapacity;
    j["power"] = a.powerCurrent;
    j["healthLevel"] = a.healthLevel;
    j["powerLevel"] = a.powerLevel;
  }
  return j;
}

// The store, every key, and each current fighter.
void DumpState(const std::string& path, engine::Store& store) {
  nlohmann::json dump = {{"store", nlohmann::json::object()}};
  for (const auto& [key, value] : store.All()) dump["store"][key] = ToJson(value);
  nlohmann::json fighters = {{"player", nullptr}, {"opponent", nullptr}, {"minions", nlohmann::json::array()}};
  if (const game::FighterController* p = game::Fighter::Player.Get()) fighters["player"] = FighterState(*p);
  if (const game::FighterController* o = game::Fighter::Opponent.Get()) fighters["opponent"] = FighterState(*o);
  for (const auto& m : game::Fighter::Minions)
    if (const game::FighterController* fc = m.Get()) fighters["minions"].push_back(FighterState(*fc));
  dump["fighters"] = std::move(fighters);
  std::ofstream out(path);
  out << dump.dump(2) << "\n";
  if (!out) engine::Log::Error("The state dump could not be written: {}", path);
}

}  // namespace

int RunHeadless(const Options& o) {
  // The script is checked before anything runs.
  std::optional<platform::headless::Script> script;
  if (!o.script.empty()) {
    platform::headless::ScriptParseResult parsed =
        platform::headless::LoadScript(o.script, platform::headless::ScriptVocabulary{game::EventNames(), KeyNames()});
    if (!parsed.script) {
      std::fprintf(stderr, "brawl: --script refused: %s\n", parsed.error.c_str());
      return 2;
    }
    script = std::move(parsed.script);
  }

  const std::string saveFolder = engine::ResolveSaveFolder(o.dataDir, game::kGameFolderName);
  engine::Log::SetStderr(!o.demo);
  engine::Log::OpenFile(saveFolder + "/brawl.log");

  // Fixed device answers: the frame-rate choice must not depend on the machine running the run.
  platform::headless::InstallHeadlessDevice();
  engine::World world(engine::WorldOptions{o.contentDir, o.seed});
  platform::headless::Trace trace;
  int logSink = -1;
  if (!o.trace.empty() && trace.Open(o.trace)) {
    trace.SetClock(&world);
    // Where the run's files happen to live is not part of what happened.
    trace.AddRedaction(saveFolder, "<data>");
    if (!o.script.empty()) trace.AddRedaction(o.script, "<script>");
    if (!o.contentDir.empty()) trace.AddRedaction(o.contentDir, "<content>");
    if (!o.screenshot.empty()) trace.AddRedaction(o.screenshot, "<screenshot>");
    logSink = engine::Log::AddSink([&trace](engine::LogLevel level, std::string_view line) {
      trace.Write("log", {{"level", LevelName(level)}, {"text", std::string(line)}});
    });
    world.AddSceneLoadedListener([&trace](engine::Scene& s) { trace.Write("scene", {{"name", s.Name()}}); });
  }

  auto store = std::make_unique<engine::SqliteStore>(saveFolder + "/" + engine::kStoreFileName);
  if (trace.IsOpen()) {
    store->AddWriteListener([&trace](std::string_view key, const engine::StoreValue& v) {
      nlohmann::json f = {{"key", std::string(key)}};
      if (v.type != engine::StoreValue::Type::None) f["value"] = ToJson(v);
      trace.Write("store", std::move(f));
    });
  }

  Host host(world);
  HubWatch watch{&host, &trace};
  game::IntEvent::SetObserver(&HubWatch::Observe, &watch);
  game::StartOptions start;
  start.store = store.get();
  start.saveFolder = saveFolder;
  start.scene = o.scene;
  start.abOverrides = o.ab;
  start.settings = o.settings;
  start.ads = o.ads;
  if (trace.IsOpen()) {
    // The trace stamps its own frame and time.
    start.publisherObserver = [&trace](std::string_view kind, const nlohmann::json& fields) {
      nlohmann::json f = fields;
      f.erase("frame");
      trace.Write(kind, std::move(f));
    };
    platform::headless::InstallHeadlessHaptics(world, [&trace](const nlohmann::json& record) {
      nlohmann::json f = record;
      f.erase("frame");
      f.erase("time");
      trace.Write("haptic", std::move(f));
    });
    platform::headless::InstallHeadlessAudio(world, [&trace](const nlohmann::json& record) {
      nlohmann::json f = record;
      f.erase("frame");
      f.erase("time");
      trace.Write("audio", std::move(f));
    });
  } else {
    platform::headless::InstallHeadlessHaptics(world);
    platform::headless::InstallHeadlessAudio(world);
  }
  if (!game::Start(world, start)) {
    if (o.demo) {
      std::printf(
          "The demo cannot run: this build has no playable arena yet (scene \"%s\" is missing; see %s/brawl.log).\n",
          o.scene.empty() ? game::kFirstScene : o.scene.c_str(), saveFolder.c_str());
    } else {
      std::fprintf(stderr, "The game could not start (see the log in %s)\n", saveFolder.c_str());
    }
    game::IntEvent::SetObserver(nullptr, nullptr);
    if (logSink >= 0) engine::Log::RemoveSink(logSink);
    return 1;
  }

  platform::headless::ScriptPlayer player(script ? *script : platform::headless::Script{});
  // The bot draws from a stream of its own, so turning it on does not shift the fight's draws.
  std::unique_ptr<game::PlayerBot> bot;
  game::EngineBotHands hands(world);
  if (o.bot || o.demo) bot = std::make_unique<game::PlayerBot>(o.botSkill, game::PlayerBot::SeedFor(o.seed));
  const platform::headless::HeadlessClock clock;
  const int64_t limit = o.frames > 0 ? o.frames : script ? kScriptFrameCap : o.demo ? kDemoFrameCap : kDefaultFrames;
  std::unique_ptr<game::FightCommentary> commentary;
  if (o.demo) {
    std::printf("Brio Brawl, headless demo: the bot (skill %.2f) fights the computer. Seed %llu.\n", double(o.botSkill),
                static_cast<unsigned long long>(o.seed));
    commentary = std::make_unique<game::FightCommentary>(world, [](const std::string& line) {
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    });
  }
  int64_t demoEndsAt = -1;

  // The offscreen renderer, where this machine has GL: for --screenshot and the demo's pictures.
  std::unique_ptr<platform::sdl::OffscreenRenderer> camera;
  if (!o.screenshot.empty() || o.demo) {
    camera = platform::sdl::OffscreenRenderer::Create(kShotWidth, kShotHeight);
    if (camera) {
      camera->Attach(world);
    } else if (o.demo) {
      std::printf("No offscreen renderer on this machine: the demo runs without screenshots.\n");
    }
  }
  std::array<int64_t, std::size(kDemoShots)> shotAt;
  shotAt.fill(-1);
  int shotsTaken = 0;
  const std::string shotFolder = saveFolder + "/screenshots";
  float lastScale = world.time().timeScale;
  int exitCode = 0;
  for (int64_t f = 1; f <= limit; ++f) {
    if (script) {
      const auto state =
          player.BeforeFrame(host, world.time().frameCount + 1, world.time().time, world.time().realtimeSinceStartup);
      if (state == platform::headless::ScriptPlayer::State::Failed) {
        engine::Log::Error("Script failed: {}", player.failure());
        exitCode = 3;
        break;
      }
      if (state == platform::headless::ScriptPlayer::State::Ended && o.frames <= 0) break;
    }
    if (bot) {
      game::SimulatedAdPanel::WatchToTheEnd(world);  // with --ads player
      bot->Tick(game::ReadBotView(), clock.FrameSeconds(), hands);
    }
    clock.Run(world, 1);
    if (trace.IsOpen() && world.time().timeScale != lastScale) {
      lastScale = world.time().timeScale;
      trace.Write("timeScale", {{"value", lastScale}});
    }
    if (commentary) commentary->Flush();
    if (camera && commentary) {
      for (size_t i = 0; i < std::size(kDemoShots); ++i) {
        if (shotAt[i] == -1 && host.EventCount(kDemoShots[i].event) > 0) shotAt[i] = f + kDemoShots[i].delayFrames;
        if (shotAt[i] >= 0 && f >= shotAt[i]) {
          shotAt[i] = -2;  // taken
          std::error_code ec;
          std::filesystem::create_directories(shotFolder, ec);
          const std::string path = fmt::format("{}/demo-{}-{}.png", shotFolder, ++shotsTaken, kDemoShots[i].name);
          camera->Draw(world);
          if (camera->SavePng(path)) std::printf("Screenshot: %s\n", path.c_str());
        }
      }
    }
    if (world.QuitRequested()) break;  // the pause panel's quit
    if (commentary && o.frames <= 0) {
      if (demoEndsAt < 0 && commentary->RoundsEnded() >= kDemoRounds) demoEndsAt = f + kDemoAfterRoundFrames;
      if (demoEndsAt >= 0 && f >= demoEndsAt) break;
    }
  }
  if (camera && !o.screenshot.empty()) {
    camera->Draw(world);
    if (!camera->SavePng(o.screenshot)) exitCode = exitCode ? exitCode : 1;
  } else if (!o.screenshot.empty()) {
    engine::Log::Error("No screenshot: this machine has no offscreen renderer");
  }
  if (commentary) {
    if (commentary->RoundsEnded() == 0) std::printf("The demo ran out of time before the round ended.\n");
    std::printf("Demo over after %.1f s of game time.\n", world.time().time);
    commentary.reset();
  }

  if (!o.dumpState.empty()) DumpState(o.dumpState, *store);
  game::IntEvent::SetObserver(nullptr, nullptr);
  if (logSink >= 0) engine::Log::RemoveSink(logSink);
  engine::Log::CloseFile();
  return exitCode;
}

}  // namespace app
