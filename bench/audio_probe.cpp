// Audio figures on SDL's disk driver: how long each music command and effect call holds
// the game's thread, the delay from a call to its first sound, the silence at a piece's
// restart through the repeat rule, the peak of the loudest effect over each piece, and the
// mixer's missed buffers while music plays on a busy machine.
#include "Quantile.h"
#include "tests/audio/AudioHarness.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include <SDL_mixer.h>

using namespace audiotest;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

const char* kPieces[] = {"findout.mid", "t_kjm_05.mid", "air.mid"};
const char* kEffects[] = {"FIN.wav", "FON'.wav", "FON.wav", "PECO.wav",
                          "bon.wav", "can.wav",  "pon.wav"};
constexpr double kRate = 44100.0 * 2; // stereo samples per second

// The disk driver writes in real time: the sample index of a wall-clock moment is
// (moment - opening) × rate, less the lag between the clock and the file (the device opens
// a little after `opened`), read off when the file is read.
struct DiskClock {
    Clock::time_point opened = Clock::now();
    long lag = 0;
    std::vector<std::int16_t> read(const std::string& path) {
        auto now = Clock::now();
        auto s = ReadDiskOutput(path);
        lag = raw(now) - static_cast<long>(s.size());
        return s;
    }
    long raw(Clock::time_point t) const {
        return static_cast<long>(std::chrono::duration<double>(t - opened).count() * kRate);
    }
    long at(Clock::time_point t) const { return raw(t) - lag; }
};

long FirstLoudFrom(const std::vector<std::int16_t>& s, long from, int threshold = 300) {
    for (long i = std::max(0L, from); i < static_cast<long>(s.size()); ++i)
        if (std::abs(s[static_cast<std::size_t>(i)]) > threshold)
            return i;
    return -1;
}

// Every buffer the mixer hands to the device: when (on the steady clock), how long, and
// where its first sample that is not silence lies (-1: all silence).
struct Buffers {
    struct One {
        Clock::time_point at;
        int frames;
        long firstSound;
    };
    std::mutex m;
    std::vector<One> all;
    static void PostMix(void* self, Uint8* stream, int len) {
        auto* b = static_cast<Buffers*>(self);
        auto* s = reinterpret_cast<const std::int16_t*>(stream);
        long first = -1;
        for (int i = 0; i < len / 2; ++i)
            if (s[i] != 0) {
                first = i / 2;
                break;
            }
        std::lock_guard<std::mutex> l(b->m);
        b->all.push_back({Clock::now(), len / 4, first});
    }
    std::vector<One> take() {
        std::lock_guard<std::mutex> l(m);
        std::vector<One> out;
        out.swap(all);
        return out;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: audio_probe DATA_DIR\n");
        return 2;
    }
    fs::path tmp = fs::temp_directory_path() / ("q2-audio-probe-" + std::to_string(::getpid()));
    fs::create_directories(tmp);
    std::string out = (tmp / "out.raw").string();
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    fs::current_path(argv[1]);

    // 1. Blocking and first sounds, from start-up on, as the game calls.
    std::map<std::string, double> longest;
    double firstAtStartMs = 0, firstLoadedMs = 0;
    {
        Posted posted;
        std::ostringstream err;
        sdla::OnceLog log(err);
        DiskClock disk;
        sdla::SdlAudio audio(log);
        sdla::SdlWavePlayer wave(audio, log);
        sdla::SdlMusicDevice music(audio, log, posted.post());
        auto timed = [&](const std::string& what, auto&& call) {
            auto t0 = Clock::now();
            call();
            longest[what] = std::max(longest[what], Ms(Clock::now() - t0));
        };
        auto startPiece = [&](const char* piece) {
            timed("setFileName", [&] { music.setFileName(piece); });
            timed("open", [&] { music.command("open"); });
            timed("play", [&] { music.command("PLAY"); });
            timed("notify", [&] { music.setNotify(true); });
        };
        // A piece asked for at once, while the soundfont is still loading.
        auto startCall = Clock::now();
        startPiece("findout.mid");
        posted.pump(1000);
        auto s = disk.read(out);
        firstAtStartMs =
            (FirstLoudFrom(s, disk.at(startCall)) - disk.at(startCall)) / kRate * 1000.0;
        timed("close", [&] { music.command("close"); });
        posted.pump(300);
        // Every piece and effect, now that the synthesiser is loaded.
        music.waitUntilLoaded();
        for (int round = 0; round < 3; ++round)
            for (const char* piece : kPieces) {
                startPiece(piece);
                for (const char* e : kEffects)
                    timed("effect", [&] { wave.play(e); });
                posted.pump(150);
                timed("close", [&] { music.command("close"); });
            }
        posted.pump(500); // quiet
        // From the call to the first sample that is not silence, as the mixer hands it on.
        Buffers buffers;
        Mix_SetPostMix(&Buffers::PostMix, &buffers);
        auto call = Clock::now();
        startPiece("findout.mid");
        posted.pump(600);
        music.command("close");
        Mix_SetPostMix(nullptr, nullptr);
        for (const Buffers::One& b : buffers.take())
            if (b.at >= call && b.firstSound >= 0) {
                firstLoadedMs = Ms(b.at - call) + b.firstSound * 1000.0 / 44100;
                break;
            }
    }

    // 2. Restart gap: a two-second piece, restarted by the game's repeat rule on code 1.
    double gapMs;
    {
        std::string mid = (tmp / "loop.mid").string();
        WriteShortMidi(mid, 4);
        Posted posted;
        std::ostringstream err;
        sdla::OnceLog log(err);
        sdla::SdlAudio audio(log);
        sdla::SdlMusicDevice music(audio, log, posted.post());
        music.waitUntilLoaded();
        music.onDone = [&](std::int16_t code) {
            if (code != 1)
                return;
            music.setFrom(0);
            music.setNotify(true);
            music.command("play");
        };
        music.setFileName(mid);
        music.command("open");
        music.command("PLAY");
        music.setNotify(true);
        posted.pump(5000);
        music.command("close");
        auto s = ReadDiskOutput(out);
        auto [first, last] = LoudSpan(s, 100);
        long longest = 0, run = 0;
        for (long i = first; i <= last && i >= 0; ++i) {
            run = std::abs(s[static_cast<std::size_t>(i)]) > 100 ? 0 : run + 1;
            longest = std::max(longest, run);
        }
        gapMs = longest / kRate * 1000.0;
    }

    // 3. Effect latency at random moments: from the call to the first sample that is not
    // silence, as the mixer hands it to the device (that buffer's moment plus the sample's
    // place in it). Silence before each call; the mixer's buffer bounds it.
    std::vector<double> effectLate;
    int bufferFrames = 0;
    {
        std::ostringstream err;
        sdla::OnceLog log(err);
        sdla::SdlAudio audio(log);
        sdla::SdlWavePlayer wave(audio, log);
        Buffers buffers;
        Mix_SetPostMix(&Buffers::PostMix, &buffers);
        std::mt19937 random(2026);
        std::uniform_int_distribution<int> quiet(40, 90);
        for (int i = 0; i < 150; ++i) {
            Mix_HaltChannel(-1);
            std::this_thread::sleep_for(std::chrono::milliseconds(quiet(random)));
            buffers.take();
            auto call = Clock::now();
            wave.play("pon.wav");
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            for (const Buffers::One& b : buffers.take()) {
                bufferFrames = b.frames;
                if (b.firstSound < 0 || b.at < call)
                    continue;
                effectLate.push_back(Ms(b.at - call) + b.firstSound * 1000.0 / 44100);
                break;
            }
        }
        Mix_SetPostMix(nullptr, nullptr);
    }

    // 4. Missed buffers: music playing for 8 s while every core is kept busy; a buffer that
    // comes more than one buffer's time after the one before has left the device waiting.
    int underruns = 0, buffersSeen = 0;
    double worstGapMs = 0;
    {
        Posted posted;
        std::ostringstream err;
        sdla::OnceLog log(err);
        sdla::SdlAudio audio(log);
        sdla::SdlMusicDevice music(audio, log, posted.post());
        music.waitUntilLoaded();
        Buffers buffers;
        Mix_SetPostMix(&Buffers::PostMix, &buffers);
        music.setFileName("findout.mid");
        music.command("open");
        music.command("PLAY");
        posted.pump(300);
        buffers.take();
        std::atomic<bool> busy{true};
        std::vector<std::thread> burners;
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
            burners.emplace_back([&] {
                volatile std::uint64_t x = 0;
                while (busy.load(std::memory_order_relaxed))
                    x = x + 1;
            });
        posted.pump(8000);
        busy = false;
        for (auto& t : burners)
            t.join();
        auto all = buffers.take();
        Mix_SetPostMix(nullptr, nullptr);
        music.command("close");
        posted.pump(100);
        for (std::size_t i = 1; i < all.size(); ++i) {
            double gap = Ms(all[i].at - all[i - 1].at);
            double period = all[i].frames * 1000.0 / 44100;
            worstGapMs = std::max(worstGapMs, gap);
            underruns += gap > 2 * period;
        }
        buffersSeen = static_cast<int>(all.size());
    }

    // 5. Headroom: the loudest effect over the loudest passage of each piece, mixed by the
    // real mixer (the piece started just before its peak), and the off-line bound.
    std::printf("audio (SDL disk driver)                                  ms\n");
    for (const char* what : {"setFileName", "open", "play", "notify", "close", "effect"})
        std::printf("  longest %-12s call on the game's thread   %8.2f\n", what, longest[what]);
    std::printf("  effect at random moments, call to first sample that is not silence:\n"
                "    p50 %.1f  p99 %.1f  (%zu calls; goal: one mixer buffer, %.1f, + 2)\n",
                Quantile(effectLate, 0.5), Quantile(effectLate, 0.99), effectLate.size(),
                bufferFrames * 1000.0 / 44100);
    std::printf("  mixer with music on %u busy cores, 8 s: %d of %d buffers late (worst gap "
                "%.1f ms)\n",
                std::max(1u, std::thread::hardware_concurrency()), underruns, buffersSeen,
                worstGapMs);
    std::printf("  music: play to first sample, synthesiser loaded  %8.1f\n", firstLoadedMs);
    std::printf("  music: play at start-up to first sound           %8.1f\n", firstAtStartMs);
    std::printf("  music: longest silence at restart                %8.1f\n", gapMs);
    std::printf("headroom: loudest effect over each piece's loudest passage (1.0 = full scale)\n");
    {
        std::ostringstream err;
        sdla::OnceLog log(err);
        DiskClock disk;
        sdla::SdlAudio audio(log);
        sdla::SdlWavePlayer wave(audio, log);
        Posted posted;
        sdla::SdlMusicDevice music(audio, log, posted.post());
        music.waitUntilLoaded();
        std::string loudest;
        double loudestPeak = 0;
        for (const char* e : kEffects) {
            sdla::Level l = sdla::EffectLevel(e);
            if (l.peak * l.rms > loudestPeak) {
                loudestPeak = l.peak * l.rms;
                loudest = e;
            }
        }
        sdla::Level effect = sdla::EffectLevel(loudest);
        const double volume = sdla::SdlAudio::kEffectVolume / 128.0;
        for (const char* piece : kPieces) {
            sdla::Level m = sdla::MusicLevel(piece);
            // Start the piece 150 ms before its peak and lay the effect's peak over it.
            music.setFrom(static_cast<std::int32_t>(std::max(0.0, m.peakAtMs - 150)));
            music.setFileName(piece);
            music.command("open");
            auto call = Clock::now();
            music.command("play");
            posted.pump(static_cast<int>(std::max(0.0, 150 - effect.peakAtMs)));
            wave.play(loudest);
            posted.pump(600);
            music.command("close");
            posted.pump(100);
            auto s = disk.read(out);
            int peak = 0, full = 0;
            for (long i = std::max(0L, disk.at(call)); i < static_cast<long>(s.size()); ++i) {
                int v = std::abs(s[static_cast<std::size_t>(i)]);
                peak = std::max(peak, v);
                full += v >= 32767;
            }
            std::printf("  %-13s + %-9s mixed peak %5.3f (%d at full scale); bound %5.3f\n", piece,
                        loudest.c_str(), peak / 32768.0, full, m.peak + effect.peak * volume);
        }
    }
    fs::remove_all(tmp);
    return 0;
}
