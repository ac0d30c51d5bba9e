// The persistent key-value store: integer and string values under string keys. Reads come from an
// in-memory copy loaded at open (no disk access, no allocation); every set is written through to the
// backing at once. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// One stored value. `None` only appears in write notifications, for a deleted key.
struct StoreValue {
  enum class Type { None, Int, String };
  Type type = Type::None;
  int intValue = 0;
  std::string stringValue;

  bool operator==(const StoreValue&) const = default;
};

// The interface the game uses. A key holds one value, an integer or a string; reading it as the other
// kind gives the default, and setting it as the other kind replaces it.
class Store {
 public:
  // Sorted by key, so a state dump reads the same on every run.
  using Entries = std::map<std::string, StoreValue, std::less<>>;
  // Called after every set or delete, with the key and the value now stored (Type::None: deleted),
  // whether or not the write reached the disk. A listener must not write to the store itself.
  using WriteListener = std::function<void(std::string_view key, const StoreValue& value)>;

  Store() = default;
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  virtual ~Store() = default;

  int GetInt(std::string_view key, int defaultValue = 0) const;
  // The view stays valid until this key is next set or deleted; copy it to keep it longer. An absent
  // key gives back the default as passed, so that must outlive the view too.
  std::string_view GetString(std::string_view key, std::string_view defaultValue = {}) const;
  bool HasKey(std::string_view key) const;

  // Each set or delete is one committed write. The value is kept in memory either way; the result
  // says whether it also reached the backing (a store that cannot write returns false).
  bool SetInt(std::string_view key, int value);
  bool SetString(std::string_view key, std::string_view value);
  // Deleting an absent key does nothing and returns true.
  bool DeleteKey(std::string_view key);

  // Every key with its value, for state dumps and the debug inspector.
  const Entries& All() const { return entries_; }

  // Listeners are called in the order they were added. The id removes the listener again.
  int AddWriteListener(WriteListener listener);
  void RemoveWriteListener(int id);

 protected:
  // Writes one entry through to the backing; value.type None erases the key. Returns whether the
  // write committed.
  virtual bool Persist(std::string_view key, const StoreValue& value) = 0;

  Entries entries_;

 private:
  bool Commit(std::string_view key, const StoreValue& value);

  std::vector<std::pair<int, WriteListener>> listeners_;
  int nextListenerId_ = 1;
};

// A store that lives in memory only: unit tests, and anything that should leave no file behind.
class MemoryStore final : public Store {
 protected:
  bool Persist(std::string_view, const StoreValue&) override { return true; }
};

// What opening the store file came to.
enum class StoreHealth {
  Ok,                    // the file was sound (or new) and takes writes
  RecoveredFromBadFile,  // the file was corrupt or unreadable, was moved aside, and a new one was begun
  MemoryOnly,            // the file cannot be written: values live in memory for this run only
};

// How a write waits for the disk.
enum class StoreSync {
  Durable,  // synchronous=FULL: a set that returned true survives a crash or power cut (the game's save)
  None,     // synchronous=OFF: writes are handed to the system and not waited for; a crash of the machine
            // may lose the last of them. For a save nobody keeps (the balancing simulator's runs).
};

// The name of the store file inside the save folder.
inline constexpr const char* kStoreFileName = "prefs.db";

// The store backed by a SQLite file (WAL journal, synchronous=FULL: a set that returned true survives
// a crash or power cut; StoreSync::None for a throwaway save). Opening never fails: a bad file is moved aside to
// `<file>.corrupt-<n>` (with its -wal and -shm) and play goes on from defaults; a file that cannot be written leaves
// the store working from memory. Either is logged in one line.
class SqliteStore final : public Store {
 public:
  explicit SqliteStore(std::string path, StoreSync sync = StoreSync::Durable);
  ~SqliteStore() override;

  StoreHealth Health() const { return health_; }
  const std::string& Path() const { return path_; }
  // Where a bad file was moved, when Health() is RecoveredFromBadFile.
  const std::string& MovedAsideTo() const { return movedAsideTo_; }
  // Runs SQLite's quick_check on the open file; false when it finds damage or there is no file.
  bool CheckIntegrity();

 protected:
  bool Persist(std::string_view key, const StoreValue& value) override;

 private:
  struct Db;

  void Open();
  void NoteWriteFailure(std::string_view what);

  std::string path_;
  StoreSync sync_;
  std::unique_ptr<Db> db_;
  StoreHealth health_ = StoreHealth::Ok;
  std::string movedAsideTo_;
  bool writeFailing_ = false;
  // Keys whose last write failed; written again after the next write that succeeds.
  std::vector<std::string> unsaved_;
};

}  // namespace engine
