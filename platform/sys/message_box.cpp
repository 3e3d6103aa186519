#include "platform/sys/message_box.h"

#include <cstdio>

int SysMessageBox(const char* text, const char* caption) {
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
  std::fflush(stderr);
  return 1;
}
