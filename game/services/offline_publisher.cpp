// The offline publisher: analytics to a file and the log, A/B groups from a file and the command
// line, advertisements answered by a policy or by the player in the simulated window.
#include "game/services/offline_publisher.h"

#include <charconv>
#include <climits>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/text_file.h"
#include "engine/core/world.h"

namespace game {
namespace {

// Stands in for a publisher's analytics, A/B tests and advertisements using local files, the log
// and in-memory state. Analytics calls are written out at once, and A/B groups are loaded during
// construction and then looked up by name. Advertisement requests are only queued when made;
// Update, called with the frame number, answers them later according to the policy, or shows the
// front one in a simulated window until it is closed. The debug state is kept in step throughout
// so that the overlay can draw it.
int64_t FrameNow() {
  const engine::World* w = engine::World::CurrentOrNull();
  // Without a world the stamp is 0, so such a request is already old enough for any Update with a
  // positive frame.
  return w ? w->time().frameCount : 0;
}

nlohmann::json ToJson(const AnalyticsParameters& parameters) {
  // Starting from an explicit object makes empty parameters print as {} rather than null.
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [k, v] : parameters) j[k] = v;
  return j;
}

bool ParseInt(std::string_view text, int32_t& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  // The whole text must be consumed: "12" passes, while "12x", an empty text and a number beyond
  // 32 bits all fail.
  return ec == std::errc() && p == end;
}

std::string Trim(std::string s) {
  // The carriage return is included so that files with Windows line endings read the same.
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

const char* KindName(SimulatedAd::Kind kind) {
  return kind == SimulatedAd::Kind::Rewarded ? "rewarded" : "interstitial";
}

}  // namespace

// Options are stored first because both loaders read them. Any ads value other than the three
// keywords or an empty string is taken as the path of an answers file.
OfflinePublisher::OfflinePublisher(OfflinePublisherOptions options) : options_(std::move(options)) {
  LoadAbTests();
  const std::string& ads = options_.ads;
  if (ads.empty() || ads == "grant") {
    debug_.policy = AdPolicy::Grant;
  } else if (ads == "deny") {
    debug_.policy = AdPolicy::Deny;
  } else if (ads == "player") {
    debug_.policy = AdPolicy::Player;
  } else {
    debug_.policy = AdPolicy::Scripted;
    LoadAnswers(ads);
  }
}

OfflinePublisher::~OfflinePublisher() = default;

// ---- analytics ---------------------------------------------------------------------------------

void OfflinePublisher::WriteAnalytics(const nlohmann::json& line) {
  const std::string text = line.dump();
  engine::Log::Info("Analytics: {}", text);
  if (observer_) observer_("analytics", line);
  if (options_.saveFolder.empty()) return;
  std::ofstream out(options_.saveFolder + "/" + kAnalyticsFile, std::ios::app);
  if (out) out << text << '\n';
  // The stream tests false after a failed open as well as a failed write, so one check covers
  // both; the flag keeps the warning from repeating on every call.
  if (!out && !analyticsFileFailed_) {
    analyticsFileFailed_ = true;  // once: the log keeps the calls all the same
    engine::Log::Warning("Analytics: cannot write {}/{}; calls go to the log only", options_.saveFolder,
                         kAnalyticsFile);
  }
}

void OfflinePublisher::LogLevelStarted(std::string_view levelID, const AnalyticsParameters& parameters) {
  WriteAnalytics(
      {{"frame", FrameNow()}, {"call", "LogLevelStarted"}, {"levelID", levelID}, {"parameters", ToJson(parameters)}});
}

void OfflinePublisher::LogLevelSucceeded(std::string_view levelID, int32_t seconds,
                                         const AnalyticsParameters& parameters) {
  WriteAnalytics({{"frame", FrameNow()},
                  {"call", "LogLevelSucceeded"},
                  {"levelID", levelID},
                  {"seconds", seconds},
                  {"parameters", ToJson(parameters)}});
}

void OfflinePublisher::LogLevelFailed(std::string_view levelID, int32_t seconds,
                                      const AnalyticsParameters& parameters) {
  WriteAnalytics({{"frame", FrameNow()},
                  {"call", "LogLevelFailed"},
                  {"levelID", levelID},
                  {"seconds", seconds},
                  {"parameters", ToJson(parameters)}});
}

void OfflinePublisher::LogEvent(std::string_view eventName, const AnalyticsParameters& parameters) {
  WriteAnalytics(
      {{"frame", FrameNow()}, {"call", "LogEvent"}, {"eventName", eventName}, {"parameters", ToJson(parameters)}});
}

// ---- A/B tests ---------------------------------------------------------------------------------

PublisherDebugState::AbTest* OfflinePublisher::FindTest(std::string_view name) {
  for (auto& t : debug_.abTests)
    if (t.name == name) return &t;
  // The pointers handed out point into the vector, so adding a test can invalidate them; use them
  // before any push_back.
  return nullptr;
}

// The file is read first and the command line applied over it, which is what makes the command
// line win: a file group of 1 for use_minions and the override "use_minions=2" end as group 2. A
// bad file costs only its own entries; the overrides are still applied.
void OfflinePublisher::LoadAbTests() {
  if (!options_.saveFolder.empty()) {
    const std::string path = options_.saveFolder + "/" + kAbTestsFile;
    std::error_code ec;
    // The error_code form reports failure as false instead of throwing, and a file that does not
    // exist is passed over without a warning.
    if (std::filesystem::exists(path, ec)) {
      const engine::TextFileRead read = engine::ReadTextFile(path, kMaxAbTestsBytes);
      nlohmann::json doc;
      std::string error;
      if (!read.text) {
        engine::Log::Warning("A/B tests: {}; using the defaults", read.error);
      } else if (!engine::ParseJsonText(*read.text, doc, error) || !doc.is_object()) {
        engine::Log::Warning("A/B tests: {} is not a JSON object of test names to groups ({}); using the defaults",
                             path, error.empty() ? "/: expected an object" : error);
      } else {
        for (const auto& [name, value] : doc.items()) {
          // The 32-bit bounds given here are what make the narrowing cast below lossless.
          const std::optional<int64_t> group = engine::JsonInteger(value, INT32_MIN, INT32_MAX);
          if (!group) {
            engine::Log::Warning("A/B tests: {}: the group of \"{}\" is not an integer of 32 bits; ignored", path,
                                 name);
            continue;
          }
          debug_.abTests.push_back({name, int32_t(*group), "file", std::nullopt});
        }
      }
    }
  }
  for (const std::string& o : options_.abOverrides) {
    const auto eq = o.find('=');
    int32_t group = 0;
    // The npos test must come first: npos + 1 wraps to 0, so a bare "5" would otherwise parse as a
    // group. Splitting at the first equals sign means "a=b=3" is refused, since "b=3" is no
    // integer.
    if (eq == std::string::npos || eq == 0 || !ParseInt(std::string_view(o).substr(eq + 1), group)) {
      engine::Log::Warning("A/B tests: \"{}\" is not NAME=GROUP; ignored", o);
      continue;
    }
    const std::string name = o.substr(0, eq);
    if (auto* t = FindTest(name)) {
      t->group = group;
      t->source = "command line";
    } else {
      debug_.abTests.push_back({name, group, "command line", std::nullopt});
    }
  }
}

// An unknown test gets group 0 and an entry, so asking again finds that entry instead of adding
// another.
int32_t OfflinePublisher::GetGroupForABTest(std::string_view abTestName) {
  if (auto* t = FindTest(abTestName)) return t->group;
  // Listed from now on, so the panel shows every test the game asked about.
  debug_.abTests.push_back({std::string(abTestName), 0, "default", std::nullopt});
  return 0;
}

void OfflinePublisher::ShowABTestPanel() { debug_.abPanelOpen = true; }

// Records the choice beside the current group, which stays in force for this run, then merges it
// into the file.
void OfflinePublisher::SetGroupForNextRun(std::string_view abTestName, int32_t group) {
  if (auto* t = FindTest(abTestName)) {
    t->nextRunGroup = group;
  } else {
    debug_.abTests.push_back({std::string(abTestName), 0, "default", group});
  }
  if (options_.saveFolder.empty()) {
    engine::Log::Warning("A/B tests: no save folder; the choice of {} for \"{}\" is not kept", group, abTestName);
    return;
  }
  const std::string path = options_.saveFolder + "/" + kAbTestsFile;
  nlohmann::json doc = nlohmann::json::object();
  {
    const engine::TextFileRead read = engine::ReadTextFile(path, kMaxAbTestsBytes);
    nlohmann::json old;
    std::string error;
    // The old content is carried over so that other tests keep their groups; if it cannot be read
    // as an object, the new file holds this one choice alone.
    if (read.text && engine::ParseJsonText(*read.text, old, error) && old.is_object()) doc = std::move(old);
  }
  doc[std::string(abTestName)] = group;
  // Opening with trunc empties the file, so it has to come after the old content was read.
  std::ofstream out(path, std::ios::trunc);
  out << doc.dump(2) << '\n';
  if (!out) engine::Log::Warning("A/B tests: cannot write {}", path);
}

// ---- advertisements --------------------------------------------------------------------------------

bool ReadAdAnswers(const std::string& path, std::vector<bool>& answers, std::string& error) {
  answers.clear();
  engine::TextFileRead read = engine::ReadTextFile(path, kMaxAdAnswersBytes);
  if (!read.text) {
    error = read.error;
    return false;
  }
  std::istringstream in(*read.text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // The comment is cut before trimming, so "grant # first" is reduced to "grant" and a line
    // holding only a comment counts as blank.
    if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    line = Trim(line);
    if (line.empty()) continue;
    if (line == "grant" || line == "deny") {
      answers.push_back(line == "grant");
      continue;
    }
    // The quoted text is capped at 40 characters plus dots, which keeps the message short even if
    // the file is one huge line.
    if (line.size() > 40) line = line.substr(0, 40) + "...";
    // Without the unsigned cast, bytes from 0x80 up could be negative where char is signed and
    // would be replaced as control characters.
    for (char& c : line)
      if (static_cast<unsigned char>(c) < 0x20) c = '?';
    error = path + ": line " + std::to_string(number) + ": expected grant or deny, found \"" + line + "\"";
    // Answers read before the fault are dropped, so a caller never gets a partial list.
    answers.clear();
    return false;
  }
  return true;
}

// On failure answers_ stays empty, and that alone makes NextScriptedAnswer deny each rewarded
// request.
void OfflinePublisher::LoadAnswers(const std::string& path) {
  debug_.answersFile = path;
  std::vector<bool> answers;
  std::string error;
  if (!ReadAdAnswers(path, answers, error)) {
    engine::Log::Warning("Advertisement answers refused: {}; every rewarded request will be denied", error);
    return;
  }
  answers_.assign(answers.begin(), answers.end());
  debug_.scriptedAnswersLeft = int(answers_.size());
}

bool OfflinePublisher::NextScriptedAnswer() {
  if (answers_.empty()) {
    if (!answersRanOut_) engine::Log::Info("Advertisement answers used up; denying from now on");
    // The flag limits the log message to the first request that finds the list empty.
    answersRanOut_ = true;
    return false;
  }
  const bool a = answers_.front();
  answers_.pop_front();
  debug_.scriptedAnswersLeft = int(answers_.size());
  return a;
}

void OfflinePublisher::SetPolicy(AdPolicy policy) {
  debug_.policy = policy;
  // The window goes away; its request stays first in the queue and the new policy answers it.
  if (policy != AdPolicy::Player) showing_.reset();
}

// Updates the request's row in place, searching from the newest. If 32 later requests have already
// pushed the row out, it is added again at the end.
void OfflinePublisher::NoteAd(const Request& r, const char* answer) {
  for (auto it = debug_.recentAds.rbegin(); it != debug_.recentAds.rend(); ++it) {
    if (it->id == r.id) {
      it->answer = answer;
      return;
    }
  }
  debug_.recentAds.push_back({r.id, r.frame, KindName(r.kind), r.placement, answer});
  // Rows are added one at a time, so removing one is enough to hold the limit.
  if (debug_.recentAds.size() > kRecentAds) debug_.recentAds.erase(debug_.recentAds.begin());
}

void OfflinePublisher::Enqueue(Request r) {
  r.frame = FrameNow();
  r.id = ++requests_;
  engine::Log::Info("Advertisement requested: {} \"{}\"", KindName(r.kind), r.placement);
  if (observer_) observer_("ad", {{"request", KindName(r.kind)}, {"placement", r.placement}});
  NoteAd(r, "waiting");
  // The move comes last because the log, the observer and NoteAd still read the request.
  queue_.push_back(std::move(r));
}

void OfflinePublisher::ShowRewardedAd(std::string_view source, RewardedCallback rewardedCallback,
                                      ClosedCallback closedCallback) {
  Request r;
  r.kind = SimulatedAd::Kind::Rewarded;
  r.placement = std::string(source);
  r.rewarded = std::move(rewardedCallback);
  r.closed = std::move(closedCallback);
  Enqueue(std::move(r));
}

void OfflinePublisher::ShowInterstitialAd(std::string_view source, ClosedCallback closedCallback) {
  Request r;
  r.kind = SimulatedAd::Kind::Interstitial;
  r.placement = std::string(source);
  r.closed = std::move(closedCallback);
  Enqueue(std::move(r));
}

bool OfflinePublisher::IsInterstitialAvailable() {
  ++debug_.interstitialQuestions;
  // Only Deny reports none available; an interstitial requested anyway is still queued and closed.
  return debug_.policy != AdPolicy::Deny;
}

void OfflinePublisher::ShowMediationDebugger() { debug_.mediationDebuggerOpen = true; }

void OfflinePublisher::CloseShowingAd() {
  // Only a mark is set here; the callbacks run from the next Update, not from the overlay's call.
  if (showing_) showing_->closing = true;
}

// Both callers take the request out of the queue first, so callbacks that add requests cannot
// disturb the one being answered. The rewarded callback runs for refusals too, with false, and
// before the closed callback.
void OfflinePublisher::Answer(Request& r, bool rewarded) {
  const bool isRewarded = r.kind == SimulatedAd::Kind::Rewarded;
  NoteAd(r, !isRewarded ? "closed" : rewarded ? "rewarded" : "not rewarded");
  engine::Log::Info("Advertisement answered: {} \"{}\": {}", KindName(r.kind), r.placement,
                    !isRewarded ? "closed"
                    : rewarded  ? "rewarded"
                                : "not rewarded");
  if (observer_) {
    nlohmann::json f = {{"answer", KindName(r.kind)}, {"placement", r.placement}};
    if (isRewarded) f["rewarded"] = rewarded;
    observer_("ad", f);
  }
  // Callbacks may request further advertisements; those join the queue for a later frame.
  if (r.rewarded) r.rewarded(rewarded);
  if (r.closed) r.closed();
}

void OfflinePublisher::Update(int64_t frame, float realDeltaSeconds) {
  frame_ = frame;
  if (debug_.policy == AdPolicy::Player) {
    if (showing_) {
      if (!showing_->closing) {
        showing_->secondsShown += realDeltaSeconds;
        return;
      }
      // The shown request stayed at the front while its window was open, since new ones join at
      // the back, so the front is the one to answer.
      Request r = std::move(queue_.front());
      queue_.pop_front();
      const bool earned = showing_->Complete();
      // The window is cleared before the callbacks run, so they already see CoversTheGame() as
      // false.
      showing_.reset();
      // Complete() is true for any interstitial, hence the check of the kind. With 5 seconds
      // required, closing a rewarded one at 4.9 gives false and at 5.0 gives true.
      Answer(r, r.kind == SimulatedAd::Kind::Rewarded && earned);
    }
    // Reached in the same call after an answer, so an older waiting request can open at once. One
    // stamped with frame 10 is passed over by Update(10) and shown by Update(11).
    if (queue_.empty() || queue_.front().frame >= frame) return;
    const Request& next = queue_.front();
    showing_ = SimulatedAd{next.kind, next.placement,
                           0.0f,      next.kind == SimulatedAd::Kind::Rewarded ? options_.simulatedAdSeconds : 0.0f,
                           false,     next.id};
    NoteAd(next, "showing");
    return;
  }
  // Policies answer everything asked before this frame, in order; requests made by the callbacks
  // wait for the next frame.
  while (!queue_.empty() && queue_.front().frame < frame) {
    Request r = std::move(queue_.front());
    queue_.pop_front();
    bool rewarded = false;
    if (r.kind == SimulatedAd::Kind::Rewarded) {
      // The short circuit draws a scripted answer only under that policy, and interstitials never
      // reach this line, so they use up no answers.
      rewarded = debug_.policy == AdPolicy::Grant || (debug_.policy == AdPolicy::Scripted && NextScriptedAnswer());
    }
    Answer(r, rewarded);
  }
}

}  // namespace game
