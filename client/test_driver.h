// The test driver: lets a test program steer the real client and read its state. It stays
// dormant unless the environment variable CARDTABLE_TEST_DRIVER names a Unix socket path; then a
// thread listens there, takes one text command a line and waits while the main thread serves it
// from a hook called once per frame (the logo intro's frames and the main loop's). Commands:
//   ping                      -> ok
//   warp X Y                  the pointer moved to window pixel (X, Y) (SDL_WarpMouse)
//   button down|up B X Y      a mouse button event pushed (B: 1 left, 2 middle, 3 right, 4, 5 wheel)
//   key down|up SYM [CHAR]    a key event pushed (SDL key code, and the character it types)
//   wait N                    the reply comes N turns of the frame loop later (drawn or not)
//   shot                      the client's own screenshot (the SCREEN_CAPTURE event; in the
//                             intro, its last frame taken at once as captures/intro_NNNN.png)
//   quit                      the client's Quit
//   snapshot [picks [CARD...]] the client's state as lines (below; the seat plates' name badges in
//                             window pixels among them); with "picks", for the cards
//                             named (every card when none is) and each container a window pixel
//                             where the table's picking finds it; the new-game list's rows
//                             name their script beside the game's name they show; the click
//                             cue (click_cue) with its window pixels while it is shown
// Every reply ends with a line holding only ".". The snapshot ends with the count of messages
// sent by type, the last ones sent (the move acknowledgements only counted), where the server's
// messages have put each card of the game (server_card lines); the console's lines and its
// status line (console_status) are among its lines. A snapshot's lines are a keyword followed by
// key=value words, texts in double quotes with \" \\ \n escaped.
#pragma once

class CClient;

// Where the frame comes from: the logo intro's loop or the main loop.
enum TestDriverPhase { DRIVER_LOGO = 0, DRIVER_MAIN = 1 };

// Serves the pending command, if any; starts the driver on its first call when it is asked for.
void TestDriverFrame(CClient* client, TestDriverPhase phase);
// True when a command waits for the main loop (a "wait" included): the loop must turn to serve it.
bool TestDriverCommandWaiting();
// Ends the listening thread and closes the socket; nothing when the driver never started.
void TestDriverStop();
