// The names that the server hands over for a card's face picture: those that could leave the
// cards folder are refused, and the folder follows the set ("tarot" exactly takes the tarot
// folder, every other set the language folder).
#include <gtest/gtest.h>

#include "client/table/face_names.h"

namespace {

TEST(FaceNames, OnlyPlainFileAndFolderNamesAreAccepted) {
  struct Case {
    const char* name;
    bool accepted;
  } cases[] = {
      {"7s.png", true},    {"t21.png", true},    {"classic", true},  {"tarot", true},
      {"a.b.png", true},   {"../x.png", false},  {"a/b.png", false}, {"a\\b.png", false},
      {".x.png", false},   {"x..png", false},    {"", false},        {"a\tb.png", false},
      {"a\nb.png", false}, {"a\x7f.png", false}, {"..", false},      {".", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeDataName(c.name), c.accepted) << '"' << c.name << '"';
  EXPECT_FALSE(IsSafeDataName(nullptr));
}

TEST(FaceNames, TheFolderFollowsTheSetAndTheLanguage) {
  struct Case {
    const char* set;
    const char* folder;
  } cases[] = {
      {"classic", "data\\cards\\classic\\francais\\"},
      {"tarot", "data\\cards\\tarot\\default\\francais\\"},
      {"Tarot", "data\\cards\\Tarot\\francais\\"},  // the comparison is exact
  };
  for (const Case& c : cases) EXPECT_EQ(CardFaceFolder(c.set, "francais", "default"), c.folder) << c.set;
  EXPECT_EQ(CardFaceFolder("tarot", "anglais", "default"), "data\\cards\\tarot\\default\\anglais\\");
  EXPECT_EQ(CardFaceFolder("classic", "anglais", "default"), "data\\cards\\classic\\anglais\\");
}

}  // namespace
