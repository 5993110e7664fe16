// The story panel on the title screen, and the last captions of the ending.
#include "game/Game.h"

namespace q2 {

void Command5_Click(GameWindow& ss) {
    ss.Picture6.setVisible(true);
    ss.Timer4.setEnabled(true);
}

// Back to the closed state, exactly as before the story was first opened.
void CloseStory(GameWindow& ss) {
    // Also runs when the story is not open, as a click on the title itself calls it; it then just
    // sets the closed state again.
    ss.Timer4.setEnabled(false);
    ss.Picture6.setTop(0);
    ss.Picture8.setTop(6300);
    ss.Picture6.setVisible(false);
    ss.Label10.setVisible(true);
    // The long interval holds Label10 on view for two seconds at the next opening, until the first
    // tick shortens it to 10.
    ss.Timer4.setInterval(2000);
}

// Scrolls the sheet up one unit per tick, then slides the whole panel down and closes the story
// once it has left the title screen.
void Timer4_Timer(GameWindow& ss) {
    ss.Timer4.setInterval(10);
    ss.Label10.setVisible(false);
    ss.Picture8.setTop(ss.Picture8.top() - 1);
    // True once the sheet is more than 10 units past the top edge: with a height of 400, from a
    // top of -411 on.
    if (-ss.Picture8.scaleHeight() - 10 > ss.Picture8.top()) {
        ss.Picture6.setTop(ss.Picture6.top() + 10);
        if (ss.Picture6.top() > ss.Picture5.scaleHeight())
            CloseStory(ss);
    }
}

void Label3_Click(GameWindow& ss) {
    CloseStory(ss);
}
void Label4_Click(GameWindow& ss) {
    CloseStory(ss);
}
void Label6_Click(GameWindow& ss) {
    CloseStory(ss);
}
void Label7_Click(GameWindow& ss) {
    CloseStory(ss);
}
void Label8_Click(GameWindow& ss) {
    CloseStory(ss);
}
void Label9_Click(GameWindow& ss) {
    CloseStory(ss);
}
void Label10_Click(GameWindow& ss) {
    CloseStory(ss);
}
void Picture5_Click(GameWindow& ss) {
    CloseStory(ss);
}
void Picture6_Click(GameWindow& ss) {
    CloseStory(ss);
}
void Picture8_Click(GameWindow& ss) {
    CloseStory(ss);
}

// Acts once and switches itself off. Each item is centred by its own width: 200 wide in a panel of
// 640 gives a left of 220.
void Timer6_Timer(GameWindow& ss) {
    ss.Label11.setVisible(false);
    ss.Label12.setVisible(false);
    double centre = ss.ENDFORM.scaleWidth() / 2.0;
    ss.Image3.setLeft(CInt(centre - ss.Image3.width() / 2.0));
    ss.Label19.setLeft(CInt(centre - ss.Label19.width() / 2.0));
    ss.Image3.setVisible(true);
    ss.Label19.setVisible(true);
    ss.Timer6.setEnabled(false);
}

} // namespace q2
