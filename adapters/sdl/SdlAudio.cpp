/*
 * Opens the sound device through SDL_mixer, plays effects on its single channel, picks a soundfont
 * and measures how loud pieces and effects are. The device object must outlive the wave player,
 * which keeps a reference to it and asks whether it is open before playing. Effects are loaded at
 * their first play and kept until the player goes. A device that does not open or an effect that
 * does not load for playing is logged and leaves silence.
 */
#include "adapters/sdl/SdlAudio.h"

#include "adapters/sdl/Synth.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <sys/stat.h>

namespace sdla {

void OnceLog::say(const std::string& cause) {
    if (said_.insert(cause).second)
        out_ << "quendle2: " << cause << std::endl;
}

SdlAudio::SdlAudio(OnceLog& log) {
    // SDL would otherwise catch SIGINT and SIGTERM for an event loop the game does not run,
    // and the program could no longer be ended by a signal.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_TIMER) != 0) {
        log.say(std::string("no sound: ") + SDL_GetError());
        return;
    }
    // No Mix_Init(MIX_INIT_MID): the music has its own synthesiser, and the mixer's MIDI
    // start-up opens every soundfont on this thread, where a FIFO or a stalled mount blocks.
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        log.say(std::string("no sound: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(1);
    Mix_Volume(0, kEffectVolume);
    // Set last: a failure above leaves it false, and the volume and play calls then do nothing.
    open_ = true;
}

// Multiplies before dividing, in whole numbers: 50 percent gives 96 * 50 / 100 = 48. While the
// device is closed the value is not kept.
void SdlAudio::setEffectsVolume(int percent) {
    if (open_)
        Mix_Volume(0, kEffectVolume * std::clamp(percent, 0, 100) / 100);
}

SdlAudio::~SdlAudio() {
    if (open_) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
    }
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_TIMER);
}

SdlWavePlayer::~SdlWavePlayer() {
    // Playback stops before the chunks it reads are freed.
    if (audio_.open())
        Mix_HaltChannel(-1);
    for (auto& [name, chunk] : chunks_)
        if (chunk)
            Mix_FreeChunk(chunk);
}

void SdlWavePlayer::play(const std::string& file) {
    if (!audio_.open() || !files_)
        return;
    auto it = chunks_.find(file);
    if (it == chunks_.end()) {
        Mix_Chunk* c = Mix_LoadWAV(file.c_str());
        if (!c)
            log_.say("cannot play " + file + ": " + Mix_GetError());
        // A failed load is kept as null, so the file is neither tried nor reported again.
        it = chunks_.emplace(file, c).first;
    }
    if (it->second)
        Mix_PlayChannel(0, it->second, 0); // the one channel: a new effect cuts the old one
}

std::string FindSoundfont() {
    // Looked up, not opened: opening a FIFO or a stalled mount would block right here.
    auto exists = [](const std::string& f) {
        struct stat st {};
        return !f.empty() && ::stat(f.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
    };
    if (const char* list = std::getenv("SDL_SOUNDFONTS"); list && *list) {
        std::string all = list, one;
        // The added ':' ends the last entry too, so it is checked like the others.
        for (char c : all + ':') {
            if (c == ':' || c == ';') {
                if (exists(one))
                    return one;
                one.clear();
            } else {
                one += c;
            }
        }
        return all; // none exists: named as given, for the message
    }
    std::string found;
    if (fluid_settings_t* s = new_fluid_settings()) {
        char* def = nullptr;
        // The settings are made only to read FluidSynth's default; the string is a copy that must
        // be freed.
        if (fluid_settings_dupstr(s, "synth.default-soundfont", &def) == FLUID_OK && def) {
            found = def;
            fluid_free(def);
        }
        delete_fluid_settings(s);
    }
    return exists(found) ? found : "/usr/share/sounds/sf2/default-GM.sf2";
}

// Renders block by block without the sound device. The levels stay zero when the soundfont does
// not load or the player does not start.
Level MusicLevel(const std::string& midiPath, int rate) {
    Level out;
    Synth s;
    fluid_player_t* pl = nullptr;
    if (s.load(rate, FindSoundfont())) {
        fluid_synth_t* syn = s.synth;
        pl = new_fluid_player(syn);
        std::vector<unsigned char> bytes =
            ReadFileBytes(midiPath).value_or(std::vector<unsigned char>{});
        std::uint64_t last = MidiLastTick(bytes);
        if (pl && fluid_player_add_mem(pl, bytes.data(), bytes.size()) == FLUID_OK &&
            fluid_player_play(pl) == FLUID_OK) {
            std::vector<float> buf(2048);
            double sum = 0;
            long n = 0, frame = 0;
            while (fluid_player_get_status(pl) == FLUID_PLAYER_PLAYING &&
                   static_cast<std::uint64_t>(fluid_player_get_current_tick(pl)) <= last) {
                // Left goes to the even and right to the odd places of one buffer: 1024 frames are
                // 2048 samples.
                fluid_synth_write_float(syn, 1024, buf.data(), 0, 2, buf.data(), 1, 2);
                for (std::size_t i = 0; i < buf.size(); ++i) {
                    double v = std::fabs(buf[i]);
                    if (v > out.peak) {
                        out.peak = v;
                        // Two samples make a frame: i = 10 in the second block is frame 1024 + 5,
                        // at 1029 * 1000 / 44100 = 23.3 ms.
                        out.peakAtMs = (frame + static_cast<long>(i / 2)) * 1000.0 / rate;
                    }
                    sum += v * v;
                }
                n += static_cast<long>(buf.size());
                frame += 1024;
            }
            out.rms = n ? std::sqrt(sum / n) : 0;
        }
    }
    // The player works on the synthesiser, so it goes first.
    if (pl)
        delete_fluid_player(pl);
    s.free();
    return out;
}

Level EffectLevel(const std::string& wavPath) {
    Level out;
    Mix_Chunk* c = Mix_LoadWAV(wavPath.c_str());
    if (!c)
        return out;
    // Counts on the format the device is asked for, 16-bit stereo at 44100: two bytes a sample,
    // two samples a frame. Dividing by 32768 makes the lowest sample, -32768, exactly 1.
    auto* s = reinterpret_cast<const std::int16_t*>(c->abuf);
    std::size_t n = c->alen / 2;
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double v = std::abs(s[i]) / 32768.0;
        if (v > out.peak) {
            out.peak = v;
            out.peakAtMs = (i / 2) * 1000.0 / 44100;
        }
        sum += v * v;
    }
    out.rms = n ? std::sqrt(sum / static_cast<double>(n)) : 0;
    Mix_FreeChunk(c);
    return out;
}

} // namespace sdla
