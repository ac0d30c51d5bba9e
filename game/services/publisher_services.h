// The publisher's services as the game sees them: analytics calls, A/B test groups, rewarded and
// interstitial advertisements, and the library's own debugging panels. The game calls the two
// fronts (`Vantor::Analytics::Analytics` and `VantorAdManager`); behind them sits one installed
// implementation (the offline one unless a build installs another).
//
// Contract the game relies on: every call is made on the main thread and returns at once. A rewarded
// request's callback is called exactly once, on a later frame, on the main thread, with true when the
// player earned the reward. An interstitial never blocks: the game goes on at once. A/B groups are
// read at start-up and never block; 1 is the variant, anything else the control.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/system.h"

namespace game {

// Parameters of an analytics call: names to 32-bit integers, sorted so a log line reads the same on
// every run.
using AnalyticsParameters = std::map<std::string, int32_t, std::less<>>;
using RewardedCallback = std::function<void(bool rewarded)>;
using ClosedCallback = std::function<void()>;

class PublisherServices {
 public:
  virtual ~PublisherServices() = default;

  virtual void LogLevelStarted(std::string_view levelID, const AnalyticsParameters& parameters) = 0;
  virtual void LogLevelSucceeded(std::string_view levelID, int32_t seconds, const AnalyticsParameters& parameters) = 0;
  virtual void LogLevelFailed(std::string_view levelID, int32_t seconds, const AnalyticsParameters& parameters) = 0;
  virtual void LogEvent(std::string_view eventName, const AnalyticsParameters& parameters) = 0;
  virtual int32_t GetGroupForABTest(std::string_view abTestName) = 0;
  virtual void ShowABTestPanel() = 0;

  virtual void ShowRewardedAd(std::string_view source, RewardedCallback rewardedCallback,
                              ClosedCallback closedCallback) = 0;
  virtual void ShowInterstitialAd(std::string_view source, ClosedCallback closedCallback) = 0;
  virtual bool IsInterstitialAvailable() = 0;
  virtual void ShowMediationDebugger() = 0;

  // Once per frame, on the main thread, before the components' updates: where answers are delivered.
  // `frame` is the world's frame number, `realDeltaSeconds` the frame's real time.
  virtual void Update(int64_t frame, float realDeltaSeconds) = 0;
  // A full-screen advertisement is up: the game stands still under it, as on a phone.
  virtual bool CoversTheGame() const { return false; }
};

// The installed implementation. Before anything is installed, an offline one without files answers.
PublisherServices& Publisher();
// Installs an implementation (null: back to the default offline one). Pending requests of the old
// one are dropped unanswered, so do this at start-up or between tests only.
void SetPublisher(std::unique_ptr<PublisherServices> services);

// The engine system that pumps the installed services once per frame (input phase). Created by the
// game's start-up; the ad manager also creates it on first use in a world.
class PublisherPump final : public engine::System {
 public:
  void Input(engine::World& world) override;
};

namespace Vantor::Analytics {

class Analytics {
 public:
  Analytics() = delete;
  static void LogLevelStarted(std::string_view levelID, const AnalyticsParameters& parameters);
  static void LogLevelSucceeded(std::string_view levelID, int32_t seconds, const AnalyticsParameters& parameters);
  static void LogLevelFailed(std::string_view levelID, int32_t seconds, const AnalyticsParameters& parameters);
  static void LogEvent(std::string_view eventName, const AnalyticsParameters& parameters);
  static int32_t GetGroupForABTest(std::string_view abTestName);
  static void ShowABTestPanel();
};

}  // namespace Vantor::Analytics

class VantorAdManager {
 public:
  // The one manager, created on first use.
  static VantorAdManager& Instance();

  void ShowRewardedAd(std::string_view source, RewardedCallback rewardedCallback, ClosedCallback closedCallback = {});
  void ShowInterstitialAd(std::string_view source, ClosedCallback closedCallback = {});
  bool IsInterstitialAvailable();
  void ShowMediationDebugger();

 private:
  VantorAdManager() = default;
};

}  // namespace game
