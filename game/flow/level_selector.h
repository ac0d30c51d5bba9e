// Level sequencing: turns the stored level into the arena scene of its stage, the opponent that
// stands in it, the bonus flag, the equipment both sides carry, the minions of a boss fight and the
// pacing of interstitial advertisements. The first selector (the start-up scene's) becomes the
// persistent parent of the fighters and of everything else that must outlive a scene load, and it
// wraps every rewarded advertisement of the game (ShowRewardedAd).
//
// Four levels make a stage played in one arena (sceneOrder), and the last level of each stage is a
// bonus level. A round reset runs, in this order: SetOpponent, CheckAndLoadLevel, ShowInterstitialAd
// (and SetPlayerEquipment when the equipment changes with the stages). A load takes effect after
// the frame; the new arena raises SceneChanged, which re-equips both fighters, and its round loop
// resets the round again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "game/core/brio_base.h"

namespace engine {
class GameObject;
class Image;
class Scene;
}  // namespace engine

namespace game {

// The arena scenes; the name is also the scene file's name.
enum class SceneName : int32_t {
  Loader = -1,
  Ring = 0,
  Space = 1,
  Delivery = 2,
  Japan = 3,
  Castle = 4,
  Road = 5,
  Worksite = 6,
};

// "Ring" for SceneName::Ring; "" for a value that names no scene.
const char* SceneNameText(SceneName scene);
// The scene of a name, or false when the name is no SceneName.
bool SceneNameFromText(std::string_view text, SceneName& out);

class LevelSelector : public BrioBase {
 public:
  // The object of the persisting selector; empty until the first one is created.
  static inline engine::Handle<engine::GameObject> LevelStaticParent;
  // The persisting selector itself.
  static inline engine::Handle<LevelSelector> Instance;
  // Round resets counted since the last interstitial.
  static inline int roundPlayCount = 0;
  // Whether the level last tested is a bonus level (every fourth).
  static inline bool IsBonus = false;
  // Makes the first player-equipment call of a run do nothing.
  static inline bool isFirstEquipment = true;
  // When set before the start-up scene loads, its hand-over loads this arena instead of the stored
  // level's and the selector keeps it (dontLoadScene): the way to work inside one arena.
  static inline std::string HeldScene;

  // Set in the scene.
  int changeSeceneInterval = 4;  // levels per stage, and the bonus period
  std::vector<SceneName> sceneOrder;
  std::vector<std::string> sceneImages;  // sprite names, indexed by the SceneName value
  std::vector<engine::Handle<engine::Image>> currentSceneImgHolder;
  std::vector<engine::Handle<engine::Image>> nextSceneImgHolder;
  std::string bareHands;  // template resource paths; an empty entry is skipped
  std::vector<std::string> playerEquipments;
  std::vector<std::string> opponentEquipments;
  std::vector<int32_t> oppponentOrder;
  std::string minion;
  bool dontLoadScene = false;
  // Other roots of the start-up scene that live as long as the selector (the canvas, the interface
  // controller): kept through scene loads, and gone with it.
  std::vector<engine::Handle<engine::GameObject>> keepOnLoad;

  int loadedSceneIndex = 0;
  bool addMinionActive = false;
  bool ABOpponentEquipmentSet = false;
  bool ABSceneSet = false;

  // The scene of the current level's stage; sets loadedSceneIndex.
  SceneName GetTargetScene();
  // Sets IsBonus to whether targetLevel is the last of its stage, and returns it.
  bool IsBonusLevel(int targetLevel);
  // The opponent template of a level: "OpponentPrefab/o<n>", with the A/B letter at level 1.
  std::string OpponentResourcePath(int level) const;

  // Handlers.
  void CheckAndLoadLevel(int);
  void SetOpponent(int);
  void ShowInterstitialAd(int);
  void SetPlayerEquipment(int);
  void SetOpponentEquipment(int);
  void AddMinions(int);

  // Shows a rewarded advertisement with `source` as its placement. The callback gets whether the
  // player earned the reward; then RewardedAdShown, and SkipInterstitial when asked. `levelID` is
  // accepted and not used.
  static void ShowRewardedAd(std::string_view source, int levelID, std::function<void(bool)> callback,
                             bool skipInterstitial);
  static void RewardedAdShown(bool success);
  static void SkipInterstitial(bool success);

  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;
  void OnDisable() override;

  // Test fixtures and a fresh run: forget the static state.
  static void ResetStatics();

 private:
  engine::Routine MinionRoutine();
  void ShowSceneImages(SceneName scene);
  void Equip(const std::string& templatePath, bool forPlayer);

  bool persisting_ = false;  // this is the selector the game runs on
  int sceneListener_ = -1;
};

}  // namespace game
