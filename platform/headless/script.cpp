// Script parsing, validation and playback.
#include "platform/headless/script.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/text_file.h"

namespace platform::headless {

using namespace engine;
namespace {

using nlohmann::json;

// Turns JSON text into a checked list of actions, then plays the list against a host. ParseScript
// passes each element of "actions" to the Checker, which fills a ScriptAction and remembers the
// first fault; a single fault drops the whole script. ScriptPlayer walks the list with next_ as
// its cursor and stops at the first action that is not due, so no action overtakes an earlier one.
// Relative timings and waits use state kept between calls, so BeforeFrame needs frame numbers and
// times that do not go back.
struct KindName {
  const char* name;
  ScriptActionKind kind;
};
// A new action kind needs a row here, a case in Checker::Action for its keys and a case in
// ScriptPlayer::BeforeFrame to carry it out.
constexpr KindName kKinds[] = {
    {"touchBegin", ScriptActionKind::TouchBegin},
    {"touchMove", ScriptActionKind::TouchMove},
    {"touchEnd", ScriptActionKind::TouchEnd},
    {"press", ScriptActionKind::Press},
    {"release", ScriptActionKind::Release},
    {"click", ScriptActionKind::Click},
    {"keyDown", ScriptActionKind::KeyDown},
    {"keyUp", ScriptActionKind::KeyUp},
    {"call", ScriptActionKind::Call},
    {"waitEvent", ScriptActionKind::WaitEvent},
    {"end", ScriptActionKind::End},
};

class Checker {
 public:
  Checker(const std::string& file, const ScriptVocabulary& vocab) : file_(file), vocab_(vocab) {}

  // Keeps the first fault and ignores later ones, so a caller may add a general message after a
  // more exact one. Returns false so that checks can end with "return Fail(...)".
  bool Fail(const std::string& place, const std::string& reason) {
    if (error.empty()) error = file_ + ": " + place + ": " + reason;
    return false;
  }

  bool Number(const json& a, const char* key, const std::string& place, double& out, bool required) {
    // A missing optional key counts as success and leaves out untouched, so the caller's default
    // stands.
    if (!a.contains(key)) return !required || Fail(place, std::string("missing \"") + key + "\"");
    if (!a[key].is_number()) return Fail(place + "/" + key, "expected a number");
    out = a[key].get<double>();
    return true;
  }
  // A number within [lo, hi] (a script cannot reach past the game's own limits).
  bool Bounded(const json& a, const char* key, const std::string& place, double& out, double lo, double hi,
               const char* expected) {
    if (!Number(a, key, place, out, true)) return false;
    // Written as a negated "inside" test so that NaN, which fails both comparisons, is refused
    // too.
    if (!(out >= lo && out <= hi)) return Fail(place + "/" + key, expected);
    return true;
  }
  // An integer within [lo, hi]: larger integers are refused, never wrapped round.
  bool Int(const json& a, const char* key, const std::string& place, int64_t& out, int64_t lo, int64_t hi,
           const std::string& expected, bool required) {
    if (!a.contains(key)) return !required || Fail(place, std::string("missing \"") + key + "\"");
    const std::optional<int64_t> v = JsonInteger(a[key], lo, hi);
    if (!v) return Fail(place + "/" + key, "expected " + expected);
    out = *v;
    return true;
  }
  bool String(const json& a, const char* key, const std::string& place, std::string& out) {
    if (!a.contains(key)) return Fail(place, std::string("missing \"") + key + "\"");
    if (!a[key].is_string() || a[key].get<std::string>().empty())
      return Fail(place + "/" + key, "expected a non-empty string");
    out = a[key].get<std::string>();
    return true;
  }

  // Checks in the order kind, timing, keys of that kind, unknown keys. On failure out may be half
  // filled, and the caller must drop it.
  bool Action(const json& a, const std::string& place, ScriptAction& out) {
    out.place = place;
    if (!a.is_object()) return Fail(place, "expected an action object");
    if (!a.contains("do") || !a["do"].is_string()) return Fail(place, "missing \"do\"");
    const std::string kind = a["do"].get<std::string>();
    const auto* k =
        std::find_if(std::begin(kKinds), std::end(kKinds), [&](const KindName& n) { return kind == n.name; });
    if (k == std::end(kKinds)) return Fail(place + "/do", "unknown action \"" + kind + "\"");
    out.kind = k->kind;

    static const char* kTimings[] = {"frame", "time", "after", "afterSeconds"};
    int timings = 0;
    for (const char* t : kTimings) timings += a.contains(t) ? 1 : 0;
    // With none of the four keys the ScriptAction defaults stand: AfterFrames with 0, due as soon
    // as the previous action is done. "frame" together with "after" counts 2 and is refused.
    if (timings > 1) return Fail(place, "give at most one of \"frame\", \"time\", \"after\", \"afterSeconds\"");
    const std::string frames = "a frame number from 0 to " + std::to_string(kMaxScriptFrame);
    const std::string seconds = "0 to " + std::to_string(int64_t(kMaxScriptSeconds)) + " seconds";
    int64_t frame = 0;
    if (a.contains("frame")) {
      out.timing = ScriptTiming::AtFrame;
      if (!Int(a, "frame", place, frame, 0, kMaxScriptFrame, frames, true)) return false;
      // Exact as a double: the limit of 2^40 lies well below 2^53, up to which a double holds
      // every integer.
      out.when = double(frame);
    } else if (a.contains("time")) {
      out.timing = ScriptTiming::AtTime;
      if (!Bounded(a, "time", place, out.when, 0.0, kMaxScriptSeconds, ("expected " + seconds).c_str())) return false;
    } else if (a.contains("after")) {
      out.timing = ScriptTiming::AfterFrames;
      if (!Int(a, "after", place, frame, 0, kMaxScriptFrame, frames, true)) return false;
      out.when = double(frame);
    } else if (a.contains("afterSeconds")) {
      out.timing = ScriptTiming::AfterSeconds;
      if (!Bounded(a, "afterSeconds", place, out.when, 0.0, kMaxScriptSeconds, ("expected " + seconds).c_str()))
        return false;
    }

    // The keys every kind accepts; the cases below add their own. All four timing names can stand
    // here because the count above has already ruled out combinations.
    std::vector<std::string> allowed = {"do", "frame", "time", "after", "afterSeconds", "comment"};
    switch (out.kind) {
      case ScriptActionKind::TouchBegin:
      case ScriptActionKind::TouchMove:
      case ScriptActionKind::TouchEnd: {
        allowed.insert(allowed.end(), {"x", "y", "finger"});
        double x = 0, y = 0;
        const char* canvas = "expected a canvas position within -1000000 to 1000000";
        if (!Bounded(a, "x", place, x, -kMaxCanvasUnits, kMaxCanvasUnits, canvas) ||
            !Bounded(a, "y", place, y, -kMaxCanvasUnits, kMaxCanvasUnits, canvas))
          return false;
        int64_t finger = 0;
        // The finger is optional and stays 0 when absent.
        if (!Int(a, "finger", place, finger, 0, 9, "a finger id from 0 to 9", false)) return false;
        out.finger = int(finger);
        out.position = Vec2(float(x), float(y));
        break;
      }
      case ScriptActionKind::Press:
      case ScriptActionKind::Release:
      case ScriptActionKind::Click:
        allowed.push_back("path");
        if (!String(a, "path", place, out.path)) return false;
        break;
      case ScriptActionKind::KeyDown:
      case ScriptActionKind::KeyUp:
        allowed.push_back("key");
        if (!String(a, "key", place, out.key)) return false;
        // An empty list in the vocabulary turns the name check off, so any non-empty key name
        // passes. Event names below work the same way.
        if (!vocab_.keyNames.empty() &&
            std::find(vocab_.keyNames.begin(), vocab_.keyNames.end(), out.key) == vocab_.keyNames.end())
          return Fail(place + "/key", "unknown key \"" + out.key + "\"");
        break;
      case ScriptActionKind::Call: {
        allowed.insert(allowed.end(), {"path", "operation", "argument"});
        if (!String(a, "path", place, out.path) || !String(a, "operation", place, out.operation)) return false;
        int64_t argument = 0;
        // The 32-bit limits make the cast to int below lossless; an absent argument is passed on
        // as 0.
        if (!Int(a, "argument", place, argument, INT32_MIN, INT32_MAX, "an integer of 32 bits", false)) return false;
        out.argument = int(argument);
        break;
      }
      case ScriptActionKind::WaitEvent: {
        allowed.insert(allowed.end(), {"event", "timeout", "onTimeout"});
        if (!String(a, "event", place, out.event)) return false;
        if (!vocab_.eventNames.empty() &&
            std::find(vocab_.eventNames.begin(), vocab_.eventNames.end(), out.event) == vocab_.eventNames.end())
          return Fail(place + "/event", "unknown event \"" + out.event + "\"");
        // Number stores the value before its range is tested, which is harmless since a failure
        // discards the action. If the value is no number, its message "expected a number" is kept
        // over the one here. Without the key the default of 10 seconds stands.
        if (a.contains("timeout") && (!Number(a, "timeout", place, out.timeoutSeconds, true) ||
                                      !(out.timeoutSeconds > 0) || out.timeoutSeconds > kMaxScriptSeconds))
          return Fail(place + "/timeout",
                      "expected more than 0 and at most " + std::to_string(int64_t(kMaxScriptSeconds)) + " seconds");
        if (a.contains("onTimeout")) {
          const json& t = a["onTimeout"];
          if (!t.is_string() || (t != "fail" && t != "continue"))
            return Fail(place + "/onTimeout", "expected \"fail\" or \"continue\"");
          // Reached only when the key is present; otherwise a timeout fails the script.
          out.failOnTimeout = t == "fail";
        }
        break;
      }
      case ScriptActionKind::End:
        break;
    }
    // Catches misspelt keys that would otherwise be silently ignored: "fingr" in the third action
    // is reported at /actions/2/fingr. It runs last, once the switch has completed the list for
    // this kind.
    for (auto it = a.begin(); it != a.end(); ++it)
      if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
        return Fail(place + "/" + it.key(), "unknown key \"" + it.key() + "\" for \"" + kind + "\"");
    return true;
  }

  std::string error;

 private:
  // Both members are references, so the checker must not outlive the file name and vocabulary it
  // was built with.
  const std::string& file_;
  const ScriptVocabulary& vocab_;
};

}  // namespace

// Returns either a script or an error, never both. The text must be an object with an "actions"
// array and, besides that, at most a "comment".
ScriptParseResult ParseScript(const std::string& file, const std::string& text, const ScriptVocabulary& vocabulary) {
  ScriptParseResult result;
  json doc;
  std::string error;
  if (!ParseJsonText(text, doc, error)) {
    result.error = file + ": " + error;
    return result;
  }
  Checker check(file, vocabulary);
  if (!doc.is_object() || !doc.contains("actions") || !doc["actions"].is_array()) {
    check.Fail("/", "expected { \"actions\": [ ... ] }");
    result.error = check.error;
    return result;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (it.key() != "actions" && it.key() != "comment") {
      check.Fail("/" + it.key(), "unknown key \"" + it.key() + "\"");
      result.error = check.error;
      return result;
    }
  }
  Script script;
  script.file = file;
  // Starting at -1 lets a first action at frame 0 or time 0 pass.
  double lastFrame = -1, lastTime = -1;
  const json& actions = doc["actions"];
  for (size_t i = 0; i < actions.size(); ++i) {
    ScriptAction a;
    const std::string place = "/actions/" + std::to_string(i);
    // Stops at the first faulty action; the error check after the loop then discards those already
    // collected.
    if (!check.Action(actions[i], place, a)) break;
    // Absolute timings must not go back in time: the script plays in order.
    if (a.timing == ScriptTiming::AtFrame) {
      // Equal frames are allowed: 120 after 120 passes, 90 after 120 is refused. Frames and times
      // are each compared with their own kind only, so an AtTime action is not checked against an
      // earlier AtFrame one.
      if (a.when < lastFrame) {
        check.Fail(place + "/frame", "frame " + std::to_string(int64_t(a.when)) + " comes before an earlier action's");
        break;
      }
      lastFrame = a.when;
    } else if (a.timing == ScriptTiming::AtTime) {
      if (a.when < lastTime) {
        check.Fail(place + "/time", "time goes back before an earlier action's");
        break;
      }
      lastTime = a.when;
    }
    script.actions.push_back(std::move(a));
  }
  if (!check.error.empty()) {
    result.error = check.error;
    return result;
  }
  result.script = std::move(script);
  return result;
}

ScriptParseResult LoadScript(const std::string& file, const ScriptVocabulary& vocabulary) {
  // The size limit applies to the read itself, before any JSON is parsed.
  TextFileRead read = ReadTextFile(file, kMaxScriptBytes);
  if (!read.text) return ScriptParseResult{std::nullopt, read.error};
  return ParseScript(file, *read.text, vocabulary);
}

// Absolute timings compare with the current frame or time, relative ones with the moment the
// previous action completed. With "after": 5 and a previous action completed at frame 100, the
// action is due from frame 105. Before any action has completed, relative timings count from frame
// 0 and time 0.
bool ScriptPlayer::Due(const ScriptAction& a, int64_t frame, double gameTime) const {
  switch (a.timing) {
    case ScriptTiming::AtFrame:
      return double(frame) >= a.when;
    case ScriptTiming::AtTime:
      // The small tolerance keeps rounding in the summed game time from delaying an action by a
      // whole frame.
      return gameTime >= a.when - 1e-9;
    case ScriptTiming::AfterFrames:
      return double(frame - lastFrame_) >= a.when;
    case ScriptTiming::AfterSeconds:
      return gameTime - lastTime_ >= a.when - 1e-9;
  }
  return true;
}

ScriptPlayer::State ScriptPlayer::BeforeFrame(ScriptHost& host, int64_t frame, double gameTime, double realTime) {
  // Loops so that several due actions run before the same frame; a "press" followed by a
  // "touchMove" without timing are both sent in one call.
  while (state_ == State::Running) {
    if (next_ >= script_.actions.size()) {
      state_ = State::Ended;
      break;
    }
    const ScriptAction& a = script_.actions[next_];
    // The timing of a wait decides only when it begins. Once waiting_ is set, Due is skipped and
    // the wait is looked at on every call.
    if (!waiting_ && !Due(a, frame, gameTime)) break;
    switch (a.kind) {
      case ScriptActionKind::TouchBegin:
      case ScriptActionKind::TouchMove:
      case ScriptActionKind::TouchEnd:
        host.Touch(a.kind, a.finger, a.position);
        break;
      case ScriptActionKind::Press:
      case ScriptActionKind::Release:
      case ScriptActionKind::Click:
        // A missing button or operation is only logged, and the script goes on with the next
        // action.
        if (!host.Button(a.kind, a.path))
          Log::Warning("Script {}{}: no button at \"{}\"", script_.file, a.place, a.path);
        break;
      case ScriptActionKind::KeyDown:
        host.Key(a.key, true);
        break;
      case ScriptActionKind::KeyUp:
        host.Key(a.key, false);
        break;
      case ScriptActionKind::Call:
        if (!host.Call(a.path, a.operation, a.argument))
          Log::Warning("Script {}{}: no operation \"{}\" at \"{}\"", script_.file, a.place, a.operation, a.path);
        break;
      case ScriptActionKind::WaitEvent: {
        if (!waiting_) {
          waiting_ = true;
          // Remembers the count at the start, so events raised earlier do not satisfy the wait:
          // with 3 so far, it ends when the count reaches 4.
          waitBaseCount_ = host.EventCount(a.event);
          waitStartReal_ = realTime;
          return state_;  // the event can come at the earliest during the coming frame
        }
        // Tested before the timeout, so an event seen on the very call at which time runs out
        // still counts.
        if (host.EventCount(a.event) > waitBaseCount_) {
          waiting_ = false;
          break;
        }
        // Measured in realTime, not game time, so a game whose time stands still can still time
        // out. A wait begun at 3.0 with a timeout of 10 gives up at 13.0.
        if (realTime - waitStartReal_ >= a.timeoutSeconds) {
          waiting_ = false;
          if (a.failOnTimeout) {
            failure_ = script_.file + a.place + ": waited " + std::to_string(int(a.timeoutSeconds)) + " s for event " +
                       a.event + " in vain";
            state_ = State::Failed;
            return state_;
          }
          // With "continue" the wait counts as completed: this leaves the switch only, and the
          // cursor moves on below.
          break;
        }
        return state_;
      }
      case ScriptActionKind::End:
        state_ = State::Ended;
        break;
    }
    // Reached only by completed actions. After a wait this is the frame at which it ended, not the
    // one at which it began, so a following "after" counts from its end.
    lastFrame_ = frame;
    lastTime_ = gameTime;
    ++next_;
  }
  return state_;
}

}  // namespace platform::headless
