// The server's trace entry: progress and error reports, printf-style. It writes nothing in this
// build; the calls mark what the server would report.
#pragma once

inline int Trace(int level, const char* format, ...) { return 1; }
