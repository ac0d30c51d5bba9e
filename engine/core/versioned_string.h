// A string field that counts its changes, for names and texts that something derived from them
// (a resolved mesh or sprite, a text's laid-out glyphs) keeps between frames: the keeper compares
// one number instead of the string, frame after frame. Reads and assigns like a std::string; any
// assignment (content, the inspector, code, another VersionedString) moves the version on, even to
// the same value. A string made with its owner's ChangeMark (engine/core/watched.h) moves that on
// too, so the owner's one mark covers it with the owner's other fields.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/watched.h"

namespace engine {

class VersionedString {
 public:
  VersionedString() = default;
  VersionedString(const char* s) : value_(s) {}             // NOLINT: reads as a string
  VersionedString(std::string s) : value_(std::move(s)) {}  // NOLINT
  explicit VersionedString(ChangeMark& mark) : mark_(&mark) {}
  // A copy is a string of its own (no owner's mark); assigning one is a change like any other.
  VersionedString(const VersionedString& other) : value_(other.value_), version_(other.version_) {}
  VersionedString& operator=(const VersionedString& other) { return *this = other.value_; }
  VersionedString& operator=(std::string s) {
    value_ = std::move(s);
    ++version_;
    if (mark_) mark_->Changed();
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
  ChangeMark* mark_ = nullptr;
};

}  // namespace engine
