// The headless runner: the same game on a fixed clock, driven by a script or the bot, writing a
// trace and a state dump. See docs/headless.md.
#include "app/headless_runner.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "app/balance_recorder.h"
#include "app/command_line.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/keys.h"
#include "engine/render/render_system.h"
#include "engine/store/save_folder.h"
#include "engine/store/store.h"
#include "engine/ui/event_system.h"
#include "engine/ui/screen.h"
#include "game/bot/fight_commentary.h"
#include "game/bot/player_bot.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/fighter_data.h"
#include "game/core/int_event.h"
#include "game/game.h"
#include "game/presentation/effect_trace.h"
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

// --safe-area TOP,BOTTOM (already checked by the command line): the screen takes the pictures' size
// and loses that many pixels at its top and bottom, each at most a third of it, as the window does.
void SimulateNotch(engine::World& world, const std::string& text) {
  int top = 0, bottom = 0;
  if (std::sscanf(text.c_str(), "%d,%d", &top, &bottom) != 2) return;
  engine::Screen& screen = world.GetSystem<engine::Screen>();
  screen.SetSize(kShotWidth, kShotHeight);
  top = std::clamp(top, 0, kShotHeight / 3);
  bottom = std::clamp(bottom, 0, kShotHeight / 3);
  if (top || bottom)
    screen.SetSafeArea(engine::Rect(0.0f, float(bottom), float(kShotWidth), float(kShotHeight - top - bottom)));
}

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

// One headless run, step by step: check the script, open the log, the trace and the store, install
// the headless platform, start the game, play the frames, and finish (screenshot, demo summary,
// state dump). Members are declared in the order they must come up, so they go down in reverse.
class HeadlessRun {
 public:
  explicit HeadlessRun(const Options& o) : o_(o) {}
  HeadlessRun(const HeadlessRun&) = delete;
  HeadlessRun& operator=(const HeadlessRun&) = delete;
  ~HeadlessRun() {
    game::IntEvent::SetObserver(nullptr, nullptr);
    game::EffectTrace::SetObserver(nullptr, nullptr);
    if (logSink_ >= 0) engine::Log::RemoveSink(logSink_);
  }

  int Run() {
    if (const std::optional<int> refused = CheckScript()) return *refused;
    OpenLogAndWorld();
    OpenTrace();
    OpenStore();
    InstallPlatform();
    if (!StartGame()) return kExitStartFailed;
    PrepareDriversAndCamera();
    const int code = PlayFrames();
    return Finish(code);
  }

 private:
  // The script is checked before anything runs.
  std::optional<int> CheckScript() {
    if (o_.script.empty()) return std::nullopt;
    platform::headless::ScriptParseResult parsed =
        platform::headless::LoadScript(o_.script, platform::headless::ScriptVocabulary{game::EventNames(), KeyNames()});
    if (!parsed.script) {
      std::fprintf(stderr, "brawl: --script refused: %s\n", parsed.error.c_str());
      return kExitRefused;
    }
    script_ = std::move(parsed.script);
    return std::nullopt;
  }

  void OpenLogAndWorld() {
    saveFolder_ = engine::ResolveSaveFolder(o_.dataDir, game::kGameFolderName);
    // The demo's commentary and a balancing run's progress lines keep stdout and stderr to themselves.
    engine::Log::SetStderr(!o_.demo && o_.record.empty());
    engine::Log::OpenFile(saveFolder_ + "/brawl.log");
    // Fixed device answers: the frame-rate choice must not depend on the machine running the run.
    platform::headless::InstallHeadlessDevice();
    world_ = std::make_unique<engine::World>(engine::WorldOptions{o_.contentDir, o_.seed});
  }

  void OpenTrace() {
    if (o_.trace.empty() || !trace_.Open(o_.trace)) return;
    trace_.SetClock(world_.get());
    // Where the run's files happen to live is not part of what happened.
    trace_.AddRedaction(saveFolder_, "<data>");
    if (!o_.script.empty()) trace_.AddRedaction(o_.script, "<script>");
    if (!o_.contentDir.empty()) trace_.AddRedaction(o_.contentDir, "<content>");
    if (!o_.screenshot.empty()) trace_.AddRedaction(o_.screenshot, "<screenshot>");
    logSink_ = engine::Log::AddSink([this](engine::LogLevel level, std::string_view line) {
      trace_.Write("log", {{"level", LevelName(level)}, {"text", std::string(line)}});
    });
    world_->AddSceneLoadedListener([this](engine::Scene& s) { trace_.Write("scene", {{"name", s.Name()}}); });
    // Each effect as it starts and stops.
    game::EffectTrace::SetObserver(
        [](void* self, std::string_view component, std::string_view object, bool started) {
          static_cast<HeadlessRun*>(self)->trace_.Write("effect", {{"component", std::string(component)},
                                                                   {"object", std::string(object)},
                                                                   {"action", started ? "play" : "stop"}});
        },
        this);
  }

  void OpenStore() {
    store_ =
        std::make_unique<engine::SqliteStore>(saveFolder_ + "/" + engine::kStoreFileName,
                                              o_.throwawaySave ? engine::StoreSync::None : engine::StoreSync::Durable);
    if (!trace_.IsOpen()) return;
    store_->AddWriteListener([this](std::string_view key, const engine::StoreValue& v) {
      nlohmann::json f = {{"key", std::string(key)}};
      if (v.type != engine::StoreValue::Type::None) f["value"] = ToJson(v);
      trace_.Write("store", std::move(f));
    });
  }

  // Haptics and audio of the headless platform; with a trace, each records what it was asked (the
  // trace stamps its own frame and time).
  void InstallPlatform() {
    if (!trace_.IsOpen()) {
      platform::headless::InstallHeadlessHaptics(*world_);
      platform::headless::InstallHeadlessAudio(*world_);
      return;
    }
    platform::headless::InstallHeadlessHaptics(*world_, [this](const nlohmann::json& record) {
      nlohmann::json f = record;
      f.erase("frame");
      f.erase("time");
      trace_.Write("haptic", std::move(f));
    });
    platform::headless::InstallHeadlessAudio(*world_, [this](const nlohmann::json& record) {
      nlohmann::json f = record;
      f.erase("frame");
      f.erase("time");
      trace_.Write("audio", std::move(f));
    });
  }

  bool StartGame() {
    if (!o_.safeArea.empty()) SimulateNotch(*world_, o_.safeArea);
    host_ = std::make_unique<Host>(*world_);
    watch_ = HubWatch{host_.get(), &trace_};
    game::IntEvent::SetObserver(&HubWatch::Observe, &watch_);
    game::StartOptions start;
    start.store = store_.get();
    start.saveFolder = saveFolder_;
    start.scene = o_.scene;
    start.abOverrides = o_.ab;
    start.settings = o_.settings;
    start.ads = o_.ads;
    if (trace_.IsOpen() || !o_.record.empty()) {
      start.publisherObserver = [this](std::string_view kind, const nlohmann::json& fields) {
        if (recorder_ && kind == "ad") {
          const bool answer = fields.contains("answer");
          const std::string adKind = fields.value(answer ? "answer" : "request", "");
          recorder_->Advertisement(fields.value("placement", ""), answer, fields.value("rewarded", false),
                                   adKind == "rewarded");
        }
        if (!trace_.IsOpen()) return;
        nlohmann::json f = fields;
        f.erase("frame");
        trace_.Write(kind, std::move(f));
      };
    }
    if (game::Start(*world_, start)) return o_.record.empty() || OpenRecord();
    if (o_.demo) {
      std::printf(
          "The demo cannot run: this build has no playable arena yet (scene \"%s\" is missing; see %s/brawl.log).\n",
          o_.scene.empty() ? game::kFirstScene : o_.scene.c_str(), saveFolder_.c_str());
    } else {
      std::fprintf(stderr, "The game could not start (see the log in %s)\n", saveFolder_.c_str());
    }
    return false;
  }

  // The script player, the bot, the demo's commentary and the offscreen camera.
  void PrepareDriversAndCamera() {
    player_ = std::make_unique<platform::headless::ScriptPlayer>(script_ ? *script_ : platform::headless::Script{});
    // The bot draws from a stream of its own, so turning it on does not shift the fight's draws.
    hands_ = std::make_unique<game::EngineBotHands>(*world_);
    if (o_.bot || o_.demo) bot_ = std::make_unique<game::PlayerBot>(o_.botSkill, game::PlayerBot::SeedFor(o_.seed));
    if (o_.demo) {
      std::printf("Brio Brawl, headless demo: the bot (skill %.2f) fights the computer. Seed %llu.\n",
                  double(o_.botSkill), static_cast<unsigned long long>(o_.seed));
      commentary_ = std::make_unique<game::FightCommentary>(*world_, [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
      });
    }
    // The offscreen renderer, where this machine has GL: for --screenshot and the demo's pictures.
    if (!o_.screenshot.empty() || o_.demo) {
      camera_ = platform::sdl::OffscreenRenderer::Create(kShotWidth, kShotHeight);
      if (camera_) {
        camera_->Attach(*world_);
      } else if (o_.demo) {
        std::printf("No offscreen renderer on this machine: the demo runs without screenshots.\n");
      }
    }
    shotAt_.fill(-1);
  }

  // A balancing run's rows (app/balance_recorder.h), recorded from the game's first frame.
  bool OpenRecord() {
    record_ = std::fopen(o_.record.c_str(), "w");
    if (!record_) {
      engine::Log::Error("The balance record could not be written: {}", o_.record);
      std::fprintf(stderr, "brawl: --record: cannot write %s\n", o_.record.c_str());
      return false;
    }
    // Nobody looks at a balancing run: the renderer skips building its frames (a screenshot still
    // draws the last one).
    if (o_.screenshot.empty()) world_->GetSystem<engine::RenderSystem>().SetBuildFrames(false);
    recorder_ = std::make_unique<BalanceRecorder>(*world_, BalanceGoal{o_.untilLevel, o_.maxRounds}, record_, stdout);
    return true;
  }

  int64_t FrameLimit() const {
    if (o_.frames > 0) return o_.frames;
    return script_ ? kScriptFrameCap : o_.demo ? kDemoFrameCap : kDefaultFrames;
  }

  int PlayFrames() {
    const int64_t limit = FrameLimit();
    float lastScale = world_->time().timeScale;
    for (int64_t f = 1; f <= limit; ++f) {
      if (script_) {
        const platform::headless::ScriptPlayer::State state = player_->BeforeFrame(
            *host_, world_->time().frameCount + 1, world_->time().time, world_->time().realtimeSinceStartup);
        if (state == platform::headless::ScriptPlayer::State::Failed) {
          engine::Log::Error("Script failed: {}", player_->failure());
          return kExitWaitTimedOut;
        }
        if (state == platform::headless::ScriptPlayer::State::Ended && o_.frames <= 0) break;
      }
      if (bot_) {
        game::SimulatedAdPanel::WatchToTheEnd(*world_);  // with --ads player
        bot_->Tick(game::ReadBotView(), clock_.FrameSeconds(), *hands_);
      }
      clock_.Run(*world_, 1);
      if (trace_.IsOpen() && world_->time().timeScale != lastScale) {
        lastScale = world_->time().timeScale;
        trace_.Write("timeScale", {{"value", lastScale}});
      }
      if (commentary_) commentary_->Flush();
      if (camera_ && commentary_) TakeDemoShots(f);
      if (world_->QuitRequested()) break;  // the pause panel's quit
      if (DemoOver(f)) break;
      if (recorder_ && recorder_->Done()) break;
    }
    return kExitOk;
  }

  // The demo's pictures, each a while after the first raise of its event.
  void TakeDemoShots(int64_t f) {
    for (size_t i = 0; i < std::size(kDemoShots); ++i) {
      if (shotAt_[i] == -1 && host_->EventCount(kDemoShots[i].event) > 0) shotAt_[i] = f + kDemoShots[i].delayFrames;
      if (shotAt_[i] < 0 || f < shotAt_[i]) continue;
      shotAt_[i] = -2;  // taken
      const std::string folder = saveFolder_ + "/screenshots";
      std::error_code ec;
      std::filesystem::create_directories(folder, ec);
      const std::string path = fmt::format("{}/demo-{}-{}.png", folder, ++shotsTaken_, kDemoShots[i].name);
      camera_->Draw(*world_);
      if (camera_->SavePng(path)) std::printf("Screenshot: %s\n", path.c_str());
    }
  }

  // The demo ends a while after its last round, unless --frames says how long it runs.
  bool DemoOver(int64_t f) {
    if (!commentary_ || o_.frames > 0) return false;
    if (demoEndsAt_ < 0 && commentary_->RoundsEnded() >= kDemoRounds) demoEndsAt_ = f + kDemoAfterRoundFrames;
    return demoEndsAt_ >= 0 && f >= demoEndsAt_;
  }

  int Finish(int code) {
    if (camera_ && !o_.screenshot.empty()) {
      camera_->Draw(*world_);
      if (!camera_->SavePng(o_.screenshot) && code == kExitOk) code = kExitStartFailed;
    } else if (!o_.screenshot.empty()) {
      engine::Log::Error("No screenshot: this machine has no offscreen renderer");
    }
    if (commentary_) {
      if (commentary_->RoundsEnded() == 0) std::printf("The demo ran out of time before the round ended.\n");
      std::printf("Demo over after %.1f s of game time.\n", world_->time().time);
      commentary_.reset();
    }
    if (!o_.dumpState.empty()) DumpState(o_.dumpState, *store_);
    if (record_) {
      // The simulator counts a run as finished on this line, whichever end it came to.
      std::printf("%s frame %lld\n", recorder_->Done() ? "done" : "out-of-time",
                  static_cast<long long>(world_->time().frameCount));
      std::fflush(stdout);
      recorder_.reset();
      std::fclose(record_);
      record_ = nullptr;
    }
    game::IntEvent::SetObserver(nullptr, nullptr);
    if (logSink_ >= 0) engine::Log::RemoveSink(logSink_);
    logSink_ = -1;
    engine::Log::CloseFile();
    return code;
  }

  const Options& o_;
  std::optional<platform::headless::Script> script_;
  std::string saveFolder_;
  std::unique_ptr<engine::World> world_;
  platform::headless::Trace trace_;
  int logSink_ = -1;
  std::unique_ptr<engine::SqliteStore> store_;
  std::unique_ptr<Host> host_;
  HubWatch watch_;
  std::unique_ptr<platform::headless::ScriptPlayer> player_;
  std::unique_ptr<game::EngineBotHands> hands_;
  std::unique_ptr<game::PlayerBot> bot_;
  std::FILE* record_ = nullptr;
  std::unique_ptr<BalanceRecorder> recorder_;
  const platform::headless::HeadlessClock clock_;
  std::unique_ptr<game::FightCommentary> commentary_;
  std::unique_ptr<platform::sdl::OffscreenRenderer> camera_;
  std::array<int64_t, std::size(kDemoShots)> shotAt_{};
  int shotsTaken_ = 0;
  int64_t demoEndsAt_ = -1;
};

}  // namespace

int RunHeadless(const Options& o) {
  HeadlessRun run(o);
  return run.Run();
}

}  // namespace app
