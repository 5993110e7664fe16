// Records a live run through the seam.
#pragma once

#include "game/GameWindow.h"
#include "replay/Format.h"
#include "replay/Frames.h"
#include "replay/Seam.h"

#include <map>
#include <variant>

namespace q2::replay {

// Records a live run: every input through the seam, and the state hashes on schedule. In a
// match that rolls back, what each frame records is held until the frame is final, so the
// recording holds what both sides confirmed: a frame run again records anew.
class Recorder : public FrameListener {
  public:
    Recorder(GameWindow& ss, Seam& seam, Writer& w);
    ~Recorder() override;

    void frameBegins(std::int64_t frame, std::int64_t newest, bool again) override;
    void frameEnds() override { frame_ = -1; }
    void rewind(std::int64_t frame) override;
    void confirm(std::int64_t frame) override;

  private:
    struct Hash {
        std::int64_t at;
        std::uint32_t value;
    };
    using Record = std::variant<Input, Hash>;
    void put(Record r);
    GameWindow& ss_;
    Seam& seam_;
    Writer& w_;
    HashSchedule schedule_;
    std::int64_t frame_ = -1;                        // the frame running, if any
    FrameQueue<Record> held_;                        // records of frames not yet final
    std::map<std::int64_t, HashSchedule> schedules_; // the schedule as each held frame began
};

} // namespace q2::replay
