// The word the client passes as the server program's whole command line; the server refuses to
// run without it (compared without regard to case).
#pragma once

constexpr char LaunchToken[] = "TapisVert";
