#include "platform/sys/files.h"
#include "platform/sys/profile.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/sys/temp_folder.h"

TEST(Files, BackslashesBecomeSlashes) {
  TempFolder temp;
  EXPECT_EQ(SysMakeFolder((temp.Path() + "\\data").c_str()), 0);
  EXPECT_EQ(SysMakeFolder((temp.Path() + "/data").c_str()), 0);  // exists already
  EXPECT_TRUE(IsFolder(temp / "data"));
  FILE* f = SysOpenFile((temp.Path() + "\\data\\a.txt").c_str(), "wt");
  ASSERT_NE(f, nullptr);
  std::fputs("x", f);
  std::fclose(f);
  EXPECT_EQ(ReadFileText(temp / "data/a.txt"), "x");
  EXPECT_EQ(SysMakeFolder((temp.Path() + "\\data\\a.txt").c_str()), -1);  // a file, not a folder
  EXPECT_EQ(SysMakeFolder((temp.Path() + "\\missing\\sub").c_str()), -1);
  EXPECT_EQ(SysOpenFile((temp.Path() + "\\missing.txt").c_str(), "rb"), nullptr);
  EXPECT_EQ(SysOpenFile(nullptr, "rb"), nullptr);
}

TEST(Profile, ReadsStringsWithDefaults) {
  struct Case { const char* file; const char* section; const char* key; const char* expected; const char* why; };
  const Case cases[] = {
      {"[Game]\nLang=fr\n", "Game", "Lang", "fr", "plain"},
      {"[game]\n  lang = en \n", "GAME", "LANG", "en", "names ignore case, blanks are trimmed"},
      {"[Game]\r\nLang=en\r\n", "Game", "Lang", "en", "CR LF line ends"},
      {"[ Game ]\nLang=en", "Game", "Lang", "en", "blanks in the brackets; no final line end"},
      {"[Other]\nLang=xx\n[Game]\nWidth=1\n", "Game", "Lang", "dflt", "the key in another section"},
      {"[Game]\nLang=a\n[Game]\nLang=b\n", "Game", "Lang", "a", "the first section counts"},
      {"[Game]\n;Lang=xx\nLang=y\n", "Game", "Lang", "y", "comment lines are skipped"},
      {"[Game]\nKey=a=b ;c\n", "Game", "Key", "a=b ;c", "the value is all after the first '='"},
      {"[Game]\nLang=\n", "Game", "Lang", "", "an empty value is a value"},
      {"Lang=zz\n[Game]\n", "Game", "Lang", "dflt", "keys before any section belong to none"},
      {"", "Game", "Lang", "dflt", "empty file"},
      {"[Game]\nLang\nLang=ok\n", "Game", "Lang", "ok", "a line without '=' is no key"},
  };
  TempFolder temp;
  const std::string file = temp / "game.ini";
  for (const Case& c : cases) {
    WriteFileText(file, c.file);
    char out[64] = "garbage";
    int n = GetPrivateProfileString(c.section, c.key, "dflt", out, sizeof out, file.c_str());
    EXPECT_STREQ(out, c.expected) << c.why;
    EXPECT_EQ(n, static_cast<int>(std::string(c.expected).size())) << c.why;
  }
}

TEST(Profile, MissingFileAndTruncation) {
  TempFolder temp;
  char out[8];
  const std::string missing = temp / "none.ini";
  EXPECT_EQ(GetPrivateProfileString("Path", "GamePath", ".\\", out, sizeof out, missing.c_str()), 2);
  EXPECT_STREQ(out, ".\\");
  EXPECT_EQ(GetPrivateProfileString("Path", "GamePath", nullptr, out, sizeof out, missing.c_str()), 0);
  EXPECT_STREQ(out, "");

  const std::string file = temp / "t.ini";
  WriteFileText(file, "[S]\nK=abcdefghijkl\n");
  EXPECT_EQ(GetPrivateProfileString("S", "K", "", out, 4, file.c_str()), 3);
  EXPECT_STREQ(out, "abc");
  EXPECT_EQ(GetPrivateProfileString("S", "K", "", out, 1, file.c_str()), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(GetPrivateProfileString("S", "none", "0123456789", out, sizeof out, file.c_str()), 7);
  EXPECT_STREQ(out, "0123456");  // the default is cut too
  out[0] = 'x';
  EXPECT_EQ(GetPrivateProfileString("S", "K", "", out, 0, file.c_str()), 0);
  EXPECT_EQ(out[0], 'x');  // no room: nothing written

  // A path written with '\'.
  const std::string windowsPath = temp.Path() + "\\t.ini";
  EXPECT_EQ(GetPrivateProfileString("s", "k", "", out, sizeof out, windowsPath.c_str()), 7);
}

TEST(Profile, ReadsInts) {
  struct Case { const char* line; int expected; };
  const Case cases[] = {
      {"Width=1024", 1024}, {"Width=-5", -5},    {"Width= 12px", 12},
      {"Width=abc", 0},     {"Width=", 77},      {"Other=3", 77},
      {"Width=99999999999", INT_MAX},            {"Width=-99999999999", INT_MIN},
  };
  TempFolder temp;
  const std::string file = temp / "config.ini";
  for (const Case& c : cases) {
    WriteFileText(file, std::string("[Game]\n") + c.line + "\n");
    EXPECT_EQ(GetPrivateProfileInt("Game", "Width", 77, file.c_str()), c.expected) << c.line;
  }
  EXPECT_EQ(GetPrivateProfileInt("Game", "Width", 800, (temp / "missing.ini").c_str()), 800);
}

TEST(Profile, WritesKeysKeepingEverythingElse) {
  struct Case { const char* before; const char* section; const char* key; const char* value; const char* after; const char* why; };
  const Case cases[] = {
      {"[Game]\nWidth=800\nHeight=600\n", "Game", "Width", "1024",
       "[Game]\nWidth=1024\nHeight=600\n", "a value is replaced in place"},
      {"[game]\r\n; note\r\n  WIDTH = 800 \r\n", "Game", "Width", "1",
       "[game]\r\n; note\r\n  WIDTH = 1 \r\n", "names ignore case; CR LF and comments kept"},
      {"[Game]\nWidth=\n", "Game", "Width", "5", "[Game]\nWidth=5\n", "an empty value is filled"},
      {"[Game]\nA=1\n\n[Next]\nB=2\n", "Game", "C", "3",
       "[Game]\nA=1\nC=3\n\n[Next]\nB=2\n", "a new key goes after the section's last key"},
      {"[Game]\r\nA=1", "Game", "C", "3", "[Game]\r\nA=1\r\nC=3\r\n", "a section at the end without line end"},
      {"[Game]", "Game", "C", "3", "[Game]\nC=3\n", "a section header alone"},
      {"[Game]\nA=1", "Path", "GamePath", ".\\u\\", "[Game]\nA=1\n[Path]\nGamePath=.\\u\\\n",
       "a new section goes at the end"},
  };
  TempFolder temp;
  const std::string file = temp / "config.ini";
  for (const Case& c : cases) {
    WriteFileText(file, c.before);
    EXPECT_EQ(WritePrivateProfileString(c.section, c.key, c.value, file.c_str()), 1) << c.why;
    EXPECT_EQ(ReadFileText(file), c.after) << c.why;
  }
}

TEST(Profile, WriteCreatesTheFileAndReadsBack) {
  TempFolder temp;
  const std::string file = temp.Path() + "\\new.ini";
  EXPECT_EQ(WritePrivateProfileString("Game", "SpeedCard", "200", file.c_str()), 1);
  EXPECT_EQ(WritePrivateProfileString("Game", "ShowBestMove", "0", file.c_str()), 1);
  EXPECT_EQ(WritePrivateProfileString("Game", "SpeedCard", "800", file.c_str()), 1);
  EXPECT_EQ(ReadFileText(temp / "new.ini"), "[Game]\nSpeedCard=800\nShowBestMove=0\n");
  EXPECT_EQ(GetPrivateProfileInt("game", "speedcard", 0, file.c_str()), 800);

  EXPECT_EQ(WritePrivateProfileString("Game", "K", "v", (temp / "no/such/folder.ini").c_str()), 0);
  EXPECT_EQ(WritePrivateProfileString("Game", "K", nullptr, file.c_str()), 0);
  EXPECT_EQ(ReadFileText(temp / "new.ini"), "[Game]\nSpeedCard=800\nShowBestMove=0\n");
}

// Lines of any length and any bytes: a value longer than what the reader can hold whole reads as
// the default; what a line cut short would have given is never read.
TEST(Profile, OverlongValuesReadAsTheirDefault) {
  const std::string tenMegabytes(size_t{10} << 20, '9');
  const std::string binary = std::string("\x01\xff\xfe\0\x80=[x]", 9) + std::string(5000, '\xe9');
  struct Case { std::string file; int wholeInt; std::string wholeText; const char* why; };
  const Case cases[] = {
      {"[Game]\nWidth=" + tenMegabytes + "\n", 77, "dflt", "a number of 10 MB"},
      {"[Game]\nWidth=1024" + tenMegabytes + "\n", 77, "dflt", "digits after a good number"},
      {"[Game]\nWidth=" + binary + "\n", 77, "dflt", "long bytes of every kind"},
      {"[Game]\nWidth=4294967296\n", 77, "4294967296", "a number beyond int that fits the buffer"},
      {"[Game]\nWidth=-99999999999\n", 77, "-99999999999", "below int"},
      {"[Game]\n" + tenMegabytes + "\nWidth=640\n", 640, "640", "a junk line of 10 MB before the key"},
      {"[Game]\n" + binary + "\r\nWidth=640\r\n", 640, "640", "a junk line of bytes before the key"},
      {"[" + tenMegabytes + "]\nWidth=1\n[Game]\nWidth=640\n", 640, "640", "a section name of 10 MB"},
      {"[Game]\nWidth=640\n" + tenMegabytes + "=1\n", 640, "640", "a key of 10 MB after it"},
      {"[Game]\nWidth=1024px\n", 1024, "1024px", "a unit after the number still reads"},
      {"[Game]\nWidth=20000\n", 77, "20000", "outside the range asked for"},
      {"[Game]\nWidth=0\n", 0, "0", "the range's lowest"},
      {"[Game]\nWidth=" + std::string(63, 'a') + "\n", 77, std::string(63, 'a'), "a text that just fits"},
      {"[Game]\nWidth=" + std::string(64, 'a') + "\n", 77, "dflt", "one character more than fits"},
  };
  TempFolder temp;
  const std::string file = temp / "config.ini";
  for (const Case& c : cases) {
    WriteFileText(file, c.file);
    EXPECT_EQ(GetPrivateProfileIntWithin("Game", "Width", 77, 0, 16384, file.c_str()), c.wholeInt) << c.why;
    char out[64];
    const int n = GetPrivateProfileWholeString("Game", "Width", "dflt", out, sizeof out, file.c_str());
    EXPECT_EQ(std::string(out, static_cast<size_t>(n)), c.wholeText) << c.why;
  }
  WriteFileText(file, "[Game]\nWidth=" + tenMegabytes + "\n");
  EXPECT_EQ(GetPrivateProfileIntWithin("Game", "Width", 77, INT_MIN, INT_MAX, file.c_str()), 77);
  EXPECT_EQ(GetPrivateProfileIntWithin("Game", "Height", 5, INT_MIN, INT_MAX, (temp / "none.ini").c_str()), 5);
  char out[8] = "x";
  EXPECT_EQ(GetPrivateProfileWholeString("Game", "Width", "dflt", out, 0, file.c_str()), 0);
  EXPECT_EQ(out[0], 'x');
}
