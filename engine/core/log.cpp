// Log implementation over plain stdio: one mutex-free path, since the game is single-threaded;
// the audio thread never logs.
#include "engine/core/log.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace engine {
namespace {

// Holds the log's one shared state and sends each line that passes the level to stderr, the open
// file and the sinks, in that order. The state is built on first use, so logging needs no setup
// call. LogCapture is itself a sink, added and removed with the object's lifetime.
struct LogState {
#ifdef NDEBUG
  LogLevel level = LogLevel::Info;
#else
  LogLevel level = LogLevel::Debug;
#endif
  bool toStderr = true;
  std::FILE* file = nullptr;
  int nextId = 1;
  std::vector<std::pair<int, Log::Sink>> sinks;
};

LogState& State() {
  static LogState state;
  return state;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

}  // namespace

namespace Log {

void Write(LogLevel level, std::string_view line) {
  LogState& s = State();
  if (level < s.level) return;
  // The view need not end in a null, so its length is passed as the precision.
  if (s.toStderr) std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), int(line.size()), line.data());
  if (s.file) {
    std::fprintf(s.file, "[%s] %.*s\n", LevelName(level), int(line.size()), line.data());
    // Flushed per line so that lines already written survive a crash of the game.
    std::fflush(s.file);
  }
  // A sink may add or remove sinks; walk by index over the ones present now.
  const size_t n = s.sinks.size();
  for (size_t i = 0; i < n && i < s.sinks.size(); ++i) s.sinks[i].second(level, line);
}

bool Enabled(LogLevel level) { return level >= State().level; }
void SetLevel(LogLevel level) { State().level = level; }
void SetStderr(bool on) { State().toStderr = on; }

void OpenFile(const std::string& path) {
  CloseFile();
  State().file = std::fopen(path.c_str(), "a");
  // The file is null here, so this warning reaches only stderr and the sinks.
  if (!State().file) Warning("Log file could not be opened: {}", path);
}

void CloseFile() {
  if (State().file) std::fclose(State().file);
  // Cleared so that Write skips the file and a second close does nothing.
  State().file = nullptr;
}

int AddSink(Sink sink) {
  LogState& s = State();
  // Ids count up from 1 and a removed one is not handed out again, so a stale id cannot remove a
  // later sink.
  const int id = s.nextId++;
  s.sinks.emplace_back(id, std::move(sink));
  return id;
}

void RemoveSink(int id) {
  auto& sinks = State().sinks;
  for (auto it = sinks.begin(); it != sinks.end(); ++it) {
    if (it->first == id) {
      sinks.erase(it);
      return;
    }
  }
}

}  // namespace Log

LogCapture::LogCapture() {
  // The sink keeps a pointer to this object, so the destructor has to remove it.
  sink_ = Log::AddSink([this](LogLevel, std::string_view line) { lines.emplace_back(line); });
}

LogCapture::~LogCapture() { Log::RemoveSink(sink_); }

bool LogCapture::Contains(std::string_view text) const {
  for (const auto& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

std::string LogCapture::All() const {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

}  // namespace engine
