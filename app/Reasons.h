// A reason from a library or the network, said in the player's language (the screen) or in
// English (the output line, for scripts and logs): one table of both texts for each fault; a
// fault the game has no words for is told in the library's own.
#pragma once

#include "net/Failure.h"

#include <QString>

#include <string>

namespace app {

QString Reason(const q2::net::Why& why);
std::string EnglishReason(const q2::net::Why& why);

} // namespace app
