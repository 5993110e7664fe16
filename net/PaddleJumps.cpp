#include "net/PaddleJumps.h"

#include <algorithm>
#include <cstdlib>

namespace q2::net {

void PaddleJumps::frameBegins(std::int64_t frame, std::int64_t newest, bool) {
    frame_ = frame;
    newest_ = newest;
}

void PaddleJumps::frameEnds() {
    if (frame_ != newest_)
        return; // a frame run again on the way to the newest
    shown_ = otherX();
    if (!rewound_)
        return;
    rewound_ = false;
    const int jump = std::min<int>(std::abs(shown_ - before_), counts_.size() - 1);
    ++counts_[static_cast<std::size_t>(jump)];
}

void PaddleJumps::rewind(std::int64_t) {
    // Where the newest frame had it, before the frames since `frame` run again.
    before_ = shown_;
    rewound_ = true;
}

std::uint64_t PaddleJumps::corrections() const {
    std::uint64_t all = 0;
    for (std::uint64_t n : counts_)
        all += n;
    return all;
}

int PaddleJumps::quantile(double q) const {
    const std::uint64_t all = corrections();
    const auto want = static_cast<std::uint64_t>(q * static_cast<double>(all > 0 ? all - 1 : 0));
    std::uint64_t seen = 0;
    for (std::size_t px = 0; px < counts_.size(); ++px) {
        seen += counts_[px];
        if (seen > want)
            return static_cast<int>(px);
    }
    return 0;
}

} // namespace q2::net
