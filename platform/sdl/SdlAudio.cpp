#include "platform/sdl/SdlAudio.h"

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
    open_ = true;
}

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
        if (fluid_settings_dupstr(s, "synth.default-soundfont", &def) == FLUID_OK && def) {
            found = def;
            fluid_free(def);
        }
        delete_fluid_settings(s);
    }
    return exists(found) ? found : "/usr/share/sounds/sf2/default-GM.sf2";
}

namespace {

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

} // namespace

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
                fluid_synth_write_float(syn, 1024, buf.data(), 0, 2, buf.data(), 1, 2);
                for (std::size_t i = 0; i < buf.size(); ++i) {
                    double v = std::fabs(buf[i]);
                    if (v > out.peak) {
                        out.peak = v;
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

// What the game's thread hands to the audio thread, in order.
struct MusicCommand {
    enum Kind { Play, Stop } kind;
    unsigned id = 0;
    std::shared_ptr<const std::vector<unsigned char>> file;
    std::int32_t fromMs = 0;
    std::uint64_t lastTick = 0; // the play ends when this tick has sounded
};

// Shared by the game's thread (queueing), the loader (publishing the synthesiser) and the
// audio thread (carrying out the commands and rendering).
struct SdlMusicDevice::Shared {
    std::mutex m; // guards queue
    std::vector<MusicCommand> queue;
    std::vector<MusicCommand> taken; // audio thread only: keeps its storage between buffers
    std::atomic<int> state{0};       // 0 loading, 1 ready, -1 failed
    std::atomic<int> volume{100};    // percent, set by the game's thread
    std::mutex loadedM;
    std::condition_variable loadedCv;
    Synth loaded;                   // written by the loader before state turns 1
    fluid_synth_t* synth = nullptr; // loaded.synth, for the audio thread
    // Audio thread only.
    fluid_player_t* player = nullptr;
    unsigned playerId = 0;
    std::uint64_t playerEnd = 0;
    bool endPosted = false;
    std::vector<short> buffer;
    std::weak_ptr<Shared> self;
    // The game's thread's queue, until the device goes: the loader may finish long after.
    std::mutex postM;
    Post post;
    bool gone = false;
    void postSafely(std::function<void()> f) {
        std::lock_guard<std::mutex> l(postM);
        if (!gone)
            post(std::move(f));
    }
    std::function<void(unsigned)> onEnd; // set by the device, run on the game's thread
    std::function<void(const std::string&)> onLoadFailed; // likewise

    ~Shared() {
        if (player)
            delete_fluid_player(player);
        loaded.free();
    }

    void stopPlayer(bool silence) {
        if (player) {
            fluid_player_stop(player);
            delete_fluid_player(player);
            player = nullptr;
        }
        if (silence)
            fluid_synth_all_sounds_off(synth, -1);
        else
            fluid_synth_all_notes_off(synth, -1);
    }

    void apply(MusicCommand& c) {
        if (c.kind == MusicCommand::Stop) {
            stopPlayer(true);
            fluid_synth_system_reset(synth);
            return;
        }
        stopPlayer(false);
        player = new_fluid_player(synth);
        playerId = c.id;
        playerEnd = c.lastTick;
        endPosted = false;
        if (!player || fluid_player_add_mem(player, c.file->data(), c.file->size()) != FLUID_OK) {
            endPosted = true; // nothing will sound: the play ends at once
            postEnd(c.id);
            return;
        }
        if (c.fromMs > 0)
            fluid_player_seek(player, static_cast<int>(MidiTickAtMs(*c.file, c.fromMs)));
        fluid_player_play(player);
    }

    void postEnd(unsigned id) {
        std::weak_ptr<Shared> w = self;
        postSafely([w, id] {
            if (auto s = w.lock())
                if (s->onEnd)
                    s->onEnd(id);
        });
    }

    // The mixer's music hook, on the audio thread: commands first, then the samples.
    static void Render(void* arg, Uint8* stream, int len) {
        auto* s = static_cast<Shared*>(arg);
        std::memset(stream, 0, static_cast<std::size_t>(len));
        if (s->state.load(std::memory_order_acquire) != 1)
            return;
        {
            std::lock_guard<std::mutex> l(s->m);
            s->taken.swap(s->queue);
        }
        for (MusicCommand& c : s->taken)
            s->apply(c);
        s->taken.clear();
        int frames = len / 4; // 16-bit stereo
        s->buffer.resize(static_cast<std::size_t>(frames) * 2);
        fluid_synth_write_s16(s->synth, frames, s->buffer.data(), 0, 2, s->buffer.data(), 1, 2);
        if (const int v = s->volume.load(std::memory_order_relaxed); v != 100)
            for (short& x : s->buffer)
                x = static_cast<short>(x * v / 100);
        std::memcpy(stream, s->buffer.data(), static_cast<std::size_t>(frames) * 4);
        // The piece's last event has sounded: its play has ended (the notes ring on). The
        // player itself reports its end only seconds later, when the last notes have died.
        if (s->player && !s->endPosted &&
            (static_cast<std::uint64_t>(std::max(0, fluid_player_get_current_tick(s->player))) >=
                 s->playerEnd ||
             fluid_player_get_status(s->player) == FLUID_PLAYER_DONE)) {
            s->endPosted = true;
            s->postEnd(s->playerId);
        }
    }
};

void SdlMusicDevice::setVolume(int percent) {
    shared_->volume.store(std::clamp(percent, 0, 100), std::memory_order_relaxed);
}

SdlMusicDevice::SdlMusicDevice(SdlAudio& audio, OnceLog& log, Post post)
    : audio_(audio), log_(log), post_(std::move(post)), shared_(std::make_shared<Shared>()) {
    shared_->post = post_;
    shared_->self = shared_;
    shared_->onEnd = [this](unsigned id) { finished(id); };
    shared_->onLoadFailed = [this](const std::string& font) {
        log_.say("no music: cannot load the soundfont " + font);
        playing_ = false; // what was queued while it loaded will never sound
        file_.reset();
    };
    if (!audio_.open()) {
        shared_->state = -1;
        return;
    }
    int rate = 44100;
    Uint16 format;
    int channels;
    Mix_QuerySpec(&rate, &format, &channels);
    // The soundfont takes a while to load: a thread of its own, so that neither the first
    // paint nor any command waits for it.
    loader_ = std::thread([s = shared_, rate] {
        fluid_set_log_function(FLUID_PANIC, nullptr, nullptr);
        fluid_set_log_function(FLUID_ERR, nullptr, nullptr);
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
        std::string font = FindSoundfont();
        bool ok = s->loaded.load(rate, font);
        s->synth = s->loaded.synth;
        {
            std::lock_guard<std::mutex> l(s->loadedM);
            s->state.store(ok ? 1 : -1, std::memory_order_release);
        }
        s->loadedCv.notify_all();
        if (!ok) {
            {
                std::lock_guard<std::mutex> l(s->m);
                s->queue.clear();
            }
            s->postSafely([w = std::weak_ptr<Shared>(s), font] {
                if (auto sh = w.lock())
                    if (sh->onLoadFailed)
                        sh->onLoadFailed(font);
            });
        }
    });
    Mix_HookMusic(&Shared::Render, shared_.get());
}

SdlMusicDevice::~SdlMusicDevice() {
    shared_->onEnd = nullptr;
    shared_->onLoadFailed = nullptr;
    if (audio_.open())
        Mix_HookMusic(nullptr, nullptr); // the audio thread is done with the device after this
    {
        std::lock_guard<std::mutex> l(shared_->postM);
        shared_->gone = true;
    }
    // A soundfont that loads in time is let finish; one that blocks (a FIFO, a stalled
    // mount) or is huge does not hold up the exit: the loader keeps the shared state alive
    // and its late result reaches nothing.
    if (loader_.joinable()) {
        std::unique_lock<std::mutex> l(shared_->loadedM);
        bool done = shared_->loadedCv.wait_for(l, std::chrono::milliseconds(200),
                                               [&] { return shared_->state.load() != 0; });
        l.unlock();
        if (done)
            loader_.join();
        else
            loader_.detach();
    }
}

bool SdlMusicDevice::waitUntilLoaded() const {
    std::unique_lock<std::mutex> l(shared_->loadedM);
    shared_->loadedCv.wait(l, [&] { return shared_->state.load() != 0; });
    return shared_->state.load() == 1;
}

void SdlMusicDevice::command(const std::string& word) {
    std::string w = word;
    std::transform(w.begin(), w.end(), w.begin(), [](unsigned char c) { return std::tolower(c); });
    if (w == "open")
        open();
    else if (w == "play")
        play();
    else if (w == "close")
        close();
}

void SdlMusicDevice::open() {
    if (file_)
        close();
    notify_ = false; // a notification request lasts for one play
    if (!audio_.open() || !files_ || shared_->state.load() < 0)
        return;
    // Each piece is read once; later opens of it cost nothing on the game's thread.
    auto& cached = pieces_[fileName_];
    if (!cached) {
        auto bytes = ReadFileBytes(fileName_);
        if (!bytes || bytes->size() < 14 ||
            !std::equal(bytes->begin(), bytes->begin() + 4, "MThd")) {
            log_.say("cannot play music " + fileName_ + ": " +
                     (bytes ? "not a standard MIDI file" : "cannot open the file"));
            pieces_.erase(fileName_);
            return;
        }
        std::uint64_t last = MidiLastTick(*bytes);
        cached = {std::make_shared<const std::vector<unsigned char>>(std::move(*bytes)), last};
    }
    file_ = cached.bytes;
    lastTick_ = cached.lastTick;
}

void SdlMusicDevice::play() {
    if (!file_ || shared_->state.load() < 0)
        return;
    playing_ = true;
    std::lock_guard<std::mutex> l(shared_->m);
    shared_->queue.push_back(
        {MusicCommand::Play, ++playId_, file_, std::max<std::int32_t>(0, from_), lastTick_});
}

void SdlMusicDevice::finished(unsigned id) {
    if (id != playId_ || !playing_)
        return;
    playing_ = false;
    report(1);
}

void SdlMusicDevice::close() {
    bool wasPlaying = playing_;
    if (file_ || playing_) {
        std::lock_guard<std::mutex> l(shared_->m);
        shared_->queue.push_back({MusicCommand::Stop, ++playId_, nullptr, 0});
    }
    playing_ = false;
    file_.reset();
    if (wasPlaying)
        report(kAborted);
    notify_ = false; // a notification request lasts for one play
}

void SdlMusicDevice::report(std::int16_t code) {
    if (!notify_)
        return;
    notify_ = false;
    std::weak_ptr<Shared> w = shared_;
    post_([w, code, this] {
        if (auto s = w.lock())
            if (s->onEnd && onDone) // the device still exists
                onDone(code);
    });
}

} // namespace sdla
