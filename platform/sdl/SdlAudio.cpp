#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <mutex>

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
    Mix_Init(MIX_INIT_MID);
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        log.say(std::string("no sound: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(1);
    open_ = true;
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

// The mixer's finished hook runs on the audio thread and the end timer on SDL's timer
// thread; both only compare the current play's number and hand the work to the game's thread.
struct SdlMusicDevice::Shared {
    std::mutex m;
    SdlMusicDevice* device = nullptr;
    unsigned playId = 0;
    bool deliberateStop = false;
    Post post;

    // Asks the game's thread to end play `id` if it is still the current one.
    void postFinished(unsigned id) {
        std::weak_ptr<Shared> w = self;
        post([w, id] {
            if (auto s = w.lock())
                if (s->device)
                    s->device->finished(id);
        });
    }
    std::weak_ptr<Shared> self;
};

namespace {
// The mixer has one finished hook and one music stream: the device that uses them.
std::mutex g_currentMutex;
std::weak_ptr<SdlMusicDevice::Shared> g_current;

std::shared_ptr<SdlMusicDevice::Shared> Current() {
    std::lock_guard<std::mutex> l(g_currentMutex);
    return g_current.lock();
}
} // namespace

void SdlMusicDevice::MusicFinished() {
    if (auto s = Current()) {
        std::lock_guard<std::mutex> l(s->m);
        if (s->device && !s->deliberateStop)
            s->postFinished(s->playId);
    }
}

Uint32 SdlMusicDevice::EndTimer(Uint32, void* playId) {
    auto id = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(playId));
    if (auto s = Current()) {
        std::lock_guard<std::mutex> l(s->m);
        if (s->device && s->playId == id)
            s->postFinished(id);
    }
    return 0;
}

SdlMusicDevice::SdlMusicDevice(SdlAudio& audio, OnceLog& log, Post post)
    : audio_(audio), log_(log), post_(std::move(post)), shared_(std::make_shared<Shared>()) {
    shared_->device = this;
    shared_->post = post_;
    shared_->self = shared_;
    {
        std::lock_guard<std::mutex> l(g_currentMutex);
        g_current = shared_;
    }
    // A play that the mixer ends by itself (before the device's own end timer) counts too.
    if (audio_.open())
        Mix_HookMusicFinished(MusicFinished);
}

SdlMusicDevice::~SdlMusicDevice() {
    {
        std::lock_guard<std::mutex> l(shared_->m);
        shared_->device = nullptr;
    }
    stopQuietly();
    if (audio_.open())
        Mix_HookMusicFinished(nullptr);
    if (music_)
        Mix_FreeMusic(music_);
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
    if (!audio_.open())
        return;
    if (music_)
        close();
    notify_ = false; // a notification request lasts for one play
    if (!files_)
        return;
    music_ = Mix_LoadMUS(fileName_.c_str());
    if (!music_) {
        log_.say("cannot play music " + fileName_ + ": " + Mix_GetError());
        return;
    }
    openName_ = fileName_;
    lengthMs_ = MidiLengthMs(fileName_);
}

// Ends whatever plays without a report: the end timer is dropped, the play number moves on
// (so a report already on its way finds it stale) and the mixer's hook is told to stay quiet.
void SdlMusicDevice::stopQuietly() {
    if (endTimer_) {
        SDL_RemoveTimer(endTimer_);
        endTimer_ = 0;
    }
    {
        std::lock_guard<std::mutex> l(shared_->m);
        shared_->deliberateStop = true;
        shared_->playId = ++playId_;
    }
    if (audio_.open())
        Mix_HaltMusic();
    playing_ = false;
}

void SdlMusicDevice::play() {
    if (!music_)
        return;
    stopQuietly();
    unsigned id;
    {
        std::lock_guard<std::mutex> l(shared_->m);
        id = playId_;
        shared_->deliberateStop = false;
    }
    if (Mix_PlayMusic(music_, 1) != 0) {
        log_.say("cannot play music " + openName_ + ": " + Mix_GetError());
        return;
    }
    if (from_ > 0)
        Mix_SetMusicPosition(from_ / 1000.0);
    playing_ = true;
    // The synthesiser lets the last notes ring for a while before it reports the end: the
    // device ends the play itself when the file's last event has sounded.
    double remaining = lengthMs_ - std::max<std::int32_t>(0, from_);
    if (remaining > 0)
        endTimer_ = SDL_AddTimer(static_cast<Uint32>(remaining), EndTimer,
                                 reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)));
}

void SdlMusicDevice::finished(unsigned id) {
    if (id != playId_ || !playing_)
        return;
    stopQuietly();
    report(1);
}

void SdlMusicDevice::close() {
    bool wasPlaying = playing_;
    stopQuietly();
    if (music_) {
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }
    if (wasPlaying)
        report(kAborted);
    notify_ = false; // a notification request lasts for one play
}

void SdlMusicDevice::report(std::int16_t code) {
    if (!notify_)
        return;
    notify_ = false;
    std::weak_ptr<Shared> w = shared_;
    post_([w, code] {
        if (auto s = w.lock())
            if (s->device && s->device->onDone)
                s->device->onDone(code);
    });
}

} // namespace sdla
