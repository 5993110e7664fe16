/*
 * Stands between the game and the real sound, music and help devices while frames may run more
 * than once. frameBegins() and frameEnds() bracket each run, and calls made between them are
 * judged by that frame number and by whether it is a rerun. Sounds are matched against a per-frame
 * record, music waits in a queue, and confirm() releases the music and forgets the record.
 */
#include "net/FrameEffects.h"

#include "net/Wire.h"

namespace q2::net {

FrameEffects::FrameEffects(plat::WavePlayer& wave, plat::MusicDevice& music, plat::HelpViewer& help)
    : wave_(wave), music_(music), help_(help) {
    music_.onDone = [this](std::int16_t code) {
        if (onDone)
            onDone(code);
    };
}

// The device is held by reference and its callback captures this object, so the callback must go
// first.
FrameEffects::~FrameEffects() {
    music_.onDone = nullptr;
}

void FrameEffects::play(const std::string& file) {
    if (frame_ < 0) {
        wave_.play(file);
        ++stats_.played;
        return;
    }
    std::vector<Sound>& heard = sounds_[frame_];
    // Each request uses up one unheard entry, so a file played twice in a frame needs two. Entries
    // a rerun doesn't ask for stay, and a later rerun can still match them.
    if (again_)
        for (Sound& s : heard)
            if (!s.heard && s.file == file) {
                s.heard = true; // played when the frame first ran
                return;
            }
    heard.push_back({file, true});
    if (!again_) {
        wave_.play(file);
        // With 10 ms frames and the newest at 105, frame 100 is 50 ms old and still plays; frame
        // 99 is dropped.
        ++stats_.played;
    } else if ((newest_ - frame_) * kFrameMs <= kLateSoundMs) {
        wave_.play(file);
        ++stats_.late;
    } else {
        ++stats_.dropped;
    }
}

void FrameEffects::music(Music m) {
    // Even outside a frame, a command queues behind any still held, or it would overtake them.
    if (frame_ < 0 && held_.empty())
        out(m);
    else
        held_.push(frame_, frame_ < 0, std::move(m));
}

void FrameEffects::out(const Music& m) {
    switch (m.op) {
    case Music::FileName:
        music_.setFileName(m.text);
        break;
    case Music::Command:
        music_.command(m.text);
        break;
    case Music::Notify:
        music_.setNotify(m.n != 0);
        break;
    case Music::From:
        music_.setFrom(m.n);
        break;
    }
}

void FrameEffects::setFileName(const std::string& name) {
    music({Music::FileName, name, 0});
}
void FrameEffects::command(const std::string& word) {
    music({Music::Command, word, 0});
}
void FrameEffects::setNotify(bool on) {
    music({Music::Notify, {}, on ? 1 : 0});
}
void FrameEffects::setFrom(std::int32_t pos) {
    music({Music::From, {}, pos});
}

void FrameEffects::winHelp(const std::string& file, int command, int data) {
    if (!again_ || frame_ < 0)
        help_.winHelp(file, command, data);
}

void FrameEffects::frameBegins(std::int64_t frame, std::int64_t newest, bool again) {
    frame_ = frame;
    newest_ = newest;
    again_ = again;
    if (again) {
        auto it = sounds_.find(frame);
        if (it != sounds_.end())
            for (Sound& s : it->second)
                s.heard = false;
    }
}

// The sound record stays: those sounds were already heard, and the rerun is matched against it.
void FrameEffects::rewind(std::int64_t frame) {
    held_.rewind(frame);
}

void FrameEffects::confirm(std::int64_t frame) {
    held_.release(frame, [this](const Music& m) { out(m); });
    sounds_.erase(sounds_.begin(), sounds_.upper_bound(frame));
}

} // namespace q2::net
