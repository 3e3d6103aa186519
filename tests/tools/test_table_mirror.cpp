// The headless player's mirror of the table follows the server's insertion rule and reports
// moves that cannot be.
#include <gtest/gtest.h>

#include "tools/headless/table_mirror.h"

namespace {

Frame F(const std::string& text) {
  Frame f;
  std::string fault;
  EXPECT_TRUE(ParseFrameText(text, f, fault)) << text;
  EXPECT_EQ(fault, "") << text;
  return f;
}

// Two containers; five cards a..e in container 0.
TableMirror Five() {
  TableMirror m;
  m.InitContainer(F("420|9|1|0|0|0|0|0|0|0|1"));
  m.InitContainer(F("420|9|1|0|0|0|0|0|0|0|1"));
  for (int id = 0; id < 5; ++id)
    EXPECT_EQ(m.InitCard(F("422|7|0|" + std::to_string(id) + "|1|1|" + std::string(1, 'a' + id) + ".png|classic|0")), "");
  return m;
}

std::string Order(const TableMirror& m, int container) {
  std::string s;
  for (int id : m.table().containers[container]) s += m.table().cards[id].name;
  return s;
}

TEST(TableMirror, MovesAsTheServerInserts) {
  struct Case {
    const char* why;
    std::string move;
    std::string source, destination, fault;
  };
  const Case cases[] = {
      {"into an empty container", "501|6|2|1|0|800|1|1", "abde", "c", ""},
      {"within one container, forward", "501|6|1|0|3|800|1|1", "acbde", "", ""},
      {"within one container, backward", "501|6|3|0|1|800|1|1", "adbce", "", ""},
      {"appended at the size", "501|6|0|0|5|800|1|1", "bcdea", "", ""},
      {"beyond the size: reported, and put first as the server does", "501|6|4|1|2|800|1|1", "abcd", "e",
       "to position 2 of a container of 0"},
      {"an unknown card", "501|6|9|1|0|800|1|1", "abcde", "", "unknown card 9"},
      {"a container that does not exist", "501|6|0|2|0|800|1|1", "abcde", "", "which does not exist"},
  };
  for (const Case& c : cases) {
    TableMirror m = Five();
    std::string fault = m.MoveCard(F(c.move));
    EXPECT_EQ(Order(m, 0), c.source) << c.why;
    EXPECT_EQ(Order(m, 1), c.destination) << c.why;
    if (c.fault.empty()) EXPECT_EQ(fault, "") << c.why;
    else EXPECT_NE(fault.find(c.fault), std::string::npos) << c.why << ": " << fault;
    EXPECT_EQ(m.CheckConservation(), "") << c.why;
  }
}

TEST(TableMirror, ReportsDoubleCardsAndDifferentTables) {
  TableMirror m = Five();
  EXPECT_NE(m.InitCard(F("422|7|1|3|1|1|d.png|classic|0")), "");
  EXPECT_NE(m.InitCard(F("422|7|0|7|1|1|face|classic|0")).find("no .png"), std::string::npos);
  TableMirror other = Five();
  EXPECT_EQ(m.Compare(other), "");
  other.MoveCard(F("501|6|0|1|0|300|0|1"));
  EXPECT_EQ(m.Compare(other), "container 0 differs");
}

}  // namespace
