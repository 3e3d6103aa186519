// The renderer's option registry and the engine's linked list.
#include <gtest/gtest.h>

#include <string>

#include "lib3d/render/linked_list.h"
#include "lib3d/render/renderer_options.h"

namespace {

TEST(OptionRegistry, DefaultsAndAbsentNames) {
  CRendererOptions options;
  options.SetDefaults();
  EXPECT_EQ(options.Count(), 32);
  struct Case {
    const char* name;
    int32_t value;
  } cases[] = {
      {"PC", 1}, {"B", 1},  {"H", 1},  {"I", 0}, {"J", 20}, {"K", 1}, {"L", 1}, {"Q", 1},
      {"M", 1},  {"N", 0},  {"O", 0},  {"P", 0}, {"R", 1},  {"T", 0}, {"S", 0}, {"U", 0},
      {"W", 0},  {"X", 0},  {"Y", 0},  {"Z", 0}, {"D", 256}, {"a", 0}, {"c", 0}, {"b", 0},
      {"E", 1},  {"G", 0},  {"F", 0},  {"d", 1}, {"e", 1},  {"V", 1}, {"A", 0},
      {"Pixel Shaders 2.0", 0},
      // Never created: absent names read as -666, case counts.
      {"T32", -666}, {"Stencil : Replace at End", -666}, {"x", -666}, {"pc", -666}, {"", -666},
  };
  for (const Case& c : cases) EXPECT_EQ(options.Get(c.name), c.value) << c.name;
}

TEST(OptionRegistry, DefaultsInTheirOrderAndRerunCreatesNoDuplicates) {
  CRendererOptions options;
  options.SetDefaults();
  *options.Ref("J") = 38;
  *options.Ref("Stencil : Replace at End") = 1;
  options.SetDefaults();
  EXPECT_EQ(options.Count(), 33);
  EXPECT_EQ(options.Get("J"), 20);
  EXPECT_EQ(options.Get("Stencil : Replace at End"), 1);
  EXPECT_STREQ(options.GetAt(0)->name, "PC");
  EXPECT_STREQ(options.GetAt(20)->name, "D");
  EXPECT_STREQ(options.GetAt(31)->name, "Pixel Shaders 2.0");
}

TEST(OptionRegistry, RefCreatesOnceAndKeepsTheAddress) {
  CRendererOptions options;
  int32_t* first = options.Ref("new option");
  EXPECT_EQ(*first, 0);
  *first = 7;
  EXPECT_EQ(options.Ref("new option"), first);
  EXPECT_EQ(options.Get("new option"), 7);
  EXPECT_EQ(options.Count(), 1);
}

TEST(OptionRegistry, SameChecksumNamesStayDistinct) {
  CRendererOptions options;
  ASSERT_EQ(OptionChecksum("ab"), OptionChecksum("ba"));
  *options.Ref("ab") = 1;
  *options.Ref("ba") = 2;
  EXPECT_EQ(options.Get("ab"), 1);
  EXPECT_EQ(options.Get("ba"), 2);
  EXPECT_EQ(OptionChecksum(""), 0u);
  EXPECT_EQ(OptionChecksum("\xff"), 255u);  // bytes count as unsigned
}

TEST(OptionRegistry, NamesOverSixtyThreeCharactersAreRefused) {
  CRendererOptions options;
  const std::string longest(63, 'n');
  const std::string tooLong(64, 'n');
  ASSERT_NE(options.FindOrAdd(longest.c_str()), nullptr);
  EXPECT_EQ(options.FindOrAdd(tooLong.c_str()), nullptr);
  *options.Ref(tooLong.c_str()) = 5;  // a scratch cell: nothing reads it back
  EXPECT_EQ(options.Get(tooLong.c_str()), -666);
  EXPECT_EQ(options.Count(), 1);
}

struct Keyed {
  uint32_t payload[16];
  uint32_t key;
};

std::string Keys(CLinkedList<Keyed>& list) {
  std::string out;
  for (auto* node = list.Head(); node; node = node->next) out += std::to_string(node->value.key) + " ";
  return out;
}

TEST(LinkedList, GetAtWalksFromTheCachedRecordAndRefusesOutsideIndexes) {
  CLinkedList<int> list;
  EXPECT_EQ(list.GetAt(0), nullptr);
  for (int i = 0; i < 8; ++i) list.Append(i * 10);
  EXPECT_EQ(*list.GetAt(5), 50);
  EXPECT_EQ(*list.GetAt(2), 20);  // three records back from the cached one
  EXPECT_EQ(*list.GetAt(7), 70);
  EXPECT_EQ(*list.GetAt(0), 0);
  EXPECT_EQ(list.GetAt(8), nullptr);
  EXPECT_EQ(list.GetAt(-1), nullptr);
  list.Append(80);  // appending forgets the cache
  EXPECT_EQ(*list.GetAt(8), 80);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.GetAt(0), nullptr);
}

TEST(LinkedList, FindOrInsertSearchesFromTheCursorAndInsertsAtTheEndReached) {
  CLinkedList<Keyed> list;
  // Key order 5, 3, 7, 3, 5: 3 is smaller than the cursor's 5, so a backward search makes it the
  // new head; 7 is searched forwards from 3 and becomes the tail; 3 and 5 are found again.
  Keyed* five = list.FindOrInsert(5);
  Keyed* three = list.FindOrInsert(3);
  list.FindOrInsert(7);
  EXPECT_EQ(list.FindOrInsert(3), three);
  EXPECT_EQ(list.FindOrInsert(5), five);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(Keys(list), "3 5 7 ");
  for (uint32_t word : five->payload) EXPECT_EQ(word, 0u);
  // From the cursor at 5, a key of 4 searches backwards past 3 and becomes the head.
  list.FindOrInsert(4);
  EXPECT_EQ(Keys(list), "4 3 5 7 ");
}

TEST(LinkedList, FirstAndNextMoveTheCursor) {
  CLinkedList<int> list;
  EXPECT_EQ(list.First(), nullptr);
  list.Append(1);
  list.Append(2);
  EXPECT_EQ(*list.First(), 1);
  EXPECT_EQ(*list.Next(), 2);
  EXPECT_EQ(list.Next(), nullptr);
}

}  // namespace
