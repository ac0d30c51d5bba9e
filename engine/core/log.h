// The debug log: levelled lines to stderr, to a file in the save folder, and to any sinks a test or
// the headless trace adds. The only diagnostic output the game has.
#pragma once

#include <fmt/format.h>

#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

namespace Log {

using Sink = std::function<void(LogLevel, std::string_view line)>;

void Write(LogLevel level, std::string_view line);
// True when a line of this level would go anywhere: lines below the level are not even formatted.
bool Enabled(LogLevel level);

template <class... A>
void Format(LogLevel level, fmt::format_string<A...> f, A&&... a) {
  if (!Enabled(level)) return;
  fmt::memory_buffer line;  // a line of up to 500 characters is formatted without the heap
  fmt::format_to(std::back_inserter(line), f, std::forward<A>(a)...);
  Write(level, std::string_view(line.data(), line.size()));
}

template <class... A>
void Debug(fmt::format_string<A...> f, A&&... a) {
  Format(LogLevel::Debug, f, std::forward<A>(a)...);
}
template <class... A>
void Info(fmt::format_string<A...> f, A&&... a) {
  Format(LogLevel::Info, f, std::forward<A>(a)...);
}
template <class... A>
void Warning(fmt::format_string<A...> f, A&&... a) {
  Format(LogLevel::Warning, f, std::forward<A>(a)...);
}
template <class... A>
void Error(fmt::format_string<A...> f, A&&... a) {
  Format(LogLevel::Error, f, std::forward<A>(a)...);
}

// Lines below this level are dropped everywhere (default Info; Debug in debug builds).
void SetLevel(LogLevel level);
// Stderr output can be silenced (tests and the headless demo keep their own output readable).
void SetStderr(bool on);
// Appends every line to this file (opened for append; an unopenable file logs once and is ignored).
void OpenFile(const std::string& path);
void CloseFile();

// Sinks receive every line that passes the level. The id removes the sink again.
int AddSink(Sink sink);
void RemoveSink(int id);

}  // namespace Log

// Collects log lines while alive; tests read `lines` or ask Contains().
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  bool Contains(std::string_view text) const;
  std::string All() const;

  std::vector<std::string> lines;

 private:
  int sink_ = -1;
};

}  // namespace engine
