// The browser page's address parameters as the game's options: the desktop flags that make sense
// on a page, "?autoplay=1&seed=N&scene=NAME&frames=N&scenePixels=N&fixedResolution=1". A page has
// no headless mode, screenshots or data directory of its choosing, so those keys are not read; keys
// the game does not know (a link's tracking tags) are left alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"

namespace app {

// Fills `out` from a query string (with or without its leading '?'; values percent-decoded, '+'
// read as a space). A refused value leaves its option at the default and adds a message naming
// the parameter to the returned list; the rest are still taken.
std::vector<std::string> ParseUrlQuery(std::string_view query, Options& out);

}  // namespace app
