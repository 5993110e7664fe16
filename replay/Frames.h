// What a game run in frames that may run again (a network match that rolls back) tells those
// who act outside it: the effects, the recording. A frame runs first, may run again after a
// correction, and is final once confirmed; what it did outside is held until then, or (a sound)
// done once.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>

namespace q2::replay {

class FrameListener {
  public:
    virtual ~FrameListener() = default;
    // A frame's run begins; `again` when it ran before. `newest`: the newest frame run so far.
    virtual void frameBegins(std::int64_t frame, std::int64_t newest, bool again) = 0;
    // The frame's run is over: what happens now belongs to no frame.
    virtual void frameEnds() = 0;
    // Frames from `frame` on are about to run again: what they held goes.
    virtual void rewind(std::int64_t frame) = 0;
    // Frames through `frame` are final (the last call of a match passes the newest frame run).
    virtual void confirm(std::int64_t frame) = 0;
};

// Things done by frames, held in order until their frame is final. Something done outside
// any frame stays in its place in the order and is never taken back.
template <class T> class FrameQueue {
  public:
    void push(std::int64_t frame, bool kept, T t) { q_.push_back({frame, kept, std::move(t)}); }
    bool empty() const { return q_.empty(); }
    std::size_t size() const { return q_.size(); }
    void rewind(std::int64_t frame) {
        std::deque<Entry> keep;
        for (Entry& e : q_)
            if (e.kept || e.frame < frame)
                keep.push_back(std::move(e));
        q_.swap(keep);
    }
    // Hands out, in order, what is final through `frame`.
    template <class Fn> void release(std::int64_t frame, Fn&& fn) {
        while (!q_.empty() && (q_.front().kept || q_.front().frame <= frame)) {
            Entry e = std::move(q_.front());
            q_.pop_front();
            fn(e.t);
        }
    }

  private:
    struct Entry {
        std::int64_t frame;
        bool kept;
        T t;
    };
    std::deque<Entry> q_;
};

} // namespace q2::replay
