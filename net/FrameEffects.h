// What a match's game does outside itself, as its frames may run again: a sound belongs to its
// frame and is played once, when the frame first runs (one heard only when the frame runs
// again is played late while the frame is at most 50 ms old, else dropped); music commands
// wait until their frame is final; the help opens only on a frame's first run. Outside any
// frame (the music's own report that a piece ended, say) everything goes out in order.
#pragma once

#include "platform/Services.h"
#include "replay/Frames.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace q2::net {

constexpr std::int64_t kLateSoundMs = 50;

class FrameEffects : public plat::WavePlayer,
                     public plat::MusicDevice,
                     public plat::HelpViewer,
                     public replay::FrameListener {
  public:
    FrameEffects(plat::WavePlayer& wave, plat::MusicDevice& music, plat::HelpViewer& help);
    ~FrameEffects() override;
    FrameEffects(const FrameEffects&) = delete;
    FrameEffects& operator=(const FrameEffects&) = delete;

    void play(const std::string& file) override;
    void setFileName(const std::string& name) override;
    void command(const std::string& word) override;
    void setNotify(bool on) override;
    void setFrom(std::int32_t pos) override;
    void winHelp(const std::string& file, int command, int data) override;

    void frameBegins(std::int64_t frame, std::int64_t newest, bool again) override;
    void frameEnds() override { frame_ = -1; }
    void rewind(std::int64_t frame) override;
    void confirm(std::int64_t frame) override;

    struct Stats {
        std::uint64_t played = 0, late = 0, dropped = 0;
    };
    const Stats& stats() const { return stats_; }

  private:
    struct Music {
        enum Op { FileName, Command, Notify, From } op;
        std::string text;
        std::int32_t n = 0;
    };
    void music(Music m);
    void out(const Music& m);
    plat::WavePlayer& wave_;
    plat::MusicDevice& music_;
    plat::HelpViewer& help_;
    std::int64_t frame_ = -1, newest_ = -1;
    bool again_ = false;
    // Each frame's sounds as played, and whether this run has heard each yet.
    struct Sound {
        std::string file;
        bool heard;
    };
    std::map<std::int64_t, std::vector<Sound>> sounds_;
    replay::FrameQueue<Music> held_;
    Stats stats_;
};

} // namespace q2::net
