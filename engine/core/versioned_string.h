// A string field that counts its changes, for names and texts that something derived from them
// (a resolved mesh or sprite, a text's laid-out glyphs) keeps between frames: the keeper compares
// one number instead of the string, frame after frame. Reads and assigns like a std::string; any
// assignment (content, the inspector or code) moves the version on, even to the same value.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

class VersionedString {
 public:
  VersionedString() = default;
  VersionedString(const char* s) : value_(s) {}             // NOLINT: reads as a string
  VersionedString(std::string s) : value_(std::move(s)) {}  // NOLINT
  VersionedString& operator=(std::string s) {
    value_ = std::move(s);
    ++version_;
    return *this;
  }
  VersionedString& operator=(const char* s) { return *this = std::string(s); }
  VersionedString& operator=(std::string_view s) { return *this = std::string(s); }

  operator const std::string&() const { return value_; }  // NOLINT
  const std::string& str() const { return value_; }
  const char* c_str() const { return value_.c_str(); }
  bool empty() const { return value_.empty(); }
  size_t size() const { return value_.size(); }
  // Starts at 1 and moves on with every assignment.
  uint32_t Version() const { return version_; }

  friend bool operator==(const VersionedString& a, const char* b) { return a.value_ == b; }
  friend bool operator==(const VersionedString& a, const std::string& b) { return a.value_ == b; }
  friend bool operator==(const VersionedString& a, std::string_view b) { return a.value_ == b; }
  friend std::string operator+(const VersionedString& a, std::string_view b) { return a.value_ + std::string(b); }
  friend std::string operator+(std::string_view a, const VersionedString& b) { return std::string(a) + b.value_; }
  friend std::ostream& operator<<(std::ostream& out, const VersionedString& s) { return out << s.value_; }

 private:
  std::string value_;
  uint32_t version_ = 1;
};

}  // namespace engine
