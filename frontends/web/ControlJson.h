// A control as the page's script sees it: one JSON object of everything a view shows.
#pragma once

#include "platform/Controls.h"

#include <string>
#include <string_view>

namespace web {

// `index` is the control's place in the seam's list, `parent` its container's (-1 for none).
std::string ControlJson(const plat::Control& c, int index, int parent);

// A text as a JSON string literal (quotes included): every control character escaped, a byte
// that is no UTF-8 given as U+FFFD, so the script's parser never fails on a caption.
std::string JsonString(std::string_view s);

} // namespace web
