// The parameter lists of the messages a server sends, checked message by message.
#pragma once

#include <string>

#include "tools/headless/frame_reader.h"

// Empty when the frame is a server-to-client message whose parameters have the counts and
// kinds its type asks for; else what is wrong with it.
std::string CheckServerMessage(const Frame& frame);
