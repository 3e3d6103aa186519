// Notices of the program about itself (a data file it cannot read, a capture it cannot write):
// each on standard error at once, and a line of the console, now or once one is made.
// Main thread only.
#pragma once

#include <string>
#include <vector>

// Tells the notice: on standard error, then to the taker, or kept for the next one.
void Notice(const char* text);
// The taker of the notices from now on (the console's): the notices kept while there was none
// are given to it at once, oldest first.
void SetNoticeTaker(void (*take)(void* taker, const char* text), void* taker);
// No taker any more when it is that one (a console that goes): the notices are kept again.
void DropNoticeTaker(const void* taker);
