// A reason from a library or the network, said in the player's language: the reasons the
// program gives are English (the output line's), each part ("; " between) looked up in one
// table; a part the table does not know stays as it is.
#pragma once

#include <QString>

namespace app {

QString Reason(const QString& english);

} // namespace app
