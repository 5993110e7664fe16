// Game controllers through SDL's game-controller API. A pad gives the game exactly what a
// keyboard would: the first pad is the white player's keypad, a second pad the red
// player's keys, Start and Back the F1 and F3 shortcuts. A stick held to one side is a held
// key: one key down when it leaves the dead zone, one key up when it comes back.
#pragma once

#include "platform/PadAction.h"

#include <functional>
#include <vector>

struct _SDL_GameController;

namespace sdla {

using plat::PadAction;

class Gamepads {
  public:
    using Sink = std::function<void(const PadAction&)>;
    // Without joystick support on the machine, nothing happens and nothing is said.
    explicit Gamepads(Sink sink);
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    bool available() const { return available_; }
    // Reads what the pads did since the last call (plugging in and out included) and hands
    // it on, on the caller's thread.
    void poll();
    int padCount() const { return static_cast<int>(pads_.size()); }
    // Lets go of everything the pads hold (the window lost the player's attention); what is
    // still held counts again at the pad's next move.
    void releaseAll();

    // How far the left stick must lean (of 32767) to count as a held direction.
    static constexpr int kDeadZone = 12000;

  private:
    struct Pad {
        _SDL_GameController* controller = nullptr;
        int instance = -1;
        int side = 0; // 0 white, 1 red
        bool left = false, right = false, push = false, back = false;
    };
    void add(int deviceIndex);
    void remove(int instance);
    void update(Pad& p);
    void hold(bool& held, bool now, int code);
    void releaseHeld(Pad& p);
    Pad* find(int instance);

    Sink sink_;
    bool available_ = false;
    std::vector<Pad> pads_;
};

} // namespace sdla
