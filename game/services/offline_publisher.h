// The publisher's services without a publisher: analytics calls become JSON lines in the save
// folder's "analytics.jsonl" and in the debug log; A/B groups come from the save folder's
// "ab_tests.json" ({"use_minions": 1}) and the command line's NAME=GROUP (which wins), 0 otherwise;
// advertisements are answered by a policy:
//   grant / deny   every rewarded request is answered so, on the next frame;
//   FILE           answers read from a text file, one "grant" or "deny" per line (# comments), used in
//                  order; once they run out, requests are denied;
//   player         the desktop build's simulated advertisement: a clearly labelled window the player
//                  watches to the end (reward) or closes early (none). The overlay draws ShowingAd()
//                  and calls CloseShowingAd(); nothing is answered until it does.
// Interstitials are shown the same way (simulated window, or logged and closed on the next frame) and
// never hold the game up. The A/B panel and the mediation debugger are debug-overlay windows drawn
// from DebugState().
#pragma once

#include <deque>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game/services/publisher_services.h"

namespace game {

enum class AdPolicy { Grant, Deny, Scripted, Player };

// The largest answers file and A/B tests file read; larger ones are refused.
inline constexpr size_t kMaxAdAnswersBytes = size_t(1) << 20;
inline constexpr size_t kMaxAbTestsBytes = size_t(1) << 20;

// Reads an answers file ("grant" or "deny" per line, # comments, blank lines). False with `error` as
// "<file>: line N: <reason>" (or "<file>: <reason>") for the first fault; the runners check the file
// this way before anything runs.
bool ReadAdAnswers(const std::string& path, std::vector<bool>& answers, std::string& error);

struct OfflinePublisherOptions {
  std::string saveFolder;                // empty: no files are read or written
  std::vector<std::string> abOverrides;  // "NAME=GROUP"
  std::string ads = "grant";             // "grant", "deny", "player" or the path of an answers file
  float simulatedAdSeconds = 5.0f;       // real seconds a simulated rewarded ad runs before it rewards
};

// The advertisement the simulated window shows.
struct SimulatedAd {
  enum class Kind { Rewarded, Interstitial };
  Kind kind = Kind::Rewarded;
  std::string placement;
  float secondsShown = 0.0f;     // real time
  float secondsToReward = 0.0f;  // rewarded only
  bool closing = false;          // the player closed it; answered on the next frame
  size_t id = 0;                 // the request's number (requests count from 1)
  // Closing now earns the reward (always true for an interstitial, which has none).
  bool Complete() const { return kind == Kind::Interstitial || secondsShown >= secondsToReward; }
};

// What the debug-overlay windows show. Plain data: read it, and change it only through the
// operations of OfflinePublisher.
struct PublisherDebugState {
  struct AbTest {
    std::string name;
    int32_t group = 0;
    std::string source;                   // "default", "file" or "command line"
    std::optional<int32_t> nextRunGroup;  // chosen in the panel; applies from the next start
  };
  struct AdRequest {
    size_t id = 0;  // requests count from 1
    int64_t frame = 0;
    std::string kind;  // "rewarded" or "interstitial"
    std::string placement;
    std::string answer;  // "waiting", "showing", "rewarded", "not rewarded", "closed"
  };
  bool abPanelOpen = false;
  bool mediationDebuggerOpen = false;
  AdPolicy policy = AdPolicy::Grant;
  std::string answersFile;  // the scripted policy's file
  int scriptedAnswersLeft = 0;
  int interstitialQuestions = 0;  // IsInterstitialAvailable calls
  std::vector<AbTest> abTests;
  std::vector<AdRequest> recentAds;  // oldest first, the last kRecentAds
};

class OfflinePublisher final : public PublisherServices {
 public:
  static constexpr const char* kAnalyticsFile = "analytics.jsonl";
  static constexpr const char* kAbTestsFile = "ab_tests.json";
  static constexpr size_t kRecentAds = 32;

  // Sees every analytics call and advertisement request and answer ("analytics", "ad"), with its
  // fields; the headless trace listens here.
  using Observer = std::function<void(std::string_view kind, const nlohmann::json& fields)>;

  explicit OfflinePublisher(OfflinePublisherOptions options);
  ~OfflinePublisher() override;

  void LogLevelStarted(std::string_view levelID, const AnalyticsParameters& parameters) override;
  void LogLevelSucceeded(std::string_view levelID, int32_t seconds, const AnalyticsParameters& parameters) override;
  void LogLevelFailed(std::string_view levelID, int32_t seconds, const AnalyticsParameters& parameters) override;
  void LogEvent(std::string_view eventName, const AnalyticsParameters& parameters) override;
  int32_t GetGroupForABTest(std::string_view abTestName) override;
  void ShowABTestPanel() override;

  void ShowRewardedAd(std::string_view source, RewardedCallback rewardedCallback,
                      ClosedCallback closedCallback) override;
  void ShowInterstitialAd(std::string_view source, ClosedCallback closedCallback) override;
  bool IsInterstitialAvailable() override;
  void ShowMediationDebugger() override;

  void Update(int64_t frame, float realDeltaSeconds) override;
  bool CoversTheGame() const override { return showing_.has_value(); }

  // The overlay's side.
  const PublisherDebugState& DebugState() const { return debug_; }
  const SimulatedAd* ShowingAd() const { return showing_ ? &*showing_ : nullptr; }
  // The player closes the simulated advertisement: a rewarded one rewards when it ran to the end.
  void CloseShowingAd();
  void CloseABTestPanel() { debug_.abPanelOpen = false; }
  void CloseMediationDebugger() { debug_.mediationDebuggerOpen = false; }
  // Chosen in the A/B panel: written to the save folder's settings file, read at the next start
  // (the groups of a run are fixed when it starts).
  void SetGroupForNextRun(std::string_view abTestName, int32_t group);
  void SetPolicy(AdPolicy policy);

  void SetObserver(Observer observer) { observer_ = std::move(observer); }

 private:
  struct Request {
    SimulatedAd::Kind kind = SimulatedAd::Kind::Rewarded;
    std::string placement;
    int64_t frame = 0;
    RewardedCallback rewarded;
    ClosedCallback closed;
    size_t id = 0;
  };

  void WriteAnalytics(const nlohmann::json& line);
  void LoadAbTests();
  void LoadAnswers(const std::string& path);
  bool NextScriptedAnswer();
  void Enqueue(Request request);
  void Answer(Request& request, bool rewarded);
  void NoteAd(const Request& request, const char* answer);
  PublisherDebugState::AbTest* FindTest(std::string_view name);

  OfflinePublisherOptions options_;
  PublisherDebugState debug_;
  std::deque<Request> queue_;
  std::optional<SimulatedAd> showing_;  // the front of the queue, in the player policy
  std::deque<bool> answers_;            // scripted
  bool answersRanOut_ = false;
  bool analyticsFileFailed_ = false;
  int64_t frame_ = 0;
  size_t requests_ = 0;
  Observer observer_;
};

}  // namespace game
