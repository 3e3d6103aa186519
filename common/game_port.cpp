#include "common/game_port.h"

#include <cstdlib>

int GamePort() {
  const char* text = std::getenv("CARDTABLE_PORT");
  if (!text || !*text) return DefaultGamePort;
  char* end = nullptr;
  const long port = std::strtol(text, &end, 10);
  if (*end != 0 || port < 1 || port > 65535) return DefaultGamePort;
  return static_cast<int>(port);
}
