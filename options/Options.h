// Sound and music, stage passwords and game entry, points to win, help and the about box.
#pragma once

#include "game/GameWindow.h"

#include <string>

namespace q2 {

// Sound (Sound.cpp).
// The effect rule: plays the wave file only while the effects item is checked.
void PlayEffect(GameWindow& ss, const char* file);
// The music start sequence: program folder current, file name, the open word, "PLAY",
// then the notification request when asked for.
void StartMusic(GameWindow& ss, const char* piece, const char* openWord, bool notify);
// "t_kjm_05.mid" on stage 5, otherwise "findout.mid".
const char* StagePiece(const GameWindow& ss);
void Mbgm_Click(GameWindow& ss);
void Mkoukaon_Click(GameWindow& ss);
void MMControl1_Done(GameWindow& ss, i16 notifyCode);

// Passwords and game entry (Passwords.cpp).
void Text1_KeyPress(GameWindow& ss, i16& keyAscii);
void BeginCpuGame(GameWindow& ss);
// The password that opens a stage (2 to 5); empty for any other stage.
std::string StagePassword(int stage);

// Points to win (WinPoints.cpp).
void Owinpoint_Click(GameWindow& ss, i16 index);
void WP_Click(GameWindow& ss, i16 index);

// Help and about (Help.cpp).
void HELPmokuji_Click(GameWindow& ss);
void VER_Click(GameWindow& ss);
void version_Command1_Click(GameWindow& ss);

} // namespace q2
