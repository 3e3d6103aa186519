// The TCP port on which the server listens and to which the client connects.
#pragma once

constexpr int DefaultGamePort = 2004;

// The port both programs use: DefaultGamePort, unless the environment variable CARDTABLE_PORT
// holds a port number (1 to 65535). The variable is a test aid, so that tests and a running game
// never collide.
int GamePort();
