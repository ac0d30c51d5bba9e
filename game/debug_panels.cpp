// The game's windows in the desktop debug overlay: the last hub events as they were raised, the A/B
// tests with their groups (a group for the next run can be chosen), the advertisements (the
// policy, the one on screen, the last requests and their answers) and the control scheme (a choice
// starts the game afresh from the start-up scene, stored progress kept). The overlay's time-scale slider
// goes through the time control, so a running slow-motion change is stopped rather than fought.
#include "engine/debug/debug_panels.h"

#include <array>
#include <cstdio>
#include <string>

#include "engine/core/world.h"
#include "game/core/game_settings.h"
#include "game/core/int_event.h"
#include "game/core/player_prefs.h"
#include "game/core/time_control.h"
#include "game/feedback/button_panel.h"
#include "game/game.h"
#include "game/services/offline_publisher.h"
#include "game/services/publisher_services.h"

namespace game {
namespace {

// The last raises, kept without allocating (the hub's names are static strings).
struct RecentEvents {
  struct Raise {
    const char* name = nullptr;
    int32_t value = 0;
    int64_t frame = 0;
  };
  std::array<Raise, 48> ring{};
  size_t next = 0, count = 0;
  bool paused = false;  // the panel stops recording to let the list be read

  static void Observe(void* context, const IntEvent& event, int32_t value) {
    auto& r = *static_cast<RecentEvents*>(context);
    if (r.paused) return;
    const engine::World* w = engine::World::CurrentOrNull();
    r.ring[r.next] = {event.Name(), value, w ? w->time().frameCount : 0};
    r.next = (r.next + 1) % r.ring.size();
    r.count = std::min(r.count + 1, r.ring.size());
  }
};

RecentEvents gRecent;
int gPanels[4] = {0, 0, 0, 0};

void DrawEvents(engine::DebugUi& ui) {
  ui.Checkbox("hold the list", gRecent.paused);
  ui.Separator();
  char line[96];
  for (size_t i = 0; i < gRecent.count; ++i) {
    const auto& r = gRecent.ring[(gRecent.next + gRecent.ring.size() - 1 - i) % gRecent.ring.size()];
    std::snprintf(line, sizeof line, "%6lld  %s %d", static_cast<long long>(r.frame), r.name, r.value);
    ui.Text(line);
  }
  if (gRecent.count == 0) ui.Text("no event raised yet");
}

const char* PolicyName(AdPolicy p) {
  switch (p) {
    case AdPolicy::Grant:
      return "grant";
    case AdPolicy::Deny:
      return "deny";
    case AdPolicy::Scripted:
      return "answers file";
    case AdPolicy::Player:
      return "player (simulated panel)";
  }
  return "?";
}

void DrawAbTests(engine::DebugUi& ui) {
  auto* p = dynamic_cast<OfflinePublisher*>(&Publisher());
  if (!p) return ui.Text("no offline publisher");
  ui.Text("groups are fixed at start; a choice applies from the next run");
  ui.Separator();
  for (const auto& t : p->DebugState().abTests) {
    std::string line = t.name + ": group " + std::to_string(t.group) + " (" + t.source + ")";
    if (t.nextRunGroup) line += ", next run " + std::to_string(*t.nextRunGroup);
    ui.Text(line);
    for (int32_t g : {0, 1}) {
      const std::string label = "next run " + std::to_string(g) + "##" + t.name;
      if (ui.Button(label)) p->SetGroupForNextRun(t.name, g);
    }
  }
}

void DrawAds(engine::DebugUi& ui) {
  auto* p = dynamic_cast<OfflinePublisher*>(&Publisher());
  if (!p) return ui.Text("no offline publisher");
  const PublisherDebugState& s = p->DebugState();
  ui.Text(std::string("policy: ") + PolicyName(s.policy));
  if (s.policy == AdPolicy::Scripted)
    ui.Text(s.answersFile + ": " + std::to_string(s.scriptedAnswersLeft) + " answers left");
  ui.Text("interstitial availability asked " + std::to_string(s.interstitialQuestions) + " times");
  if (ui.Button("grant")) p->SetPolicy(AdPolicy::Grant);
  if (ui.Button("deny")) p->SetPolicy(AdPolicy::Deny);
  if (ui.Button("player")) p->SetPolicy(AdPolicy::Player);
  if (const SimulatedAd* ad = p->ShowingAd()) {
    char line[128];
    std::snprintf(line, sizeof line, "on screen: \"%s\", %.1f of %.1f s", ad->placement.c_str(), ad->secondsShown,
                  ad->secondsToReward);
    ui.Text(line);
  }
  ui.Separator();
  for (auto it = s.recentAds.rbegin(); it != s.recentAds.rend(); ++it)
    ui.Text("#" + std::to_string(it->id) + " frame " + std::to_string(it->frame) + " " + it->kind + " \"" +
            it->placement + "\": " + it->answer);
  if (s.recentAds.empty()) ui.Text("no advertisement requested yet");
}

// Applies from a fresh start: the panel, the buttons and the touch attack read the scheme when
// they are enabled.
void Restart(const char* setting, int32_t value) {
  AddGameSettingOverride(setting, value);
  SetGameSetting(setting, value);
  if (engine::World* w = engine::World::CurrentOrNull()) w->LoadScene(kFirstScene);
}

void DrawControls(engine::DebugUi& ui) {
  ui.Text(std::string("scheme: ") + PlayTypeName(GameSettings.FightPlayType));
  ui.Text(std::string("button tutorial on level 1: ") + (GameSettings.ShowButtonTutorials ? "on" : "off"));
  ui.Text("a choice starts the game again from the start-up scene");
  ui.Separator();
  for (int32_t t = int32_t(PlayType::FullButtons); t <= int32_t(PlayType::NoButtons); ++t)
    if (ui.Button(std::string("play ") + PlayTypeName(PlayType(t)))) Restart("FightPlayType", t);
  if (ui.Button(GameSettings.ShowButtonTutorials ? "button tutorial off" : "button tutorial on (again)")) {
    // Switched on, it shows again even after it was done.
    if (!GameSettings.ShowButtonTutorials) PlayerPrefs().DeleteKey(ButtonPanel::kTutorialDoneKey);
    Restart("ShowButtonTutorials", GameSettings.ShowButtonTutorials ? 0 : 1);
  }
}

}  // namespace

void InstallDebugPanels() {
  RemoveDebugPanels();
  gRecent = RecentEvents{};
  IntEvent::SetObserver(&RecentEvents::Observe, &gRecent);
  gPanels[0] = engine::DebugPanels::Add("Hub events", DrawEvents);
  gPanels[1] = engine::DebugPanels::Add("A/B tests", DrawAbTests);
  gPanels[2] = engine::DebugPanels::Add("Advertisements", DrawAds);
  gPanels[3] = engine::DebugPanels::Add("Controls", DrawControls);
  engine::DebugPanels::SetTimeScaleHandler(
      [](float scale) { TimeControl::SetImmediately(scale, /*changeMixers=*/true, /*changeFixedTimeStep=*/true); });
}

void RemoveDebugPanels() {
  for (int& id : gPanels) {
    if (id) engine::DebugPanels::Remove(id);
    id = 0;
  }
  if (engine::DebugPanels::HasTimeScaleHandler()) {
    engine::DebugPanels::SetTimeScaleHandler({});
    IntEvent::SetObserver(nullptr, nullptr);
  }
}

}  // namespace game
