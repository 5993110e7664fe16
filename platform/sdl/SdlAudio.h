// Real audio through SDL2_mixer: the wave player on one fixed channel, and the MIDI music
// device (FluidSynth with the system's GM soundfont). Without an audio device, a soundfont
// or a file, both stay silent and the game goes on; each cause is reported once on stderr.
#pragma once

#include "platform/Services.h"

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>

struct Mix_Chunk;
struct _Mix_Music;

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
    explicit SdlAudio(OnceLog& log);
    ~SdlAudio();
    bool open() const { return open_; }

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

class SdlMusicDevice : public plat::MusicDevice {
  public:
    SdlMusicDevice(SdlAudio& audio, OnceLog& log, Post post);
    ~SdlMusicDevice() override;
    void setFileName(const std::string& name) override { fileName_ = name; }
    void command(const std::string& word) override;
    void setNotify(bool on) override { notify_ = on; }
    void setFrom(std::int32_t pos) override { from_ = pos; }
    bool playing() const { return playing_; }
    // No data folder: every piece is silence, and nothing more is said about it.
    void withoutFiles() { files_ = false; }

    // Code the device reports when a command aborts a play that asked for notification.
    static constexpr std::int16_t kAborted = 4;

    struct Shared; // what the audio and timer threads may see

  private:
    void open();
    void play();
    void close();
    void finished(unsigned id);
    void report(std::int16_t code);
    void stopQuietly();
    static void MusicFinished();
    static unsigned EndTimer(unsigned interval, void* playId);
    SdlAudio& audio_;
    OnceLog& log_;
    Post post_;
    std::shared_ptr<Shared> shared_;
    std::string fileName_, openName_;
    _Mix_Music* music_ = nullptr;
    double lengthMs_ = 0;
    std::int32_t from_ = 0;
    bool notify_ = false;
    bool playing_ = false;
    unsigned playId_ = 0;
    int endTimer_ = 0;
    bool files_ = true;
};

// The length of a standard MIDI file in milliseconds (to its last event), or 0.
double MidiLengthMs(const std::string& path);

} // namespace sdla
