// Words put into a text where "%1" and "%2" stand, as the client's notices name a file, a port or
// an exit code inside a sentence of its text table. No other sequence of the text is read as a
// format, and the words put in are not read again.
#pragma once

#include <string>

std::string TextWithWords(const std::string& text, const std::string& first, const std::string& second = "");
