// The keys of the players' moves, which a player may put elsewhere (another keyboard layout,
// another hand): each side's left, right, push and draw back. What the game sees does not
// change: a bound key reaches it as the code of the key its move has by design, so a
// recording holds the same inputs whatever the keys.
#pragma once

#include <QString>
#include <Qt>

#include <array>
#include <optional>

namespace qtv {

enum class Move {
    WhiteLeft,
    WhiteRight,
    WhitePush,
    WhiteDrawBack,
    RedLeft,
    RedRight,
    RedPush,
    RedDrawBack
};
constexpr int kMoves = 8;

struct KeyBindings {
    // By design: the arrows for white (the keypad plays white too, always), S/F/C/E for red.
    static constexpr std::array<int, kMoves> kDefault = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,
                                                         Qt::Key_Down, Qt::Key_S,     Qt::Key_F,
                                                         Qt::Key_C,    Qt::Key_E};
    // The code the game knows each move by (keypad 4, 6, 8, 2; S, F, C, E).
    static constexpr std::array<int, kMoves> kCode = {100, 102, 104, 98, 83, 70, 67, 69};
    std::array<int, kMoves> keys = kDefault; // Qt key codes, each a different one
    int& operator[](Move m) { return keys[static_cast<std::size_t>(m)]; }
    int operator[](Move m) const { return keys[static_cast<std::size_t>(m)]; }
    bool operator==(const KeyBindings&) const = default;
};

// Whether a key may carry a move: not one the window or the game keeps for itself (function
// keys, Escape, Enter, Tab, the keypad's), nor a modifier alone.
bool Bindable(int qtKey);

// The key's name as the player sees it ("Left", "Q"), and back (nothing for a name that is
// no bindable key).
QString KeyName(int qtKey);
std::optional<int> KeyOfName(const QString& name);

// A move's name, in the player's language.
QString MoveName(Move m);

// The bindings as the help shows them (an HTML table).
QString KeysHtml(const KeyBindings& b);

} // namespace qtv
