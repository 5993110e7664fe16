// The password box on the title screen, and the entry into a game against the computer.
#include "ending/Ending.h"
#include "game/Game.h"
#include "options/Options.h"

#include <array>

namespace q2 {

namespace {

enum class Entry { Stage, Warning, Ending };

struct PasswordRow {
    const char* text;
    Entry kind;
    const char* message;
    const char* title;
    i16 stage; // 0 where the row opens no stage
};

// Compared in this order, whole text, case-sensitive, nothing trimmed.
constexpr std::array<PasswordRow, 8> kPasswords = {{
    {"7", Entry::Stage, "ＯＫ　2面へ行けます。", "ＯＫ", 2},
    {"3", Entry::Warning, "3面に行けるとでも思ったのか？", "警告", 0},
    {"4", Entry::Warning, "4面に行けるとでも思ったのか？", "警告", 0},
    {"5", Entry::Warning, "5面に行けるとでも思ったのか？", "警告", 0},
    {"61", Entry::Stage, "ＯＫ　3面へ行けます。", "ＯＫ", 3},
    {"385", Entry::Stage, "ＯＫ　4面へ行けます。", "ＯＫ", 4},
    {"5281", Entry::Stage, "ＯＫ　5面へ行けます。", "ＯＫ", 5},
    {"QRV", Entry::Ending, "ＯＫ　エンディングです。", "ＯＫ", 0},
}};

} // namespace

std::string StagePassword(int stage) {
    for (const PasswordRow& row : kPasswords)
        if (row.kind == Entry::Stage && row.stage == stage)
            return row.text;
    return {};
}

void Text1_KeyPress(GameWindow& ss, i16& keyAscii) {
    if (keyAscii != 13)
        return;
    keyAscii = 0;
    const std::string& typed = ss.Text1.text();
    for (const PasswordRow& row : kPasswords) {
        if (typed != row.text)
            continue;
        if (row.kind == Entry::Warning) {
            ss.sys.dialogs.show(row.message, row.title, plat::MsgButtons::Ok);
            return;
        }
        if (ss.sys.dialogs.show(row.message, row.title, plat::MsgButtons::OkCancel) !=
            plat::MsgAnswer::Ok)
            return;
        if (row.kind == Entry::Ending) {
            StartEnding(ss, EndingForm::Password);
            return;
        }
        ss.stage = row.stage;
        BeginCpuGame(ss);
        ss.STAGE1B.setCaption(StageCaption(row.stage));
        ss.STAGE1B.setVisible(true);
        return;
    }
}

void BeginCpuGame(GameWindow& ss) {
    if (ss.Mbgm.checked())
        StartMusic(ss, StagePiece(ss), "OPEN", true);
    ss.Picture5.setVisible(false);
    ss.Mgame.setEnabled(true);
    EnableGameStartItems(ss);
    SetEnabled(true, {&ss.CYarinaosi, &ss.Command1, &ss.Cend, &ss.START});
    ss.Owinpoint(3).setValue(true);
    // A game against the computer plays to 3: the panel is locked with the menu, which is
    // (the panel is open from the window's design until the first return to the title).
    ss.Frame1.setEnabled(false);
}

} // namespace q2
