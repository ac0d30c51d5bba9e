// The fronts of the publisher's services and the slot of the installed implementation.
#include "game/services/publisher_services.h"

#include "engine/core/world.h"
#include "game/services/offline_publisher.h"

namespace game {
namespace {

// Keeps one installed publisher implementation in a function-local static and forwards the
// analytics and advertisement calls to it. Callers go through the static analytics functions or
// the single ad manager, and both look the implementation up again on every call, so a newly
// installed one takes effect at once. The two ad requests first make sure the current world has a
// pump. That pump's input phase then gives the implementation its frame and decides whether the
// game is suspended.
std::unique_ptr<PublisherServices>& Slot() {
  static std::unique_ptr<PublisherServices> slot;
  return slot;
}

// Requests made in a world get answered there: make sure that world pumps.
void EnsurePump() {
  // Without a current world no pump is created. The request is still forwarded, but nothing here
  // updates the publisher until some world has a pump.
  if (engine::World* w = engine::World::CurrentOrNull()) w->GetSystem<PublisherPump>();
}

}  // namespace

PublisherServices& Publisher() {
  auto& slot = Slot();
  // Checked on every call, so a slot emptied by SetPublisher(nullptr) is refilled here and the
  // dereference below is valid. The returned reference lasts only until the next SetPublisher, so
  // don't store it.
  if (!slot) slot = std::make_unique<OfflinePublisher>(OfflinePublisherOptions{});
  return *slot;
}

void SetPublisher(std::unique_ptr<PublisherServices> services) { Slot() = std::move(services); }

void PublisherPump::Input(engine::World& world) {
  // The advertisement's own time goes on while the game under it stands still.
  Publisher().Update(world.time().frameCount, world.time().wallDeltaTime);
  // Read after Update, so an advertisement that ends in this update no longer holds the game in
  // the same frame. The flag is assigned on each run, not just raised, and that is what lets the
  // game go on again.
  world.time().suspended = Publisher().CoversTheGame();
}

namespace Vantor::Analytics {

void Analytics::LogLevelStarted(std::string_view levelID, const AnalyticsParameters& parameters) {
  Publisher().LogLevelStarted(levelID, parameters);
}
void Analytics::LogLevelSucceeded(std::string_view levelID, int32_t seconds, const AnalyticsParameters& parameters) {
  Publisher().LogLevelSucceeded(levelID, seconds, parameters);
}
void Analytics::LogLevelFailed(std::string_view levelID, int32_t seconds, const AnalyticsParameters& parameters) {
  Publisher().LogLevelFailed(levelID, seconds, parameters);
}
void Analytics::LogEvent(std::string_view eventName, const AnalyticsParameters& parameters) {
  Publisher().LogEvent(eventName, parameters);
}
int32_t Analytics::GetGroupForABTest(std::string_view abTestName) { return Publisher().GetGroupForABTest(abTestName); }
void Analytics::ShowABTestPanel() { Publisher().ShowABTestPanel(); }

}  // namespace Vantor::Analytics

VantorAdManager& VantorAdManager::Instance() {
  static VantorAdManager manager;
  return manager;
}

void VantorAdManager::ShowRewardedAd(std::string_view source, RewardedCallback rewardedCallback,
                                     ClosedCallback closedCallback) {
  EnsurePump();
  Publisher().ShowRewardedAd(source, std::move(rewardedCallback), std::move(closedCallback));
}

void VantorAdManager::ShowInterstitialAd(std::string_view source, ClosedCallback closedCallback) {
  EnsurePump();
  Publisher().ShowInterstitialAd(source, std::move(closedCallback));
}

bool VantorAdManager::IsInterstitialAvailable() { return Publisher().IsInterstitialAvailable(); }

void VantorAdManager::ShowMediationDebugger() { Publisher().ShowMediationDebugger(); }

}  // namespace game
