#include "common/text_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(TextScan, PrefixAndContains) {
  struct Case { const char* text; const char* part; int startsWith; int contains; };
  const Case cases[] = {
      {"abc", "", 1, 1},      // empty prefix always matches
      {"", "", 1, 0},         // an empty text contains nothing, not even ""
      {"a", "", 1, 1},
      {"ab", "abc", 0, 0},    // prefix longer than the text
      {"xabc", "abc", 0, 1},
      {"abcabc", "ca", 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextStartsWith(c.text, c.part), c.startsWith) << c.text << "/" << c.part;
    EXPECT_EQ(TextContains(c.text, c.part), c.contains) << c.text << "/" << c.part;
  }
}

TEST(TextScan, FindChar) {
  EXPECT_EQ(TextFindChar("abc", 'a'), 0);
  EXPECT_EQ(TextFindChar("abc", 'c'), 2);
  EXPECT_EQ(TextFindChar("abc", 'z'), -1);
  EXPECT_EQ(TextFindChar("", 'a'), -1);
  EXPECT_EQ(TextFindChar("abc", '\0'), -1);  // the terminator is never found
}

std::vector<std::string> Fields(const char* text, char delimiter) {
  std::vector<std::string> out;
  int position = 0;
  while (char* field = TextNextField(text, &position, delimiter)) out.push_back(field);
  EXPECT_EQ(TextNextField(text, &position, delimiter), nullptr);
  EXPECT_EQ(position, static_cast<int>(std::string(text).size()));  // stays at the end
  return out;
}

TEST(TextScan, NextField) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Fields("a,b,c", ','), (V{"a", "b", "c"}));
  EXPECT_EQ(Fields("a,,c", ','), (V{"a", "", "c"}));   // empty middle field
  EXPECT_EQ(Fields("a,b,", ','), (V{"a", "b"}));       // no trailing empty field
  EXPECT_EQ(Fields(",a", ','), (V{"", "a"}));          // empty first field
  EXPECT_EQ(Fields("", ','), V{});
  std::string longText(3000, 'x');                      // cut to the buffer
  EXPECT_EQ(Fields(longText.c_str(), ',')[0].size(), 1023u);
}

TEST(TextScan, BracketsAndGroups) {
  EXPECT_EQ(TextBracketsBalanced(""), 1);
  EXPECT_EQ(TextBracketsBalanced("f(a[1])"), 1);
  EXPECT_EQ(TextBracketsBalanced("(a"), 0);
  EXPECT_EQ(TextBracketsBalanced(")("), 1);  // order is not checked

  EXPECT_TRUE(TextIsParenthesised("("));
  EXPECT_TRUE(TextIsParenthesised("(a+(b))"));
  EXPECT_TRUE(TextIsParenthesised("(a+b"));   // never closed
  EXPECT_FALSE(TextIsParenthesised("(a)+(b)"));
  EXPECT_FALSE(TextIsParenthesised("a+(b)"));

  EXPECT_STREQ(TextInsideParens("f()"), "");
  EXPECT_STREQ(TextInsideParens("f(a,(b),c)+g(d)"), "a,(b),c");
  EXPECT_EQ(TextInsideParens("f(a"), nullptr);
  EXPECT_EQ(TextInsideParens("abc"), nullptr);
  char* parens = TextInsideParens("f(x)");
  EXPECT_STREQ(TextInsideBrackets("v[i+1]"), "i+1");
  EXPECT_STREQ(parens, "i+1");  // the two share one buffer

  char out[8];
  TextCopyRange("abcdef", 2, 3, out);
  EXPECT_STREQ(out, "cde");
  TextCopyRange("abcdef", 2, -1, out);
  EXPECT_STREQ(out, "");
}
