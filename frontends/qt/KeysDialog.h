// Settings > Keys...: both players' moves put on the keys the players choose.
#pragma once

#include "frontends/qt/KeyBindings.h"

#include <optional>

class QWidget;

namespace qtv {

// The bindings the player chose (nothing when the dialog was cancelled). A key pressed for a
// move that another move has goes to this one, and the other takes this one's key: no key
// ever carries two moves.
std::optional<KeyBindings> AskKeys(QWidget* parent, const KeyBindings& now);

} // namespace qtv
