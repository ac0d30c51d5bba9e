// Game start-up for the runners: everything a run needs is in place before the first scene loads,
// so no component of that scene can see unfilled settings or a missing service, whatever order the
// scene creates its components in.
#include "game/game.h"

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/combat/bar_panel.h"
#include "game/combat/combo_predictor.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/combat/power_bar_controller.h"
#include "game/core/attributes.h"
#include "game/core/events.h"
#include "game/core/game_settings.h"
#include "game/core/player_prefs.h"
#include "game/core/settings_controller.h"
#include "game/core/time_control.h"
#include "game/feedback/combo_count_ui.h"
#include "game/feedback/combo_sign.h"
#include "game/feedback/tired_text_event.h"
#include "game/flow/game_loop.h"
#include "game/flow/level_selector.h"
#include "game/flow/opponent_placer.h"
#include "game/presentation/camera_options.h"
#include "game/presentation/fighter_ui_cam_setter.h"
#include "game/services/offline_publisher.h"
#include "game/shop/equipment_placer.h"
#include "game/ui/key_shortcut.h"

namespace game {

const char* Version() { return BRIO_VERSION; }

bool Start(engine::World& world, const StartOptions& options) {
  // 1. The player's store, read afresh; keys a damaged byte renamed are put back first.
  SetPlayerPrefs(options.store);
  if (options.store) RecoverRenamedKeys(*options.store);
  Attributes::ResetCaches();
  // 2. The publisher's services, pumped by the world every frame.
  OfflinePublisherOptions services;
  services.saveFolder = options.saveFolder;
  services.abOverrides = options.abOverrides;
  services.ads = options.ads;
  services.simulatedAdSeconds = options.simulatedAdSeconds;
  auto publisher = std::make_unique<OfflinePublisher>(std::move(services));
  if (options.publisherObserver) publisher->SetObserver(options.publisherObserver);
  SetPublisher(std::move(publisher));
  world.GetSystem<PublisherPump>();
  // 3. The tunables and the A/B variants, before any component can read them.
  std::vector<std::pair<std::string, int32_t>> overrides;
  for (const std::string& setting : options.settings) {
    const size_t eq = setting.find('=');
    char* end = nullptr;
    const long value = eq == std::string::npos ? 0 : std::strtol(setting.c_str() + eq + 1, &end, 10);
    const bool number = eq != std::string::npos && end && *end == '\0' && end != setting.c_str() + eq + 1;
    const std::string name = setting.substr(0, eq);
    // Set once here to learn whether the name is known; the filling below applies it for good.
    if (number && SetGameSetting(name, int32_t(value))) overrides.emplace_back(name, int32_t(value));
    else engine::Log::Warning("Unknown setting \"{}\" (expected NAME=INTEGER of a tunable)", setting);
  }
  SetGameSettingOverrides(std::move(overrides));
  FillGameSettings();
  // 4. The first scene. An arena asked for by name is reached through the start-up scene, whose
  // selector then keeps that arena whatever the stored level (the way to work inside one arena).
  const std::string scene = options.scene.empty() ? kFirstScene : options.scene;
  SceneName arena;
  const bool held = SceneNameFromText(scene, arena) && arena != SceneName::Loader;
  if (held) LevelSelector::HeldScene = scene;
  if (!world.LoadSceneNow(held ? kFirstScene : scene)) return false;
  // 5. The game-wide panels over every scene: the pause and the simulated advertisement.
  for (const char* panel : {kPausePanel, kAdPanel})
    if (engine::GameObject* o = world.Instantiate(panel)) world.DontDestroyOnLoad(*o);
  return true;
}

// Every static of the game that a run changes, in one place: a new static belongs here too.
void ResetStaticState() {
  // The framework.
  Events::Reset();
  ResetGameSettings();
  Attributes::ResetCaches();
  TimeControl::Reset();
  SettingsController::ResetStatics();
  // The round and the level.
  GameLoop::ResetStatics();
  LevelSelector::ResetStatics();
  OpponentPlacer::WaitingOpponentList.clear();
  // The fight.
  Fighter::Reset();
  ComboPredictor::ResetStatics();
  BarPanel::WaitingForBarTap = false;
  BarPanel::Current = nullptr;
  PowerBarController::ResetStatics();
  FighterController::SetPlayerLoseLevel(0);
  EquipmentPlacer::CurrentPlayerEquipment.Reset();
  EquipmentPlacer::CurrentOpponentEquipment.Reset();
  FighterUICamSetter::Player.Reset();
  FighterUICamSetter::Opponent.Reset();
  CameraOptions::ResetStatics();
  // The feedback and the interface.
  ComboCountUI::uiCount = 0;
  ComboCountUI::guardCount = 0;
  ComboSign::comboStatusController.Reset();
  TiredTextEvent::tw.Kill(false);
  TiredTextEvent::tw = engine::Tween();
  KeyShortcut::ResetStatics();
  // The services.
  SetPublisher(nullptr);
  SetPlayerPrefs(nullptr);
}

std::vector<std::string> EventNames() {
  std::vector<std::string> names;
  for (int v = 0; v < 100; ++v)
    if (const IntEvent* e = Events::Find(EventName(v))) names.emplace_back(e->Name());
  for (const IntEvent* e :
       {&Events::PowerBarShown, &Events::PowerBarHid, &Events::PowerBarStopped, &Events::HitPowerSuccessRateDecided})
    names.emplace_back(e->Name());
  return names;
}

}  // namespace game
