// Handlers and procedures of the game window's own subsystem: start-up, drawing, match
// flow, the result sequence, input, the minor timers, the title screen and story.
#pragma once

#include "game/GameWindow.h"

namespace q2 {

// Start-up and shutdown (Start.cpp).
void Form_Load(GameWindow& ss);
void ResetCourt(GameWindow& ss);
void Form_Unload(GameWindow& ss);

// Drawing (Drawing.cpp).
void DrawMaskedSprite(GameWindow& ss, plat::PictureBox& dest, const i16& x, const i16& y,
                      plat::PictureBox& sprite);
void Picture1_Paint(GameWindow& ss);
// A plain rectangle copy between two picture boxes' surfaces.
void Blt(plat::PictureBox& dest, int x, int y, int w, int h, const plat::PictureBox& src, int sx,
         int sy, plat::Rop rop = plat::Rop::SRCCOPY);

// Match set-up and flow (Flow.cpp).
void StartRally(GameWindow& ss);
void NewGame(GameWindow& ss);
void START_Click(GameWindow& ss);
void Mstart_Click(GameWindow& ss);
void STAGE1B_Click(GameWindow& ss);
void CYarinaosi_Click(GameWindow& ss);
void Myarinaosi_Click(GameWindow& ss);
void Command1_Click(GameWindow& ss);
void Mstop_Click(GameWindow& ss);
void gotitle_Click(GameWindow& ss);
void Command2_Click(GameWindow& ss);
void Command6_Click(GameWindow& ss);
void manvsman_Click(GameWindow& ss);
void Cend_Click(GameWindow& ss);
void Mend_Click(GameWindow& ss);
void Tend_Click(GameWindow& ss);
void Command4_Click(GameWindow& ss);
void Command3_Click(GameWindow& ss);
// A mode entry makes a game startable: the start and retry menu items act again, even after
// a finished game's result locked them.
void EnableGameStartItems(GameWindow& ss);

// Point and stage result sequence (Result.cpp).
void LabelTimer_Timer(GameWindow& ss);
void next_Click(GameWindow& ss);
void Try_Click(GameWindow& ss);
void baseW_Click(GameWindow& ss);

// Player input (Input.cpp). Key codes are the platform's virtual-key codes.
constexpr i16 kKeypad2 = 98, kKeypad4 = 100, kKeypad6 = 102, kKeypad8 = 104;
constexpr i16 kKeyC = 67, kKeyE = 69, kKeyF = 70, kKeyS = 83;
constexpr i16 kKeyReturn = 13, kKeyF5 = 116;
void Form_KeyDown(GameWindow& ss, i16 keyCode, i16 shift);
void Form_KeyUp(GameWindow& ss, i16 keyCode, i16 shift);
void Picture1_MouseDown(GameWindow& ss, i16 button, i16 shift, double x, double y);
void jamapic_MouseDown(GameWindow& ss, i16 button, i16 shift, double x, double y);
void Picture1_MouseMove(GameWindow& ss, i16 button, i16 shift, double x, double y);
void jamapic_MouseMove(GameWindow& ss, i16 button, i16 shift, double x, double y);
void Form_MouseMove(GameWindow& ss, i16 button, i16 shift, double x, double y);
// Whether a player can press the control now: shown and enabled with every control around
// it, and not hidden under the title screen.
bool OnScreen(const GameWindow& ss, const plat::Control& c);
// The result's button ("Try again", "Go to next stage") that Enter presses, or none.
plat::Control* ResultButtonOnScreen(GameWindow& ss);

// Small ball and blink timers (MinorTimers.cpp).
void Timer2_Timer(GameWindow& ss);
void Timer3_Timer(GameWindow& ss);

// Title screen, story and the last ending captions (Story.cpp).
void Command5_Click(GameWindow& ss);
void Timer4_Timer(GameWindow& ss);
void CloseStory(GameWindow& ss);
void Label3_Click(GameWindow& ss);
void Label4_Click(GameWindow& ss);
void Label6_Click(GameWindow& ss);
void Label7_Click(GameWindow& ss);
void Label8_Click(GameWindow& ss);
void Label9_Click(GameWindow& ss);
void Label10_Click(GameWindow& ss);
void Picture5_Click(GameWindow& ss);
void Picture6_Click(GameWindow& ss);
void Picture8_Click(GameWindow& ss);
void Timer6_Timer(GameWindow& ss);

// ---- Roles, for code outside the game (the original's names stay inside it) ----
// A ball moves now (a rally, a fast shot, a vanishing or warping ball).
bool BallMoving(const GameWindow& ss);
// The title screen covers the window.
bool TitleShown(const GameWindow& ss);
// The panel's buttons: pause and resume (F3), the ball's speed, back to the title.
plat::Button& PauseButton(GameWindow& ss);
plat::Button& SpeedSwitch(GameWindow& ss);
plat::Button& BackToTitleButton(GameWindow& ss);
// Where the game stands, as a player would say it.
enum class Phase { Title, Story, Rally, BetweenPoints, Result, Ending, Paused };
Phase CurrentPhase(const GameWindow& ss);

} // namespace q2
