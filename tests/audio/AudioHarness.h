// Real SDL audio in a test or probe: a chosen driver, a disk-driver output file, and a
// queue standing in for the game's thread.
#pragma once

#include "adapters/sdl/SdlAudio.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace audiotest {

struct Posted {
    std::mutex m;
    std::deque<std::function<void()>> q;
    sdla::Post post() {
        return [this](std::function<void()> f) {
            std::lock_guard<std::mutex> l(m);
            q.push_back(std::move(f));
        };
    }
    // Runs what was posted, for the given time.
    void pump(int ms) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            std::deque<std::function<void()>> now;
            {
                std::lock_guard<std::mutex> l(m);
                now.swap(q);
            }
            for (auto& f : now)
                f();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};

// 44.1 kHz stereo 16-bit samples written by SDL's disk driver.
inline std::vector<std::int16_t> ReadDiskOutput(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<std::int16_t> s;
    std::int16_t v;
    while (f.read(reinterpret_cast<char*>(&v), 2))
        s.push_back(v);
    return s;
}

// Index of the first and last sample louder than the threshold, or -1.
inline std::pair<long, long> LoudSpan(const std::vector<std::int16_t>& s, int threshold = 300) {
    long first = -1, last = -1;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (std::abs(s[i]) > threshold) {
            if (first < 0)
                first = static_cast<long>(i);
            last = static_cast<long>(i);
        }
    return {first, last};
}

// A tiny standard MIDI file: one piano note per beat at 120 bpm, then the end of track.
inline void WriteShortMidi(const std::string& path, int beats) {
    std::string trk;
    trk += std::string("\x00\xC0\x00", 3);
    for (int i = 0; i < beats; ++i) {
        trk += std::string("\x00\x90\x3C\x64", 4);
        trk += std::string("\x83\x60\x80\x3C\x00", 5); // 480 ticks later: off
    }
    trk += std::string("\x00\xFF\x2F\x00", 4);
    std::ofstream f(path, std::ios::binary);
    f.write("MThd\0\0\0\6\0\0\0\1\1\xE0", 14);
    std::uint32_t n = static_cast<std::uint32_t>(trk.size());
    char len[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    f.write("MTrk", 4);
    f.write(len, 4);
    f.write(trk.data(), static_cast<std::streamsize>(trk.size()));
}

} // namespace audiotest
