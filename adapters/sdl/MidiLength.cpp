// Reads a standard MIDI file far enough to know how long it plays: every track's events
// with their delta times, and the tempo changes.
#include "adapters/sdl/SdlAudio.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace sdla {

namespace {

// A cursor that cannot read beyond `end`, which must lie within `d`: a read there yields 0 and
// parks `pos` at end + 1, so ok() turns false and callers need not check each byte.
struct Reader {
    const std::vector<unsigned char>& d;
    std::size_t pos;
    std::size_t end;
    bool ok() const { return pos <= end; }
    unsigned byte() { return pos < end ? d[pos++] : (pos = end + 1, 0u); }
    std::uint32_t be(int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | byte();
        return v;
    }
    // Seven bits a byte, the high bit set while more follow: 0x81 0x48 gives 1 << 7 | 0x48 = 200.
    // It stops after four bytes, so damaged data cannot keep it reading.
    std::uint32_t varLen() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            unsigned b = byte();
            v = v << 7 | (b & 0x7F);
            if (!(b & 0x80))
                break;
        }
        return v;
    }
};

struct Timing {
    unsigned division = 0;                                       // ticks per beat; 0: unreadable
    std::vector<std::pair<std::uint64_t, std::uint32_t>> tempos; // tick, microseconds per beat
    std::uint64_t lastTick = 0;
};

Timing ReadTiming(const std::vector<unsigned char>& d) {
    Timing out;
    if (d.size() < 14 || !std::equal(d.begin(), d.begin() + 4, "MThd"))
        return out;
    Reader h{d, 8, d.size()};
    h.be(2);
    unsigned tracks = h.be(2);
    unsigned division = h.be(2);
    // A set top bit means SMPTE time instead of ticks per beat, and zero would later be divided
    // by; both leave out.division at 0, which the callers check.
    if (division == 0 || (division & 0x8000))
        return out;
    auto& tempos = out.tempos;
    std::uint64_t& lastTick = out.lastTick;
    std::size_t pos = 14;
    for (unsigned t = 0; t < tracks && pos + 8 <= d.size(); ++t) {
        Reader r{d, pos + 4, d.size()};
        std::uint32_t len = r.be(4);
        std::size_t end = std::min(d.size(), r.pos + len);
        r.end = end;
        std::uint64_t tick = 0;
        unsigned status = 0;
        while (r.pos < end && r.ok()) {
            tick += r.varLen();
            unsigned b = r.byte();
            if (b == 0xFF) {
                unsigned type = r.byte();
                std::uint32_t n = r.varLen();
                if (type == 0x51 && n == 3)
                    tempos.emplace_back(tick, r.be(3));
                else
                    r.pos += n;
                if (type == 0x2F)
                    break;
            } else if (b == 0xF0 || b == 0xF7) {
                // The right side is evaluated first, so the length is added to a position already
                // behind its own bytes.
                r.pos += r.varLen();
            } else {
                // Without a new status byte the last one still holds and `b` was the first data
                // byte, so the reader steps back to take it again below.
                if (b & 0x80)
                    status = b;
                else
                    --r.pos; // running status
                r.byte();
                unsigned kind = status & 0xF0;
                if (kind != 0xC0 && kind != 0xD0)
                    r.byte();
            }
        }
        lastTick = std::max(lastTick, tick);
        pos = end;
    }
    // Changes may come from several tracks, and the callers walk them in tick order.
    std::sort(tempos.begin(), tempos.end());
    out.division = division;
    return out;
}

} // namespace

std::optional<std::vector<unsigned char>> ReadFileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f.is_open())
        return std::nullopt;
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)),
                                      std::istreambuf_iterator<char>());
}

// Adds up the spans between tempo changes, each at the tempo in force before the change. At 480
// ticks a beat, 960 ticks with a change to 250000 at tick 480 last 500 + 250 = 750 ms.
double MidiLengthMs(const std::string& path) {
    Timing t = ReadTiming(ReadFileBytes(path).value_or(std::vector<unsigned char>{}));
    if (t.division == 0)
        return 0;
    double ms = 0;
    std::uint64_t at = 0;
    std::uint32_t tempo = 500000;
    for (auto& [tick, us] : t.tempos) {
        if (tick > t.lastTick)
            break;
        ms += static_cast<double>(tick - at) * tempo / t.division / 1000.0;
        at = tick;
        tempo = us;
    }
    ms += static_cast<double>(t.lastTick - at) * tempo / t.division / 1000.0;
    return ms;
}

std::uint64_t MidiLastTick(const std::vector<unsigned char>& file) {
    return ReadTiming(file).lastTick;
}

// Passes whole spans while they fit in `ms`, then turns the rest into ticks at the tempo reached.
// With 480 ticks a beat and a change to 250000 at tick 480, 600 ms is tick 480 + 100 * 1000 * 480
// / 250000 = 672. Beyond the last event the count runs on.
std::uint64_t MidiTickAtMs(const std::vector<unsigned char>& file, double ms) {
    Timing t = ReadTiming(file);
    if (t.division == 0 || ms <= 0)
        return 0;
    double done = 0;
    std::uint64_t at = 0;
    std::uint32_t tempo = 500000;
    for (auto& [tick, us] : t.tempos) {
        double span = static_cast<double>(tick - at) * tempo / t.division / 1000.0;
        if (done + span > ms)
            break;
        done += span;
        at = tick;
        tempo = us;
    }
    return at + static_cast<std::uint64_t>((ms - done) * 1000.0 * t.division / tempo);
}

} // namespace sdla
