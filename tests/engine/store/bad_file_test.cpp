// Bad save files and unwritable folders: each ends with a store that works from defaults, the bad file
// kept aside where there is one, and one log line.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "engine/core/log.h"
#include "engine/store/store.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// A save with enough in it to span several pages.
void WriteValidSave(const std::string& path) {
  SqliteStore store(path);
  for (int i = 0; i < 200; ++i) store.SetString("key" + std::to_string(i), std::string(100, char('a' + i % 26)));
  store.SetInt("ProgressLevel", 9);
}

int PageSize(const std::string& bytes) {
  const int size = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
  return size == 1 ? 65536 : size;
}

int StoreLogLines(const LogCapture& log) {
  int n = 0;
  for (const auto& line : log.lines) n += line.rfind("Store:", 0) == 0;
  return n;
}

struct BadFile {
  const char* name;
  // Puts the bad state into `folder` (which exists) for the store file `path`.
  std::function<void(const std::string& folder, const std::string& path)> make;
  bool movedAside;    // the file is expected at <file>.corrupt-1, byte for byte
  bool writable;      // the new store takes writes (else it works from memory)
  bool unprivileged;  // only a non-root process sees the permission problem
  int logLines;
};

const BadFile kBadFiles[] = {
    // SQLite takes an empty file for a new database: nothing to move, nothing to say.
    {"empty", [](auto&, auto& path) { WriteFile(path, ""); }, false, true, false, 0},
    {"truncated",
     [](auto&, auto& path) {
       WriteValidSave(path);
       fs::resize_file(path, fs::file_size(path) / 2);
     },
     true, true, false, 1},
    {"garbage",
     [](auto&, auto& path) {
       std::mt19937 rng(7);
       std::string bytes(8192, '\0');
       for (char& c : bytes) c = char(rng());
       WriteFile(path, bytes);
     },
     true, true, false, 1},
    {"flipped byte",
     [](auto&, auto& path) {
       WriteValidSave(path);
       std::string bytes = ReadFile(path);
       // The page-type byte of the table's root page (page 2): flipped, the tree cannot be read.
       bytes[size_t(PageSize(bytes))] = char(~bytes[size_t(PageSize(bytes))]);
       WriteFile(path, bytes);
     },
     true, true, false, 1},
    {"damaged leaf page",
     [](auto&, auto& path) {
       WriteValidSave(path);
       std::string bytes = ReadFile(path);
       // The fragmented-bytes count of a leaf page (page 3): the tree reads, the integrity check
       // reports it over several lines.
       const size_t at = size_t(2 * PageSize(bytes) + 7);
       bytes[at] = char(~bytes[at]);
       WriteFile(path, bytes);
     },
     true, true, false, 1},
    {"not a database", [](auto&, auto& path) { WriteFile(path, "{\"ProgressLevel\": 12, \"CoinAmount\": 900}\n"); },
     true, true, false, 1},
    {"unreadable",
     [](auto& folder, auto& path) {
       WriteValidSave(path);
       fs::permissions(path, fs::perms::none);
       fs::permissions(folder, fs::perms::all);  // the mover may rename in it
     },
     true, true, true, 1},
    {"read-only folder", [](auto& folder, auto&) { fs::permissions(folder, fs::perms(0555)); }, false, false, true, 1},
};

// Opens the store on the bad state and checks it; returns what went wrong, empty when nothing did.
std::string OpenAndCheck(const BadFile& c, const std::string& path) {
  std::string errors;
  auto expect = [&](bool ok, const std::string& what) {
    if (!ok) errors += what + "; ";
  };
  LogCapture log;
  {
    SqliteStore store(path);
    const StoreHealth health = c.movedAside ? StoreHealth::RecoveredFromBadFile
                               : c.writable ? StoreHealth::Ok
                                            : StoreHealth::MemoryOnly;
    expect(store.Health() == health, "health " + std::to_string(int(store.Health())));
    expect(store.GetInt("ProgressLevel", 1) == 1, "not started from defaults");
    if (c.movedAside) {
      expect(store.MovedAsideTo() == path + ".corrupt-1", "moved to '" + store.MovedAsideTo() + "'");
      struct stat st;
      expect(::stat((path + ".corrupt-1").c_str(), &st) == 0, "nothing at .corrupt-1");
    }
    expect(store.SetInt("CoinAmount", 30) == c.writable, "first set reported wrongly");
    expect(store.SetInt("CoinAmount", 31) == c.writable, "second set reported wrongly");
    expect(store.GetInt("CoinAmount") == 31, "value not kept in memory");
    expect(StoreLogLines(log) == c.logLines, "log said: " + log.All());
    // SQLite's reports run over several lines; the log takes one, the rest goes to the debug log.
    for (const auto& line : log.lines) expect(line.find('\n') == std::string::npos, "a line of many: " + line);
  }
  if (c.writable) {
    SqliteStore reopened(path);
    expect(reopened.Health() == StoreHealth::Ok && reopened.GetInt("CoinAmount") == 31,
           "the new file did not keep the value");
  }
  return errors;
}

TEST(SqliteStoreBadFiles, EachEndsWithAWorkingStoreFromDefaults) {
  for (const BadFile& c : kBadFiles) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string folder = dir / "save";
    const std::string path = folder + "/" + kStoreFileName;
    fs::create_directory(folder);
    if (c.unprivileged) fs::permissions(dir.Path(), fs::perms(0755));
    c.make(folder, path);
    const std::string original = ReadFile(path);

    const std::string errors =
        c.unprivileged ? testsupport::RunInChild([&] { return OpenAndCheck(c, path); }, true) : OpenAndCheck(c, path);
    EXPECT_EQ(errors, "");
    if (c.movedAside) {
      fs::permissions(path + ".corrupt-1", fs::perms::owner_read, fs::perm_options::add);
      EXPECT_TRUE(ReadFile(path + ".corrupt-1") == original) << "the bad file was not kept as it was";
    }
  }
}

// A damaged save with recent commits still in its WAL (as a crash leaves it): the WAL goes aside with
// the file, untouched, and a second bad save does not overwrite the first one's copy.
TEST(SqliteStoreBadFiles, MovingAsideTakesTheWalAlongAndKeepsEarlierCopies) {
  TempDir dir;
  const std::string live = dir / "live.db";
  const std::string path = dir / kStoreFileName;
  WriteValidSave(live);
  SqliteStore writer(live);
  ASSERT_TRUE(writer.SetInt("ProgressLevel", 10));
  std::string bytes = ReadFile(live);
  const std::string wal = ReadFile(live + "-wal");
  ASSERT_FALSE(wal.empty());
  bytes[size_t(PageSize(bytes))] = char(~bytes[size_t(PageSize(bytes))]);
  WriteFile(path, bytes);
  WriteFile(path + "-wal", wal);

  {
    SqliteStore store(path);
    EXPECT_EQ(store.Health(), StoreHealth::RecoveredFromBadFile);
  }
  EXPECT_TRUE(ReadFile(path + ".corrupt-1") == bytes);
  EXPECT_TRUE(ReadFile(path + ".corrupt-1-wal") == wal);

  WriteFile(path, std::string(8192, '?'));
  SqliteStore store(path);
  EXPECT_EQ(store.Health(), StoreHealth::RecoveredFromBadFile);
  EXPECT_EQ(store.MovedAsideTo(), path + ".corrupt-2");
  EXPECT_TRUE(ReadFile(path + ".corrupt-1") == bytes);
  EXPECT_EQ(ReadFile(path + ".corrupt-2"), std::string(8192, '?'));
  EXPECT_TRUE(store.SetInt("CoinAmount", 5));
  EXPECT_TRUE(store.CheckIntegrity());
}

TEST(SqliteStoreBadFiles, ASaveInAReadOnlyFolderIsReadButNotWritten) {
  TempDir dir;
  const std::string folder = dir / "save";
  const std::string path = folder + "/" + kStoreFileName;
  fs::create_directory(folder);
  {
    SqliteStore store(path);
    store.SetInt("ProgressLevel", 6);
    store.SetString("ShopCharacterData", "0|2|");
  }
  fs::permissions(dir.Path(), fs::perms(0755));
  fs::permissions(folder, fs::perms(0555));
  const std::string errors = testsupport::RunInChild(
      [&]() -> std::string {
        LogCapture log;
        SqliteStore store(path);
        if (store.Health() != StoreHealth::MemoryOnly) return "health " + std::to_string(int(store.Health()));
        if (store.GetInt("ProgressLevel") != 6 || store.GetString("ShopCharacterData") != "0|2|")
          return "the saved values were not read";
        if (store.SetInt("ProgressLevel", 7) || store.SetInt("ProgressLevel", 8)) return "a set claimed to save";
        if (store.GetInt("ProgressLevel") != 8) return "the value was not kept in memory";
        if (StoreLogLines(log) != 1) return "log said: " + log.All();
        return "";
      },
      true);
  EXPECT_EQ(errors, "");
  EXPECT_EQ(SqliteStore(path).GetInt("ProgressLevel"), 6);
}

// A disk that fills up mid-session (a file size limit stands in for it): the failing sets say so and
// log once, the game keeps its values, and they reach the file once writes succeed again.
TEST(SqliteStoreBadFiles, WritesThatFailAreLoggedOnceAndSavedLater) {
  TempDir dir;
  const std::string path = dir / kStoreFileName;
  const std::string errors = testsupport::RunInChild([&]() -> std::string {
    std::signal(SIGXFSZ, SIG_IGN);
    LogCapture log;
    SqliteStore store(path);
    store.SetInt("CoinAmount", 1);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit full = limit;
    limit.rlim_cur = fs::file_size(path + "-wal");
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::string big(20000, 'x');
    if (store.SetString("ShopCharacterData", big)) return "a set past the limit claimed to save";
    if (store.SetInt("CoinAmount", 2)) return "a second set past the limit claimed to save";
    if (store.GetString("ShopCharacterData") != big || store.GetInt("CoinAmount") != 2)
      return "values were not kept in memory";
    if (StoreLogLines(log) != 1) return "log said: " + log.All();
    ::setrlimit(RLIMIT_FSIZE, &full);
    if (!store.SetInt("ProgressLevel", 3)) return "the set after the disk freed up failed";
    return "";
  });
  ASSERT_EQ(errors, "");
  SqliteStore reopened(path);
  EXPECT_EQ(reopened.Health(), StoreHealth::Ok);
  EXPECT_EQ(reopened.GetInt("ProgressLevel"), 3);
  EXPECT_EQ(reopened.GetInt("CoinAmount"), 2);
  EXPECT_EQ(reopened.GetString("ShopCharacterData"), std::string(20000, 'x'));
}

}  // namespace
}  // namespace engine
