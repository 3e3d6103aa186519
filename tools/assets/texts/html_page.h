// html/index.html: the page the client offers to open when it closes.
#pragma once

#include <string>

namespace assets {

std::string IndexPage();

}  // namespace assets
