// Effects and music: the effect rule, the music start sequence, the two switches and the
// repeat of a stage piece.
#include "options/Options.h"

namespace q2 {

void PlayEffect(GameWindow& ss, const char* file) {
    if (ss.Mkoukaon.checked())
        ss.sys.wave.play(file);
}

void StartMusic(GameWindow& ss, const char* piece, const char* openWord, bool notify) {
    ss.sys.process.makeProgramFolderCurrent();
    ss.MMControl1.setFileName(piece);
    ss.MMControl1.command(openWord);
    ss.MMControl1.command("PLAY");
    if (notify)
        ss.MMControl1.setNotify(true);
}

const char* StagePiece(const GameWindow& ss) {
    return ss.stage == 5 ? "t_kjm_05.mid" : "findout.mid";
}

void Mbgm_Click(GameWindow& ss) {
    ss.Mbgm.setChecked(!ss.Mbgm.checked());
    if (ss.Mbgm.checked())
        StartMusic(ss, StagePiece(ss), "open", true);
    else
        ss.MMControl1.command("close");
}

void Mkoukaon_Click(GameWindow& ss) {
    ss.Mkoukaon.setChecked(!ss.Mkoukaon.checked());
}

void MMControl1_Done(GameWindow& ss, i16 notifyCode) {
    if (notifyCode != 1)
        return;
    ss.MMControl1.setFrom(0);
    ss.MMControl1.setNotify(true);
    ss.MMControl1.command("play");
}

} // namespace q2
