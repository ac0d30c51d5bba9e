// The level selector's persistent parent and the rewarded-advertisement wrapper (see level_selector.h).
#include "game/flow/level_selector.h"

#include "engine/audio/audio_system.h"
#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "game/core/events.h"
#include "game/core/game_settings.h"
#include "game/services/publisher_services.h"

namespace game {

void LevelSelector::OnCreate() {
  if (LevelStaticParent) return;
  LevelStaticParent = &gameObject();
  // Asked once at start-up; the answer is not used.
  VantorAdManager::Instance().IsInterstitialAvailable();
  world().DontDestroyOnLoad(gameObject());
  SetFPSCap();
}

void LevelSelector::ShowRewardedAd(std::string_view source, int, std::function<void(bool)> callback,
                                   bool skipInterstitial) {
  VantorAdManager::Instance().ShowRewardedAd(source, [callback = std::move(callback), skipInterstitial](bool success) {
    if (callback) callback(success);
    RewardedAdShown(success);
    if (skipInterstitial) SkipInterstitial(success);
  });
}

void LevelSelector::RewardedAdShown(bool success) {
  if (success) Events::RewardedAdSucceeed(0);
  engine::AudioListener::SetVolume(1.0f);
}

void LevelSelector::SkipInterstitial(bool success) {
  if (success) roundPlayCount -= 1;
}

namespace {
const engine::Registration<LevelSelector> kLevelSelector("LevelSelector", [](auto&) {});
}  // namespace

}  // namespace game
