#include "common/user_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/sys/temp_folder.h"

namespace {
// Runs the test inside a fresh working folder, as both programs run inside the game folder.
class InTempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(getcwd(previous_, sizeof previous_));
    ASSERT_EQ(chdir(temp_.Path().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(previous_), 0); }
  TempFolder temp_;
  char previous_[4096];
};
}  // namespace

TEST_F(InTempFolder, MakeDirectoriesCreatesEachPrefix) {
  struct Case { const char* path; int result; std::vector<const char*> made, notMade; };
  const Case cases[] = {
      {".\\a\\b/c\\", 1, {"a", "a/b", "a/b/c"}, {}},
      {".\\a\\b/c\\", 1, {"a/b/c"}, {}},                       // exists already: silent
      {"top/user", 1, {}, {"top", "top/user"}},                 // first and last are no folder
      {"./x/tail", 1, {"x"}, {"x/tail"}},
      {"./p//q/", 1, {"p", "p/q"}, {}},
      {"single", 0, {}, {"single"}},
      {"", 0, {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeDirectories(c.path), c.result) << c.path;
    for (const char* folder : c.made) EXPECT_TRUE(IsFolder(folder)) << c.path << ": " << folder;
    for (const char* folder : c.notMade) EXPECT_FALSE(Exists(folder)) << c.path << ": " << folder;
  }
  EXPECT_EQ(MakeDirectories(nullptr), 0);
}

TEST_F(InTempFolder, MakeDirectoriesCutsLongPaths) {
  // "./" then 100 components "d123456789/": separators at 11k + 1; those within the
  // first 1,023 characters (k up to 92) end folders that are made.
  std::string path = "./";
  for (int k = 0; k < 100; ++k) path += "d123456789/";
  EXPECT_EQ(MakeDirectories(path.c_str()), 1);
  EXPECT_TRUE(IsFolder(path.substr(0, 2 + 92 * 11 - 1)));
  EXPECT_FALSE(Exists(path.substr(0, 2 + 93 * 11 - 1)));
}

TEST_F(InTempFolder, ReadGamePath) {
  struct Case { const char* ini; const char* expected; int result; const char* made; };
  const Case cases[] = {
      {nullptr, ".\\", 1, nullptr},
      {"[Game]\r\nLang=fr\r\n", ".\\", 1, nullptr},
      {"[Path]\r\nGamePath=.\\user\\\r\n", ".\\user\\", 1, "user"},
      {"[path]\ngamepath=./u2/cards/\n", "./u2/cards/", 1, "u2/cards"},
      {"[Path]\nGamePath=plain\n", "plain", 0, nullptr},
  };
  for (const Case& c : cases) {
    unlink("game.ini");
    if (c.ini) WriteFileText("game.ini", c.ini);
    EXPECT_EQ(ReadGamePath(), c.result) << c.expected;
    EXPECT_STREQ(GamePath, c.expected);
    if (c.made) {
      EXPECT_TRUE(IsFolder(c.made)) << c.made;
    }
  }

  // A folder longer than the buffer would be cut into another folder's name: it reads as the
  // default, as does a line of 10 MB; one that fits exactly is kept.
  for (const size_t length : {size_t{1024}, size_t{2000}, size_t{10} << 20}) {
    const std::string longPath = "./" + std::string(length - 3, 'L') + "/";
    WriteFileText("game.ini", "[Path]\nGamePath=" + longPath + "\n[Game]\nLang=en\n");
    EXPECT_EQ(ReadGamePath(), 1) << length;
    EXPECT_STREQ(GamePath, ".\\") << length;
  }
  const std::string fitting = "./" + std::string(1020, 'L') + "/";
  WriteFileText("game.ini", "[Path]\nGamePath=" + fitting + "\n");
  EXPECT_EQ(ReadGamePath(), 1);
  EXPECT_EQ(std::string(GamePath), fitting);
}
