// Audio figures on SDL's disk driver: the delay from an effect's play call to its first
// non-silent sample, and the silence at a piece's restart through the repeat rule.
#include "tests/audio/AudioHarness.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

using namespace audiotest;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: audio_probe DATA_DIR\n");
        return 2;
    }
    fs::path tmp = fs::temp_directory_path() / "q2-audio-probe";
    fs::create_directories(tmp);
    std::string out = (tmp / "out.raw").string();
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    fs::current_path(argv[1]);
    const double rate = 44100.0 * 2;

    // Effect latency: the file grows in real time, so the sample index of a wall-clock
    // moment is (moment - opening) × rate.
    double effectMs;
    {
        std::ostringstream err;
        sdla::OnceLog log(err);
        auto opened = std::chrono::steady_clock::now();
        sdla::SdlAudio audio(log);
        sdla::SdlWavePlayer wave(audio, log);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        auto called = std::chrono::steady_clock::now();
        wave.play("pon.wav");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        auto s = ReadDiskOutput(out);
        double calledAt = std::chrono::duration<double>(called - opened).count();
        effectMs = (LoudSpan(s).first / rate - calledAt) * 1000.0;
    }

    // Restart gap: a two-second piece, restarted by the game's repeat rule on code 1.
    double gapMs;
    {
        std::string mid = (tmp / "loop.mid").string();
        WriteShortMidi(mid, 4);
        Posted posted;
        std::ostringstream err;
        sdla::OnceLog log(err);
        sdla::SdlAudio audio(log);
        sdla::SdlMusicDevice music(audio, log, posted.post());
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
        posted.pump(3000);
        music.command("close");
        auto s = ReadDiskOutput(out);
        // The longest quiet stretch between the first and last loud sample.
        auto [first, last] = LoudSpan(s, 100);
        long longest = 0, run = 0;
        for (long i = first; i <= last && i >= 0; ++i) {
            run = std::abs(s[static_cast<std::size_t>(i)]) > 100 ? 0 : run + 1;
            longest = std::max(longest, run);
        }
        gapMs = longest / rate * 1000.0;
    }
    fs::remove_all(tmp);
    std::printf("audio (SDL disk driver)                      ms\n");
    std::printf("  effect: play call to first sound     %8.1f\n", effectMs);
    std::printf("  music: longest silence at restart    %8.1f\n", gapMs);
    return 0;
}
