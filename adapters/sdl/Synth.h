// The music device's synthesiser (shared by the device and the level measurement).
#pragma once

#include "adapters/sdl/SdlAudio.h"

#include <fluidsynth.h>

#include <string>

namespace sdla {

// The music device's synthesiser, as the device and the level measurement both build it:
// the mixer's rate, the music's gain, the soundfont loaded. Null parts when it fails.
struct Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    bool load(int rate, const std::string& soundfont) {
        settings = new_fluid_settings();
        if (!settings)
            return false;
        fluid_settings_setnum(settings, "synth.sample-rate", rate);
        fluid_settings_setnum(settings, "synth.gain", SdlMusicDevice::kMusicGain);
        synth = new_fluid_synth(settings);
        return synth && fluid_synth_sfload(synth, soundfont.c_str(), 1) != FLUID_FAILED;
    }
    void free() {
        if (synth)
            delete_fluid_synth(synth);
        if (settings)
            delete_fluid_settings(settings);
        synth = nullptr;
        settings = nullptr;
    }
};

} // namespace sdla
