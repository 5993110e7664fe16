// Real audio through SDL2_mixer: the wave player on one fixed channel, and the MIDI music
// device (FluidSynth with the system's GM soundfont). Without an audio device, a soundfont
// or a file, both stay silent and the game goes on; each cause is reported once on stderr.
#pragma once

#include "platform/Services.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

struct Mix_Chunk;

namespace sdla {

// Runs a function on the game's thread (the app passes the Qt event loop's queue).
using Post = std::function<void(std::function<void()>)>;

// Reports each distinct problem once.
class OnceLog {
  public:
    explicit OnceLog(std::ostream& out) : out_(out) {}
    void say(const std::string& cause);

  private:
    std::ostream& out_;
    std::set<std::string> said_;
};

class SdlAudio {
  public:
    // The effects' channel volume (of 128): the loudest effect over the loudest passage of
    // any piece stays below full scale, and the effects still stand well above the music.
    static constexpr int kEffectVolume = 96;

    explicit SdlAudio(OnceLog& log);
    ~SdlAudio();
    bool open() const { return open_; }
    // The player's volume for the effects, in percent (0 to 100) of their designed level.
    void setEffectsVolume(int percent);

  private:
    bool open_ = false;
};

class SdlWavePlayer : public plat::WavePlayer {
  public:
    SdlWavePlayer(SdlAudio& audio, OnceLog& log) : audio_(audio), log_(log) {}
    ~SdlWavePlayer() override;
    void play(const std::string& file) override;
    // No data folder: every effect is silence, and nothing more is said about it.
    void withoutFiles() { files_ = false; }

  private:
    SdlAudio& audio_;
    OnceLog& log_;
    std::map<std::string, Mix_Chunk*> chunks_;
    bool files_ = true;
};

// The MIDI music device. One FluidSynth synthesiser, loaded once with the GM soundfont on a
// thread of its own at start-up, renders into SDL_mixer's music stream. A command on the
// game's thread only reads the small MIDI file (on "open") and queues the command; the
// audio thread carries the commands out in order, so no command waits for the synthesiser.
class SdlMusicDevice : public plat::MusicDevice {
  public:
    SdlMusicDevice(SdlAudio& audio, OnceLog& log, Post post);
    ~SdlMusicDevice() override;
    void setFileName(const std::string& name) override { fileName_ = name; }
    void command(const std::string& word) override;
    void setNotify(bool on) override { notify_ = on; }
    void setFrom(std::int32_t pos) override { from_ = pos; }
    bool playing() const { return playing_; }
    // The player's volume for the music, in percent (0 to 100) of its designed level; it
    // applies from the next buffer on.
    void setVolume(int percent);
    // No data folder: every piece is silence, and nothing more is said about it.
    void withoutFiles() { files_ = false; }
    // Waits (for tests and probes) until the synthesiser is loaded or has failed to load;
    // true when it is ready.
    bool waitUntilLoaded() const;

    // Code the device reports when a command aborts a play that asked for notification.
    static constexpr std::int16_t kAborted = 4;
    // The synthesiser's output gain: leaves headroom for the effects over the music.
    static constexpr float kMusicGain = 0.2f;

    struct Shared; // what the audio thread and the loader may see

  private:
    void open();
    void play();
    void close();
    void finished(unsigned id);
    void report(std::int16_t code);
    SdlAudio& audio_;
    OnceLog& log_;
    Post post_;
    std::shared_ptr<Shared> shared_;
    std::string fileName_;
    std::shared_ptr<const std::vector<unsigned char>> file_; // the open piece
    std::uint64_t lastTick_ = 0;
    struct Piece {
        std::shared_ptr<const std::vector<unsigned char>> bytes;
        std::uint64_t lastTick = 0;
        explicit operator bool() const { return bytes != nullptr; }
    };
    std::map<std::string, Piece> pieces_; // read once per name
    std::int32_t from_ = 0;
    bool notify_ = false;
    bool playing_ = false;
    unsigned playId_ = 0;
    bool files_ = true;
    std::thread loader_;
};

// Levels of a sound, as fractions of full scale.
struct Level {
    double peak = 0, rms = 0;
    double peakAtMs = 0; // where the peak is
};
// A piece rendered off-line exactly as the music device renders it (soundfont, gain, rate).
Level MusicLevel(const std::string& midiPath, int rate = 44100);
// An effect as the mixer plays it (converted to the mixer's format), before its volume.
// Needs the audio device open.
Level EffectLevel(const std::string& wavPath);

// The soundfont the synthesiser loads: SDL_SOUNDFONTS (the first file that exists, of a
// ':' or ';' separated list) when set, otherwise FluidSynth's default GM soundfont.
std::string FindSoundfont();

// A whole file's bytes; nothing when it cannot be opened.
std::optional<std::vector<unsigned char>> ReadFileBytes(const std::string& path);
// The length of a standard MIDI file in milliseconds (to its last event), or 0.
double MidiLengthMs(const std::string& path);
// The tick of a standard MIDI file that sounds at the given millisecond, following its
// tempo changes (0 for a file that cannot be read).
std::uint64_t MidiTickAtMs(const std::vector<unsigned char>& file, double ms);
// The tick of a standard MIDI file's last event.
std::uint64_t MidiLastTick(const std::vector<unsigned char>& file);

} // namespace sdla
