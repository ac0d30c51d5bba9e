// Trace lines.
#include "platform/headless/trace.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace platform::headless {

using namespace engine;

// Writes happenings as JSON lines to a file it owns, from Open until Close or destruction. Write
// stamps each line from the world's clock, and strings in the fields pass through the redactions
// first.
Trace::~Trace() { Close(); }

bool Trace::Open(const std::string& path) {
  Close();
  // Binary mode keeps '\n' from being translated on Windows.
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) Log::Error("Trace file could not be opened: {}", path);
  return file_ != nullptr;
}

void Trace::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void Trace::AddRedaction(std::string text, std::string placeholder) {
  // An empty text would match at every position and never let Redact finish.
  if (!text.empty()) redactions_.emplace_back(std::move(text), std::move(placeholder));
}

std::string Trace::Redact(std::string s) const {
  for (const auto& [text, placeholder] : redactions_) {
    // Resumes after the placeholder, so one that contains the text is not replaced again.
    for (size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + placeholder.size()))
      s.replace(at, text.size(), placeholder);
  }
  return s;
}

void Trace::RedactAll(nlohmann::json& j) const {
  if (j.is_string()) {
    j = Redact(j.get<std::string>());
  } else if (j.is_structured()) {
    for (auto& e : j) RedactAll(e);
  }
}

void Trace::Write(std::string_view kind, nlohmann::json fields) {
  if (!file_) return;
  nlohmann::json line = nlohmann::json::object();
  line["frame"] = world_ ? world_->time().frameCount : 0;
  line["t"] = world_ ? world_->time().time : 0.0;
  line["kind"] = kind;
  if (!redactions_.empty()) RedactAll(fields);
  // Fields come last, so one named "frame" replaces the stamp.
  for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
  // Invalid UTF-8 is replaced; by default dump would throw.
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fputc('\n', file_);
  ++lines_;
}

}  // namespace platform::headless
