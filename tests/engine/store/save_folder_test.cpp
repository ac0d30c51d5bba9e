// Where saves go: the explicit folder, else the platform's answer, else the XDG convention.
#include "engine/store/save_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // The old value is copied into old_ before setenv runs, because the pointer getenv returns need
  // not stay valid across a change to the environment. A null value unsets the variable.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    // An empty old_ means the variable did not exist before, so it is removed again rather than
    // left behind as an empty string.
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; the tests pass string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

std::string hookAnswer;
std::string hookGame;
std::string Hook(std::string_view game) {
  hookGame = std::string(game);
  return hookAnswer;
}

TEST(SaveFolder, ExplicitThenPlatformThenXdgThenHome) {
  TempDir dir;
  ScopedEnv xdg("XDG_DATA_HOME", (dir / "xdg").c_str());
  ScopedEnv home("HOME", (dir / "home").c_str());

  EXPECT_EQ(ResolveSaveFolder(dir / "given/deeper", "BrioBrawl"), dir / "given/deeper");
  EXPECT_TRUE(fs::is_directory(dir / "given/deeper"));

  SetUserDataFolderHook(&Hook);
  hookAnswer = dir / "pref/BrioBrawl/";
  // The explicit folder wins even while a hook is set and has an answer.
  EXPECT_EQ(ResolveSaveFolder(dir / "given", "BrioBrawl"), dir / "given");
  EXPECT_EQ(ResolveSaveFolder("", "BrioBrawl"), hookAnswer);
  EXPECT_EQ(hookGame, "BrioBrawl");
  EXPECT_TRUE(fs::is_directory(hookAnswer));
  hookAnswer.clear();  // a platform without such a folder
  EXPECT_EQ(ResolveSaveFolder("", "BrioBrawl"), dir / "xdg/BrioBrawl");
  SetUserDataFolderHook(nullptr);
  EXPECT_EQ(ResolveSaveFolder("", "BrioBrawl"), dir / "xdg/BrioBrawl");
  EXPECT_TRUE(fs::is_directory(dir / "xdg/BrioBrawl"));

  // This second guard on the same variable is destroyed first and puts dir/xdg back; the outer one
  // then restores the original. A relative path is ignored in favour of HOME.
  ScopedEnv relative("XDG_DATA_HOME", "not/absolute");
  EXPECT_EQ(ResolveSaveFolder("", "BrioBrawl"), dir / "home/.local/share/BrioBrawl");
  EXPECT_TRUE(fs::is_directory(dir / "home/.local/share/BrioBrawl"));
}

TEST(SaveFolder, AFolderThatCannotBeMadeIsLoggedAndStillReturned) {
  TempDir dir;
  // A regular file cannot have children, so creating "file/save" fails whatever the user's
  // permissions are.
  testsupport::WriteFile(dir / "file", "x");
  LogCapture log;
  EXPECT_EQ(ResolveSaveFolder(dir / "file/save", "BrioBrawl"), dir / "file/save");
  EXPECT_TRUE(log.Contains("cannot be created")) << log.All();
}

}  // namespace
}  // namespace engine
