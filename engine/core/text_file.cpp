// Capped file reads and JSON parsing that refuses rather than throws.
#include "engine/core/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/core/resources.h"

namespace engine {

TextFileRead ReadTextFile(const std::string& path, size_t maxBytes) {
  TextFileRead r;
  // O_NONBLOCK: opening a pipe with no writer must not hang; a regular file ignores it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    r.error = path + ": cannot be read (" + std::strerror(errno) + ")";
    return r;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    r.error = path + ": not a regular file";
    return r;
  }
  if (st.st_size < 0 || uint64_t(st.st_size) > maxBytes) {
    ::close(fd);
    r.error = path + ": larger than the limit of " + ByteSize(maxBytes);
    return r;
  }
  std::string text;
  text.resize(size_t(st.st_size));
  size_t done = 0;
  // A file that grows while it is read is cut at the cap, and refused.
  char extra = 0;
  while (true) {
    const ssize_t n = done < text.size() ? ::read(fd, text.data() + done, text.size() - done) : ::read(fd, &extra, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r.error = path + ": cannot be read (" + std::strerror(errno) + ")";
      ::close(fd);
      return r;
    }
    if (n == 0) break;
    if (done >= text.size()) {
      ::close(fd);
      r.error = path + ": changed while it was read";
      return r;
    }
    done += size_t(n);
  }
  ::close(fd);
  text.resize(done);
  r.text = std::move(text);
  return r;
}

namespace {

// The byte offset of the first bracket that opens a level deeper than the limit, or npos. Strings
// are skipped with their escapes, so brackets inside them do not count.
size_t TooDeepAt(const std::string& text) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string::npos;
}

}  // namespace

bool ParseJsonText(const std::string& text, nlohmann::json& out, std::string& error) {
  if (const size_t deep = TooDeepAt(text); deep != std::string::npos) {
    error = Resources::PlaceOf(text, deep) + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return false;
  }
  try {
    out = nlohmann::json::parse(text);
    return true;
  } catch (const nlohmann::json::parse_error& e) {
    // The parser reports the byte after the fault; step back onto it.
    const size_t at = e.byte > 0 ? e.byte - 1 : 0;
    std::string reason = e.what();
    if (const size_t p = reason.find("syntax error"); p != std::string::npos) reason = reason.substr(p);
    else if (const size_t q = reason.find("] "); q != std::string::npos) reason = reason.substr(q + 2);
    error = Resources::PlaceOf(text, at) + ": malformed JSON: " + reason;
  } catch (const nlohmann::json::exception& e) {
    // The parser's other refusals (a number beyond the double range) carry no place but quote the
    // token: its first appearance in the text is the place.
    std::string reason = e.what();
    if (const size_t p = reason.find("] "); p != std::string::npos) reason = reason.substr(p + 2);
    std::string place = "/";
    const size_t open = reason.find('\'');
    const size_t close = open == std::string::npos ? open : reason.find('\'', open + 1);
    if (close != std::string::npos && close > open + 1) {
      const size_t at = text.find(reason.substr(open + 1, close - open - 1));
      if (at != std::string::npos) place = Resources::PlaceOf(text, at);
    }
    error = place + ": malformed JSON: " + reason;
  } catch (const std::exception& e) {
    error = std::string("/: cannot be parsed: ") + e.what();
  }
  out = nullptr;
  return false;
}

std::optional<int64_t> JsonInteger(const nlohmann::json& value, int64_t lo, int64_t hi) {
  if (value.is_number_unsigned()) {
    const uint64_t u = value.get<uint64_t>();
    if (hi < 0 || u > uint64_t(hi) || (lo > 0 && u < uint64_t(lo))) return std::nullopt;
    return int64_t(u);
  }
  if (!value.is_number_integer()) return std::nullopt;
  const int64_t v = value.get<int64_t>();
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

std::string ByteSize(size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace engine
