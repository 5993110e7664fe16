// Points to win: the option buttons and the menu always show the same choice, and the
// point lamps of both sides show one lamp per point needed.
#include "options/Options.h"

namespace q2 {

void WP_Click(GameWindow& ss, i16 index) {
    ss.Owinpoint(index).setValue(true);
}

void Owinpoint_Click(GameWindow& ss, i16 index) {
    for (int k = 1; k <= 5; ++k)
        ss.WP(k).setChecked(false);
    ss.WP(index).setChecked(true);
    ss.winPoints = index;
    for (int k = 1; k <= 5; ++k) {
        ss.daiR(k).setVisible(false);
        ss.daiW(k).setVisible(false);
    }
    for (int k = 1; k <= ss.winPoints; ++k) {
        ss.daiR(k).setVisible(true);
        ss.daiW(k).setVisible(true);
    }
}

} // namespace q2
