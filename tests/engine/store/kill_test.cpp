// The store under SIGKILL: a child writes increasing values and reports each one once its set has
// returned; it is killed at random moments, and every reopen must find a sound file holding at least
// every reported value.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "engine/store/store.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

struct Report {
  int key;  // -1: opened, 0: "counter", 1: "text"
  int value;
};

// The text stored with value n: long enough to span pages, and checkable.
std::string TextFor(int n) { return std::to_string(n) + ":" + std::string(3000, char('a' + n % 26)); }

int NumberIn(std::string_view text) { return std::atoi(std::string(text.substr(0, text.find(':'))).c_str()); }

[[noreturn]] void WriteUntilKilled(const std::string& path, int out) {
  SqliteStore store(path);
  if (store.Health() != StoreHealth::Ok) ::_exit(3);
  Report opened{-1, 0};
  if (::write(out, &opened, sizeof opened) != sizeof opened) ::_exit(5);
  for (int n = store.GetInt("counter") + 1;; ++n) {
    if (!store.SetInt("counter", n)) ::_exit(4);
    Report r{0, n};
    if (::write(out, &r, sizeof r) != sizeof r) ::_exit(5);
    if (!store.SetString("text", TextFor(n))) ::_exit(4);
    r = {1, n};
    if (::write(out, &r, sizeof r) != sizeof r) ::_exit(5);
  }
}

TEST(SqliteStoreReliability, NoCommittedValueIsLostToSigkill) {
  testsupport::TempDir dir;
  const std::string path = dir / kStoreFileName;
  std::mt19937 rng(20240611);
  int counter = 0;  // what the file held at the last reopen
  int text = 0;
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      WriteUntilKilled(path, fds[1]);
    }
    ::close(fds[1]);
    int reportedCounter = counter;
    int reportedText = text;
    Report r;
    // One round in five dies anywhere in its first milliseconds, mostly while opening (and recovering
    // the WAL the last kill left); the others some time into their writes.
    bool opened = true;
    if (round % 5 == 0) {
      ::usleep(std::uniform_int_distribution<unsigned>(0, 2000)(rng));
    } else {
      opened = ::read(fds[0], &r, sizeof r) == ssize_t(sizeof r) && r.key == -1;
      // Let at least one write commit before the kill, however slow the disk is under load, so the
      // rounds are sure to get somewhere; then kill at a random point of the writes after it.
      if (opened && ::read(fds[0], &r, sizeof r) == ssize_t(sizeof r) && r.key >= 0)
        (r.key == 0 ? reportedCounter : reportedText) = r.value;
      if (opened) ::usleep(std::uniform_int_distribution<unsigned>(0, 5000)(rng));
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(opened) << "the writer could not open the store";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped by itself: " << status;
    while (::read(fds[0], &r, sizeof r) == sizeof r) {
      if (r.key >= 0) (r.key == 0 ? reportedCounter : reportedText) = r.value;
    }
    ::close(fds[0]);

    SqliteStore store(path);
    ASSERT_EQ(store.Health(), StoreHealth::Ok);
    ASSERT_TRUE(store.CheckIntegrity());
    // Each value reported is on disk; at most the one being reported when the kill came is newer.
    const int storedCounter = store.GetInt("counter");
    EXPECT_GE(storedCounter, reportedCounter);
    EXPECT_LE(storedCounter, reportedCounter + 1);
    if (store.HasKey("text")) {
      const std::string_view storedText = store.GetString("text");
      EXPECT_EQ(storedText, TextFor(NumberIn(storedText)));
      // The text for n is written after the counter reached n.
      EXPECT_GE(NumberIn(storedText), reportedText);
      EXPECT_LE(NumberIn(storedText), storedCounter);
      text = NumberIn(storedText);
    }
    counter = storedCounter;
  }
  // Guards the test itself: the rounds did get to write (four in five wait for a first commit).
  EXPECT_GE(counter, 80);
}

}  // namespace
}  // namespace engine
