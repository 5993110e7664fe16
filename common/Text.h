// Text from outside (a file, a peer, a datagram) as it may be shown on a line of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace q2 {

// Valid UTF-8 only (a bad byte becomes "?"), no control or formatting characters (a line
// break, an escape or a direction override becomes a space), cut to `maxBytes` at a
// character's start, trimmed of spaces at both ends.
std::string PlainText(std::string_view text, std::size_t maxBytes);

} // namespace q2
