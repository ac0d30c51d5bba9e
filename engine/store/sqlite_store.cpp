// The store's SQLite backing: one table, WAL journal, synchronous=FULL (OFF for a throwaway save), one
// committed write per set, bound parameters only (keys come from outside). Opening checks the file and
// moves a damaged one aside, so a bad save costs the player that save, never the game.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "engine/core/log.h"
#include "engine/store/store.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";
constexpr const char* kPut =
    "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value";
constexpr const char* kErase = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kLoad = "SELECT key, value FROM prefs";
// The files SQLite may keep next to the database; they travel with it when it is moved aside.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// Why an open attempt failed. `damaged` marks a file that is there but not a usable save.
struct OpenError {
  int code = SQLITE_OK;
  std::string message;
  bool damaged = false;
};

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

bool Readable(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char byte;
  const bool ok = ::read(fd, &byte, 1) >= 0;
  ::close(fd);
  return ok;
}

// A path as the path part of an SQLite URI: reserved characters percent-encoded.
std::string UriPath(const std::string& path) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

bool IsDamage(const OpenError& e) {
  if (e.damaged) return true;
  switch (e.code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return true;
    case SQLITE_IOERR:
      return e.code == SQLITE_IOERR_READ || e.code == SQLITE_IOERR_SHORT_READ;
    default:
      return false;
  }
}

// One line of SQLite's text (its integrity report runs over many lines, headed "*** in database main
// ***"): the first line that says something, with the whole text in the debug log.
std::string FirstLine(const std::string& path, const std::string& text) {
  if (text.find_first_of("\r\n") == std::string::npos) return text;
  std::istringstream in(text);
  std::string first;
  int more = 0;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    Log::Debug("Integrity report of {}: {}", path, line);
    if (line.rfind("***", 0) == 0) continue;
    if (first.empty()) first = line;
    else ++more;
  }
  if (first.empty()) return "no details";
  return more > 0 ? first + "; " + std::to_string(more) + " more lines in the debug log" : first;
}

std::string Describe(const std::string& path, const OpenError& e) {
  if ((e.code & 0xff) == SQLITE_NOTADB) return "not a database";
  if (e.damaged || (e.code & 0xff) == SQLITE_CORRUPT) return "damaged (" + FirstLine(path, e.message) + ")";
  return "unreadable (" + FirstLine(path, e.message) + ")";
}

}  // namespace

// One open connection with its prepared statements.
struct SqliteStore::Db {
  sqlite3* handle = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* erase = nullptr;
  bool writable = false;

  ~Db() {
    sqlite3_finalize(put);
    sqlite3_finalize(erase);
    sqlite3_close(handle);
  }

  OpenError Fail(int code, bool damaged = false) const {
    return {code, handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code), damaged};
  }

  // Runs a statement that takes no parameters; the first column of its first row goes to `firstText`.
  int Run(const char* sql, std::string* firstText = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW && firstText) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      *firstText = text ? text : "";
    }
    while (rc == SQLITE_ROW) rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  // Opens the connection and touches the file once, so a file that cannot be read fails here.
  int Connect(const std::string& path, bool readOnly, bool immutable) {
    sqlite3_close(handle);
    handle = nullptr;
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    std::string name = path;
    if (immutable) {
      flags |= SQLITE_OPEN_URI;
      name = "file:" + UriPath(path) + "?immutable=1";
    }
    int rc = sqlite3_open_v2(name.c_str(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) return rc;
    sqlite3_extended_result_codes(handle, 1);
    sqlite3_busy_timeout(handle, 1000);
    // Until the file has proved sound, closing must not checkpoint its WAL into it (or delete the
    // WAL): a damaged save is moved aside as it was found.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return Run("SELECT count(*) FROM sqlite_schema");
  }

  // Opens the file, checks it, and loads every entry into `entries`. On failure `entries` is left
  // untouched and the connection should be dropped.
  OpenError Open(const std::string& path, bool readOnly, StoreSync sync, Entries& entries) {
    int rc = Connect(path, readOnly, false);
    // Without write access to the folder SQLite cannot set up a WAL file's shared memory; a snapshot
    // opened as immutable needs none (it is closed again right after loading).
    if (readOnly && (rc == SQLITE_READONLY_DIRECTORY || rc == SQLITE_READONLY_CANTINIT || rc == SQLITE_CANTOPEN)) {
      rc = Connect(path, readOnly, true);
    }
    if (rc != SQLITE_OK) return Fail(rc);

    std::string verdict;
    rc = Run("PRAGMA quick_check", &verdict);
    if (rc != SQLITE_OK) return Fail(rc);
    if (verdict != "ok") return {SQLITE_CORRUPT, verdict, true};

    writable = !readOnly && sqlite3_db_readonly(handle, "main") == 0;
    if (writable) {
      std::string mode;
      rc = Run("PRAGMA journal_mode=WAL", &mode);
      if (rc != SQLITE_OK) return Fail(rc);
      if (mode != "wal") Log::Warning("Store: {} keeps the {} journal (WAL unavailable)", path, mode);
      rc = Run(sync == StoreSync::Durable ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF");
      if (rc != SQLITE_OK) return Fail(rc);
      rc = Run(kSchema);
      if (rc != SQLITE_OK) return Fail(rc);
      // A table of that name with other columns is some other program's file, not a save of ours.
      if (sqlite3_prepare_v2(handle, kPut, -1, &put, nullptr) != SQLITE_OK ||
          sqlite3_prepare_v2(handle, kErase, -1, &erase, nullptr) != SQLITE_OK)
        return Fail(sqlite3_errcode(handle), true);
    }
    const OpenError loaded = Load(entries);
    if (loaded.code == SQLITE_OK) sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return loaded;
  }

  OpenError Load(Entries& entries) {
    if (!writable) {
      // A file opened only for reading may never have had our table: it simply holds nothing yet.
      std::string tables;
      const int rc = Run("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", &tables);
      if (rc != SQLITE_OK) return Fail(rc);
      if (tables == "0") return {};
    }
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle, kLoad, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, true);
    Entries loaded;
    int skipped = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      std::string key(k ? k : "", size_t(sqlite3_column_bytes(stmt, 0)));
      StoreValue value;
      switch (sqlite3_column_type(stmt, 1)) {
        case SQLITE_INTEGER: {
          const sqlite3_int64 n = sqlite3_column_int64(stmt, 1);
          if (n < INT_MIN || n > INT_MAX) {
            ++skipped;
            continue;
          }
          value.type = StoreValue::Type::Int;
          value.intValue = int(n);
          break;
        }
        case SQLITE_TEXT: {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
          value.type = StoreValue::Type::String;
          value.stringValue.assign(text ? text : "", size_t(sqlite3_column_bytes(stmt, 1)));
          break;
        }
        default:
          ++skipped;
          continue;
      }
      loaded.insert_or_assign(std::move(key), std::move(value));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return Fail(rc);
    if (skipped > 0) Log::Warning("Store: skipped {} entries that are neither an integer nor a text", skipped);
    entries = std::move(loaded);
    return {};
  }

  // One committed write (autocommit: the statement is its own transaction).
  int Write(std::string_view key, const StoreValue& value) {
    sqlite3_stmt* stmt = value.type == StoreValue::Type::None ? erase : put;
    sqlite3_bind_text(stmt, 1, key.data(), int(key.size()), SQLITE_STATIC);
    if (value.type == StoreValue::Type::Int) sqlite3_bind_int64(stmt, 2, value.intValue);
    else if (value.type == StoreValue::Type::String)
      sqlite3_bind_text(stmt, 2, value.stringValue.data(), int(value.stringValue.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  bool QuickCheck() {
    std::string verdict;
    return Run("PRAGMA quick_check", &verdict) == SQLITE_OK && verdict == "ok";
  }
};

SqliteStore::SqliteStore(std::string path, StoreSync sync) : path_(std::move(path)), sync_(sync) { Open(); }

SqliteStore::~SqliteStore() = default;

void SqliteStore::Open() {
  auto db = std::make_unique<Db>();
  OpenError error = db->Open(path_, false, sync_, entries_);
  if (error.code == SQLITE_OK) {
    db_ = std::move(db);
    if (!db_->writable) {
      health_ = StoreHealth::MemoryOnly;
      Log::Error("Store: {} is read-only; progress this session is kept in memory only", path_);
    }
    return;
  }
  db.reset();

  const bool present = Exists(path_);
  if (present && (IsDamage(error) || !Readable(path_))) {
    // Keep the bad file for whoever wants to look at it, under the first free name.
    std::string aside;
    for (int n = 1; n < 10000 && aside.empty(); ++n) {
      std::string candidate = path_ + ".corrupt-" + std::to_string(n);
      bool free = !Exists(candidate);
      for (const char* suffix : kCompanions) free = free && !Exists(candidate + suffix);
      if (free) aside = std::move(candidate);
    }
    std::error_code ec;
    if (!aside.empty()) fs::rename(path_, aside, ec);
    if (aside.empty() || ec) {
      health_ = StoreHealth::MemoryOnly;
      Log::Error("Store: {} is {} and cannot be moved aside ({}); starting from defaults, kept in memory only", path_,
                 Describe(path_, error), ec ? ec.message() : "no free name");
      return;
    }
    for (const char* suffix : kCompanions) {
      const std::string companion = path_ + suffix;
      if (!Exists(companion)) continue;
      fs::rename(companion, aside + suffix, ec);
      // A journal left beside the new file would be replayed into it.
      if (ec) fs::remove(companion, ec);
    }
    Log::Warning("Store: {} is {}; moved it aside to {} and starting from defaults", path_, Describe(path_, error),
                 aside);
    movedAsideTo_ = aside;
    db = std::make_unique<Db>();
    error = db->Open(path_, false, sync_, entries_);
    if (error.code == SQLITE_OK && db->writable) {
      db_ = std::move(db);
      health_ = StoreHealth::RecoveredFromBadFile;
      return;
    }
    health_ = StoreHealth::MemoryOnly;
    Log::Error("Store: a new {} cannot be begun ({}); progress this session is kept in memory only", path_,
               FirstLine(path_, error.message));
    return;
  }

  // The file is sound or absent but cannot be opened for writing: read what is there, write nothing.
  health_ = StoreHealth::MemoryOnly;
  if (present) {
    auto reader = std::make_unique<Db>();
    if (reader->Open(path_, true, sync_, entries_).code != SQLITE_OK) entries_.clear();
  }
  Log::Error("Store: {} cannot be written ({}); progress this session is kept in memory only", path_,
             FirstLine(path_, error.message));
}

bool SqliteStore::Persist(std::string_view key, const StoreValue& value) {
  if (!db_ || !db_->writable) return false;
  const int rc = db_->Write(key, value);
  if (rc != SQLITE_OK) {
    bool known = false;
    for (const auto& k : unsaved_) known = known || k == key;
    if (!known) unsaved_.emplace_back(key);
    NoteWriteFailure(sqlite3_errmsg(db_->handle));
    return false;
  }
  if (writeFailing_) {
    writeFailing_ = false;
    Log::Info("Store: writes reach {} again", path_);
  }
  // Whatever failed to save before goes out now, with its current value.
  static const StoreValue kDeleted;
  for (size_t i = 0; i < unsaved_.size();) {
    const auto it = entries_.find(unsaved_[i]);
    if (unsaved_[i] != key && db_->Write(unsaved_[i], it == entries_.end() ? kDeleted : it->second) != SQLITE_OK) {
      ++i;
      continue;
    }
    unsaved_.erase(unsaved_.begin() + std::ptrdiff_t(i));
  }
  return true;
}

void SqliteStore::NoteWriteFailure(std::string_view what) {
  if (writeFailing_) return;
  writeFailing_ = true;
  Log::Error("Store: cannot write {} ({}); keeping values in memory until writes succeed again", path_,
             FirstLine(path_, std::string(what)));
}

bool SqliteStore::CheckIntegrity() { return db_ && db_->QuickCheck(); }

}  // namespace engine
