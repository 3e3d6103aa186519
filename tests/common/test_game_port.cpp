// The game port: 2004 unless the test aid CARDTABLE_PORT names another.
#include "common/game_port.h"

#include <gtest/gtest.h>
#include <stdlib.h>

TEST(GamePort, TheEnvironmentNamesAPortOrIsIgnored) {
  struct Case {
    const char* value;  // null: unset
    int port;
  };
  const Case cases[] = {{nullptr, 2004}, {"", 2004},     {"4321", 4321}, {"1", 1},      {"65535", 65535},
                        {"0", 2004},     {"65536", 2004}, {"-5", 2004},  {"12ab", 2004}, {" 80", 80},
                        {"99999999999999999999", 2004}};
  for (const Case& c : cases) {
    if (c.value) setenv("CARDTABLE_PORT", c.value, 1);
    else unsetenv("CARDTABLE_PORT");
    EXPECT_EQ(GamePort(), c.port) << (c.value ? c.value : "(unset)");
  }
  unsetenv("CARDTABLE_PORT");
}
