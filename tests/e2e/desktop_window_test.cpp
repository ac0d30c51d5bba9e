// The game in the desktop loop (SDL's offscreen driver: a real GL window that is never shown), driven
// by SDL events as a player's mouse and keyboard make them: the simulated advertisement answered
// through its panel, the pause panel, and the key hint that goes once the keys are known.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/store/store.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/flow/level_selector.h"
#include "game/game.h"
#include "game/services/offline_publisher.h"
#include "game/services/simulated_ad_panel.h"
#include "game/ui/key_hint.h"
#include "game/ui/pause_menu.h"
#include "platform/sdl/desktop.h"
#include "support/temp_dir.h"

namespace game {
namespace {

constexpr int kW = 540, kH = 960;  // 9:16: the game view is the whole window

// A scripted player at the window: steps run in order, each when its condition holds (checked
// before every frame), with a frame limit so a hang fails instead of blocking.
struct Player {
  struct Step {
    std::string what;
    std::function<bool(engine::World&)> when;
    std::function<void(engine::World&)> act;
  };
  std::vector<Step> steps;
  size_t next = 0;
  int64_t frames = 0;

  void operator()(engine::World& world) {
    ++frames;
    while (next < steps.size() && steps[next].when(world)) {
      if (steps[next].act) steps[next].act(world);
      ++next;
    }
    if (next == steps.size()) world.RequestQuit();
  }
  std::string Waiting() const { return next < steps.size() ? steps[next].what : "nothing"; }
};

// Window points of the middle of an interface object (y down, as SDL reports the mouse).
SDL_Point WindowPointOf(engine::World& world, const char* path) {
  engine::GameObject* o = world.Find(path);
  EXPECT_TRUE(o) << path;
  if (!o) return {0, 0};
  const engine::Vec2 c = o->GetComponent<engine::RectTransform>()->ScreenRect().Center();
  return {int(c.x), kH - 1 - int(c.y)};
}

void Click(SDL_Point p) {
  for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = p.x;
    e.button.y = p.y;
    SDL_PushEvent(&e);
  }
}

void Key(SDL_Keycode key, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = key;
  SDL_PushEvent(&e);
}

class DesktopWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ResetStaticState();
  }
  void TearDown() override { ResetStaticState(); }

  // Runs the game in the window until the player's steps are done (or the frame limit).
  int Run(Player& player, int64_t maxFrames = 600, const std::string& screenshot = "") {
    platform::sdl::DesktopOptions d;
    d.width = kW;
    d.height = kH;
    d.msaa = 0;
    d.vsync = false;
    d.frames = maxFrames;
    d.screenshot = screenshot;
    d.beforeFrame = [&player](engine::World& w) { player(w); };
    return platform::sdl::RunDesktop(d, [&](engine::World& world) {
      StartOptions start;
      start.store = &store;
      start.ads = "player";
      start.simulatedAdSeconds = adSeconds;
      return Start(world, start);
    });
  }

  static const SimulatedAd* Showing() {
    const OfflinePublisher* p = SimulatedAdPanel::Offline();
    return p ? p->ShowingAd() : nullptr;
  }
  static bool PanelShown(engine::World& world) { return world.Find("SimulatedAd/Panel") != nullptr; }

  engine::MemoryStore store;
  float adSeconds = 0.4f;
};

// Each request is answered exactly once, by what the player does on the panel: the close button is
// dead until the countdown ends; skipping early earns nothing; closing at the end earns the reward.
TEST_F(DesktopWindow, TheSimulatedAdvertisementIsAnsweredThroughItsPanel) {
  struct Case {
    const char* name;
    bool skip;  // the player skips at once instead of waiting for the close button
    bool rewarded;
  } cases[] = {{"watched to the end", false, true}, {"skipped early", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetStaticState();
    std::vector<bool> answers;
    bool closeWasDead = false;
    int64_t answeredAt = 0;
    Player player;
    player.steps = {
        {"the request", [](engine::World& w) { return w.time().frameCount >= 3; },
         [&](engine::World&) {
           LevelSelector::ShowRewardedAd(
               "Revive", 1, [&](bool r) { answers.push_back(r); }, false);
         }},
        {"the panel", [](engine::World& w) { return PanelShown(w); },
         [&](engine::World& w) {
           // Too early: the close button does nothing yet.
           Click(WindowPointOf(w, c.skip ? "SimulatedAd/Panel/Skip" : "SimulatedAd/Panel/Close"));
         }},
        {"the click's frame", [](engine::World&) { return true; }, {}},
        {"the countdown",
         [&](engine::World& w) {
           const SimulatedAd* ad = Showing();
           if (c.skip) return ad == nullptr;  // answered
           closeWasDead = closeWasDead || (ad && !ad->closing);
           return ad && ad->Complete() &&
                  w.Find("SimulatedAd/Panel/Close")->GetComponent<engine::Button>()->IsInteractable();
         },
         [&](engine::World& w) {
           if (!c.skip) Click(WindowPointOf(w, "SimulatedAd/Panel/Close"));
         }},
        {"the answer", [&](engine::World& w) { return !answers.empty() && !PanelShown(w); },
         [&](engine::World&) { answeredAt = player.frames; }},
        {"a few more frames", [&](engine::World&) { return player.frames >= answeredAt + 30; }, {}},
    };
    EXPECT_EQ(Run(player), 0);
    EXPECT_EQ(player.next, player.steps.size()) << "stuck at " << player.Waiting();
    EXPECT_EQ(answers, std::vector<bool>{c.rewarded});
    if (!c.skip) {
      EXPECT_TRUE(closeWasDead) << "the early click on the close button answered the advertisement";
    }
  }
}

// The bot watches to the end: it clicks the close button once it is live, never before.
TEST_F(DesktopWindow, TheBotWatchesTheAdvertisementToTheEnd) {
  std::vector<bool> answers;
  int clicks = 0;
  Player player;
  player.steps = {
      {"the request", [](engine::World& w) { return w.time().frameCount >= 3; },
       [&](engine::World&) {
         LevelSelector::ShowRewardedAd(
             "Claim2x", 1, [&](bool r) { answers.push_back(r); }, true);
       }},
      {"the answer",
       [&](engine::World& w) {
         clicks += SimulatedAdPanel::WatchToTheEnd(w);
         return !answers.empty();
       },
       {}},
  };
  EXPECT_EQ(Run(player), 0);
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_EQ(clicks, 1);
}

// Esc pauses: the panel shows, the fight's clock stands still, Esc resumes; a lost focus pauses
// too and stays paused; the quit button ends the run.
TEST_F(DesktopWindow, EscAndALostFocusPauseAndQuitEndsTheRun) {
  double timeAtPause = 0.0;
  int64_t frameAtPause = 0;
  bool stood = false, resumed = false;
  Player player;
  player.steps = {
      {"start", [](engine::World& w) { return w.time().frameCount >= 5; },
       [](engine::World&) { Key(SDLK_ESCAPE, true); }},
      {"the pause", [](engine::World& w) { return w.time().paused; },
       [&](engine::World& w) {
         Key(SDLK_ESCAPE, false);
         timeAtPause = w.time().unscaledTime;
         frameAtPause = w.time().frameCount;
       }},
      {"frames while paused", [&](engine::World& w) { return w.time().frameCount >= frameAtPause + 20; },
       [&](engine::World& w) {
         stood = w.time().unscaledTime == timeAtPause && w.Find("PauseMenu/Panel") != nullptr;
         Key(SDLK_ESCAPE, true);
         Key(SDLK_ESCAPE, false);
       }},
      {"resumed", [](engine::World& w) { return !w.time().paused; },
       [&](engine::World& w) {
         resumed = w.Find("PauseMenu/Panel") == nullptr;
         SDL_Event e{};
         e.type = SDL_WINDOWEVENT;
         e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
         SDL_PushEvent(&e);
       }},
      {"paused by the lost focus", [](engine::World& w) { return w.time().paused; },
       [](engine::World& w) { Click(WindowPointOf(w, "PauseMenu/Panel/Box/Quit")); }},
      {"never", [](engine::World&) { return false; }, {}},
  };
  EXPECT_EQ(Run(player, 600), 0);
  EXPECT_EQ(player.Waiting(), "never");
  EXPECT_LT(player.frames, 590) << "the quit button did not end the run";
  EXPECT_TRUE(stood) << "game time went on while paused";
  EXPECT_TRUE(resumed);
}

}  // namespace
}  // namespace game
