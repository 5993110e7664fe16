#include "adapters/sdl/Gamepads.h"

#include <SDL.h>

#include <algorithm>
#include <array>

namespace sdla {

namespace {

// The keys each side's pad stands for: left, right, push, draw back.
struct SideKeys {
    int left, right, push, back;
};
constexpr std::array<SideKeys, 2> kSideKeys = {{
    {100, 102, 104, 98}, // white: keypad 4, 6, 8, 2
    {83, 70, 67, 69},    // red: S, F, C, E
}};

} // namespace

Gamepads::Gamepads(Sink sink) : sink_(std::move(sink)) {
    // The program ends on its own signals; SDL must not take them over.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    available_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

Gamepads::~Gamepads() {
    for (Pad& p : pads_)
        SDL_GameControllerClose(p.controller);
    if (available_)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

Gamepads::Pad* Gamepads::find(int instance) {
    auto it = std::find_if(pads_.begin(), pads_.end(),
                           [&](const Pad& p) { return p.instance == instance; });
    return it == pads_.end() ? nullptr : &*it;
}

void Gamepads::poll() {
    if (!available_)
        return;
    // Every event is taken off SDL's queue, not only the ones read here: SDL queues a
    // joystick event beside each controller event (and audio, touchpad and sensor events),
    // and what nobody takes piles up to SDL's cap, making each look at the queue slower.
    SDL_Event e;
    SDL_PumpEvents();
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            add(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            remove(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (Pad* p = find(e.cbutton.which)) {
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_START)
                    sink_({PadAction::StartGame});
                else if (e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK)
                    sink_({PadAction::Pause});
                else
                    update(*p);
            }
            break;
        case SDL_CONTROLLERBUTTONUP:
            if (Pad* p = find(e.cbutton.which))
                update(*p);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (Pad* p = find(e.caxis.which))
                update(*p);
            break;
        default:
            break;
        }
    }
}

void Gamepads::add(int deviceIndex) {
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c)
        return;
    int instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    // White's pad first, then red's; a third pad stays unused.
    bool used[2] = {false, false};
    for (const Pad& p : pads_)
        used[p.side] = true;
    int side = find(instance) ? -1 : !used[0] ? 0 : !used[1] ? 1 : -1;
    if (side < 0) {
        SDL_GameControllerClose(c);
        return;
    }
    Pad p;
    p.controller = c;
    p.instance = instance;
    p.side = side;
    pads_.push_back(p);
    update(pads_.back());
}

void Gamepads::releaseHeld(Pad& p) {
    const SideKeys& k = kSideKeys[static_cast<std::size_t>(p.side)];
    hold(p.left, false, k.left);
    hold(p.right, false, k.right);
    hold(p.push, false, k.push);
    hold(p.back, false, k.back);
}

void Gamepads::releaseAll() {
    for (Pad& p : pads_)
        releaseHeld(p);
}

void Gamepads::remove(int instance) {
    Pad* p = find(instance);
    if (!p)
        return;
    // Whatever it held is let go, as keys are released.
    releaseHeld(*p);
    SDL_GameControllerClose(p->controller);
    pads_.erase(pads_.begin() + (p - pads_.data()));
}

void Gamepads::update(Pad& p) {
    auto button = [&](SDL_GameControllerButton b) {
        return SDL_GameControllerGetButton(p.controller, b) != 0;
    };
    int x = SDL_GameControllerGetAxis(p.controller, SDL_CONTROLLER_AXIS_LEFTX);
    bool left = button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || x < -kDeadZone;
    bool right = button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || x > kDeadZone;
    const SideKeys& k = kSideKeys[static_cast<std::size_t>(p.side)];
    // Releases first, so that a quick change of direction ends on the new one.
    if (!left)
        hold(p.left, false, k.left);
    if (!right)
        hold(p.right, false, k.right);
    hold(p.left, left, k.left);
    hold(p.right, right, k.right);
    hold(p.push, button(SDL_CONTROLLER_BUTTON_A), k.push);
    hold(p.back, button(SDL_CONTROLLER_BUTTON_B), k.back);
}

void Gamepads::hold(bool& held, bool now, int code) {
    if (held == now)
        return;
    held = now;
    sink_({now ? PadAction::KeyDown : PadAction::KeyUp, code});
}

} // namespace sdla
