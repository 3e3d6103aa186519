// The local game server as the client sees it: stopped when one is left from an earlier run,
// started beside the client at start-up, asked to quit at teardown.
#pragma once

#include <string>

// Asks a server on the game port to quit: QUIT, its one reply (awaited at most the exchange
// timeout), then one more connection that wakes its accept loop. False when no server took the
// connection (nothing is sent then).
bool QuitLocalServer();

// Stops a server left from an earlier run, waits 400 ms, then starts the program at serverPath
// with the launch token as its only argument, in the current working folder, without waiting
// for it (it is detached, and never lingers as a zombie). False only when it could not be
// started.
bool LaunchLocalServer(const std::string& serverPath);

// The server program lying beside the client program; empty when its folder is unknown.
std::string ServerProgramPath();
