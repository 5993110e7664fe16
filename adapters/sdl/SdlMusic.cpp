// The MIDI music device: the game's commands queued to the audio thread, the synthesiser
// loaded on a thread of its own, the music rendered into the mixer.
#include "adapters/sdl/SdlAudio.h"

#include "adapters/sdl/Synth.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace sdla {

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
