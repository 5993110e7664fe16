/*
 * Listens to the seam and passes inputs and state hashes on to the writer, at once outside a
 * match's frames and otherwise through a queue that confirm empties as frames become final.
 */
#include "replay/Recorder.h"

namespace q2::replay {

Recorder::Recorder(GameWindow& ss, Seam& seam, Writer& w) : ss_(ss), seam_(seam), w_(w) {
    seam_.onInput = [this](const Input& in) { put(in); };
    seam_.afterClock = [this] {
        if (w_.stopped())
            return;
        bool pixels = false;
        std::int64_t now = ss_.sys.timers.now();
        if (schedule_.due(now, pixels))
            put(Hash{now, RunHash(ss_, seam_, pixels ? Pixels::Every : Pixels::Sizes)});
    };
}

Recorder::~Recorder() {
    seam_.onInput = nullptr;
    seam_.afterClock = nullptr;
}

void Recorder::put(Record r) {
    // Goes straight to the writer only when nothing is held: a record that overtook held ones
    // would reach the file out of order.
    if (frame_ < 0 && held_.empty()) {
        if (const Input* in = std::get_if<Input>(&r))
            w_.input(*in);
        else
            w_.hash(std::get<Hash>(r).at, std::get<Hash>(r).value);
        return;
    }
    held_.push(frame_, frame_ < 0, std::move(r));
}

void Recorder::frameBegins(std::int64_t frame, std::int64_t, bool) {
    frame_ = frame;
    schedules_[frame] = schedule_;
}

void Recorder::rewind(std::int64_t frame) {
    auto it = schedules_.find(frame);
    // The schedule goes back with the frame, so the hashes that fell due in it fall due again when
    // it is run again.
    if (it != schedules_.end())
        schedule_ = it->second;
    held_.rewind(frame);
}

void Recorder::confirm(std::int64_t frame) {
    held_.release(frame, [this](Record& r) {
        if (const Input* in = std::get_if<Input>(&r))
            w_.input(*in);
        else
            w_.hash(std::get<Hash>(r).at, std::get<Hash>(r).value);
    });
    schedules_.erase(schedules_.begin(), schedules_.upper_bound(frame));
}

} // namespace q2::replay
