// The store's in-memory side, shared by every backing: lookups, the write-through order, listeners.
#include "engine/store/store.h"

namespace engine {

int Store::GetInt(std::string_view key, int defaultValue) const {
  const auto it = entries_.find(key);
  if (it == entries_.end() || it->second.type != StoreValue::Type::Int) return defaultValue;
  return it->second.intValue;
}

std::string_view Store::GetString(std::string_view key, std::string_view defaultValue) const {
  const auto it = entries_.find(key);
  if (it == entries_.end() || it->second.type != StoreValue::Type::String) return defaultValue;
  return it->second.stringValue;
}

bool Store::HasKey(std::string_view key) const { return entries_.find(key) != entries_.end(); }

bool Store::SetInt(std::string_view key, int value) {
  auto it = entries_.find(key);
  if (it == entries_.end()) it = entries_.emplace(std::string(key), StoreValue{}).first;
  it->second.type = StoreValue::Type::Int;
  it->second.intValue = value;
  it->second.stringValue.clear();
  return Commit(key, it->second);
}

bool Store::SetString(std::string_view key, std::string_view value) {
  auto it = entries_.find(key);
  if (it == entries_.end()) it = entries_.emplace(std::string(key), StoreValue{}).first;
  it->second.type = StoreValue::Type::String;
  it->second.intValue = 0;
  it->second.stringValue.assign(value);
  return Commit(key, it->second);
}

bool Store::DeleteKey(std::string_view key) {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return true;
  // The key may be the map's own string: keep a copy alive past the erase.
  const std::string owned(key);
  entries_.erase(it);
  static const StoreValue kDeleted;
  return Commit(owned, kDeleted);
}

bool Store::Commit(std::string_view key, const StoreValue& value) {
  const bool written = Persist(key, value);
  // A listener may add or remove listeners; walk by index over the ones present now.
  const size_t n = listeners_.size();
  for (size_t i = 0; i < n && i < listeners_.size(); ++i) listeners_[i].second(key, value);
  return written;
}

int Store::AddWriteListener(WriteListener listener) {
  const int id = nextListenerId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void Store::RemoveWriteListener(int id) {
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
    if (it->first == id) {
      listeners_.erase(it);
      return;
    }
  }
}

}  // namespace engine
