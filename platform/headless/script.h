// Scripted play for the headless runner: a JSON document of actions at frame numbers or game
// seconds. The whole document is checked before the first frame; a fault names the file, the
// JSON place and the reason. The format is in docs/headless.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace platform::headless {

enum class ScriptActionKind {
  TouchBegin,
  TouchMove,
  TouchEnd,
  Press,
  Release,
  Click,
  KeyDown,
  KeyUp,
  Call,
  WaitEvent,
  End
};

enum class ScriptTiming { AtFrame, AtTime, AfterFrames, AfterSeconds };

struct ScriptAction {
  ScriptActionKind kind = ScriptActionKind::End;
  ScriptTiming timing = ScriptTiming::AfterFrames;
  double when = 0.0;  // frame number, game seconds, frames or seconds, per timing
  int finger = 0;
  engine::Vec2 position{0.0f};  // canvas coordinates (reference resolution)
  std::string path;             // object path for press, release, click and call
  std::string key;              // key name
  std::string operation;
  int argument = 0;
  std::string event;             // event name for waitEvent
  double timeoutSeconds = 10.0;  // real seconds of simulated frames
  bool failOnTimeout = true;
  std::string place;  // JSON place, for messages
};

// What the game tells the parser about names it accepts.
struct ScriptVocabulary {
  std::vector<std::string> eventNames;
  std::vector<std::string> keyNames;
};

struct Script {
  std::string file;
  std::vector<ScriptAction> actions;
};

// What a script may ask for. Larger files and values are refused, with the place.
inline constexpr size_t kMaxScriptBytes = size_t(4) << 20;  // 4 MiB
inline constexpr int64_t kMaxScriptFrame = int64_t(1) << 40;
inline constexpr double kMaxScriptSeconds = 1e9;
inline constexpr double kMaxCanvasUnits = 1e6;

struct ScriptParseResult {
  std::optional<Script> script;
  std::string error;  // "<file>: <place>: <reason>"
};

ScriptParseResult ParseScript(const std::string& file, const std::string& text, const ScriptVocabulary& vocabulary);
ScriptParseResult LoadScript(const std::string& file, const ScriptVocabulary& vocabulary);

// What the script drives. Implemented by the runner over the game's input, interface and hub.
class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  virtual void Touch(ScriptActionKind phase, int finger, engine::Vec2 canvasPosition) = 0;
  // False (logged by the runner) when no button is at the path.
  virtual bool Button(ScriptActionKind action, std::string_view path) = 0;
  virtual void Key(std::string_view key, bool down) = 0;
  virtual bool Call(std::string_view path, std::string_view operation, int argument) = 0;
  // How many times the event has been raised so far.
  virtual int64_t EventCount(std::string_view event) = 0;
};

// Plays a script against a host, one frame at a time.
class ScriptPlayer {
 public:
  enum class State { Running, Ended, Failed };

  explicit ScriptPlayer(Script script) : script_(std::move(script)) {}

  // Runs every action that is due before the frame with this number (and game and real time as of
  // the previous frame). Stops at a wait that is not over.
  State BeforeFrame(ScriptHost& host, int64_t frame, double gameTime, double realTime);
  State state() const { return state_; }
  const std::string& failure() const { return failure_; }
  size_t nextAction() const { return next_; }

 private:
  bool Due(const ScriptAction& a, int64_t frame, double gameTime) const;

  Script script_;
  size_t next_ = 0;
  State state_ = State::Running;
  std::string failure_;
  int64_t lastFrame_ = 0;  // frame at which the previous action completed
  double lastTime_ = 0.0;  // game time at which the previous action completed
  bool waiting_ = false;
  int64_t waitBaseCount_ = 0;
  double waitStartReal_ = 0.0;
};

}  // namespace platform::headless
