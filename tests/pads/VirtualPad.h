// A game pad without hardware: SDL's virtual joystick with the standard buttons and axes,
// plugged in for the object's life.
#pragma once

#include <SDL.h>

namespace padtest {

// Attaches a virtual joystick, opens it and keeps its instance id so that the same pad can be
// found again when it is unplugged. Button and stick changes reach SDL's state at its next
// joystick update, so a test must poll before it looks for them.
class VirtualPad {
  public:
    VirtualPad() {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "test pad";
        device_ = SDL_JoystickAttachVirtualEx(&d);
        joystick_ = SDL_JoystickOpen(device_);
        instance_ = SDL_JoystickInstanceID(joystick_);
    }
    ~VirtualPad() { unplug(); }
    bool plugged() const { return joystick_ != nullptr; }
    void button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
    }
    void stickX(int x) {
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x));
    }
    // May be called before the destructor, which then finds a null handle and returns.
    void unplug() {
        if (!joystick_)
            return;
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        // Detaching needs a device index, and indices shift as pads come and go, so the current
        // one is looked up by instance id.
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == instance_)
                SDL_JoystickDetachVirtual(i);
    }

  private:
    int device_ = -1;
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID instance_ = -1;
};

} // namespace padtest
