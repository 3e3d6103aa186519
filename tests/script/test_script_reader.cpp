// The script reader's operations over plain texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/script/reader.h"

namespace {
std::vector<std::string> Lines(const std::string& text) {
  ScriptStream stream(text.c_str(), static_cast<uint32_t>(text.size()));
  std::vector<std::string> lines;
  char line[8];
  while (!stream.AtEnd()) {
    line[0] = 0;
    stream.ReadLine(line, sizeof line);
    lines.push_back(line);
  }
  return lines;
}

TEST(ScriptReader, LineEndsOfEveryKind) {
  std::vector<std::string> expected = {"ab", "", "cd", "e"};
  EXPECT_EQ(Lines("ab\r\n\r\ncd\r\ne"), expected);
  EXPECT_EQ(Lines("ab\n\ncd\ne"), expected);
  EXPECT_EQ(Lines("ab\r\rcd\re\r\n"), expected);
  // A long line is cut, and its rest is not the next line.
  EXPECT_EQ(Lines("0123456789\nxy"), (std::vector<std::string>{"0123456", "xy"}));
}

TEST(ScriptReader, StatementsSpanLinesInsideParentheses) {
  std::string text = "f(a;\r\nb);\r\nx=1;";
  ScriptStream stream(text.c_str(), static_cast<uint32_t>(text.size()));
  char out[256];
  stream.ReadStatement(';', out, sizeof out);
  EXPECT_STREQ(out, "f(a;\r\nb);");
  stream.ReadStatement(';', out, sizeof out);
  EXPECT_STREQ(out, "");
  stream.ReadStatement(';', out, sizeof out);
  EXPECT_STREQ(out, "");
  stream.ReadStatement(';', out, sizeof out);
  EXPECT_STREQ(out, "x=1;");
  EXPECT_TRUE(stream.AtEnd());
  stream.ReadStatement(';', out, sizeof out);
  EXPECT_STREQ(out, ";");
  EXPECT_EQ(stream.line, 2);
}

TEST(ScriptReader, StatementsNeverOverrunTheirBuffer) {
  std::string text(1000, '(');
  ScriptStream stream(text.c_str(), static_cast<uint32_t>(text.size()));
  char out[16];
  stream.ReadStatement(';', out, sizeof out);
  EXPECT_EQ(std::string(out), std::string(15, '('));
  EXPECT_TRUE(stream.AtEnd());
}

TEST(ScriptReader, TokensAndItems) {
  std::string text = "  programInit\t{\r\n{1, 2,3}";
  ScriptStream stream(text.c_str(), static_cast<uint32_t>(text.size()));
  char out[64];
  stream.ReadToken(out, sizeof out);
  EXPECT_STREQ(out, "programInit");
  stream.ReadToken(out, sizeof out);
  EXPECT_STREQ(out, "{");
  stream.SkipTo('{');
  stream.GetChar();
  EXPECT_TRUE(stream.ReadItem(',', '}', out, sizeof out));
  EXPECT_STREQ(out, "1");
  EXPECT_TRUE(stream.ReadItem(',', '}', out, sizeof out));
  EXPECT_STREQ(out, " 2");
  EXPECT_FALSE(stream.ReadItem(',', '}', out, sizeof out));
  EXPECT_STREQ(out, "3");
  EXPECT_FALSE(stream.ReadItem(',', '}', out, sizeof out));
}

TEST(ScriptReader, TextHelpers) {
  EXPECT_TRUE(TextStartsWithWord("  if(x)", "if"));
  EXPECT_FALSE(TextStartsWithWord("diff=1;", "if"));
  EXPECT_FALSE(TextStartsWithWord("ifx=1;", "if"));
  EXPECT_EQ(TextFindWord("a \"else\" else", "else"), 9);
  EXPECT_EQ(TextCutComment("x=\"#\"; # note"), "x=\"#\"; ");
  EXPECT_EQ(TextSplitTopLevel("f(a,b),\"c,d\",[1,2]", ','),
            (std::vector<std::string>{"f(a,b)", "\"c,d\"", "[1,2]"}));
  std::string inside;
  EXPECT_TRUE(TextGroupInside("f(g(1),\")\")", '(', ')', &inside));
  EXPECT_EQ(inside, "g(1),\")\"");
  EXPECT_FALSE(TextGroupInside("f(never", '(', ')', &inside));
  EXPECT_EQ(TextRemoveBlanksOutsideQuotes(" a b \" c \" "), "ab\" c \"");
}
}  // namespace
