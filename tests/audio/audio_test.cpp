// Real audio through SDL2_mixer on SDL's disk and dummy drivers, and the bad conditions
// in which the game must stay silent and keep going.
#include "tests/audio/AudioHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace audiotest;

// Gives each test a folder of its own, named after the process and the test so that runs side by
// side do not share files, and points SDL at an output file inside it. The environment is set
// afresh here, before a test opens audio, because some tests change the driver and the soundfont
// variables and do not put them back.
class Audio : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("q2audio-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        out_ = (dir_ / "out.raw").string();
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", out_.c_str(), 1);
        ::unsetenv("SDL_FORCE_SOUNDFONTS");
        ::unsetenv("SDL_SOUNDFONTS");
        old_ = fs::current_path();
        fs::current_path(QUENDLE2_TEST_DATA_DIR); // the game's data folder, as at run time
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    fs::path dir_;
    std::string out_;
    fs::path old_;
    std::ostringstream err_;
};

// LoudSpan counts left and right samples apart, so spans are compared with 88200 a second: 3/10 of
// it is 26460, or 0.3 s.
constexpr long kRate = 44100 * 2; // stereo samples per second

// A music device on the test's driver, with the game's thread standing by and its Done
// codes recorded.
struct MusicRig {
    // Members are built in the order they are declared, and these use ones above them: audio needs
    // the log, music needs the audio, the log and the queue. They go in reverse, so the music
    // device leaves before what it refers to.
    explicit MusicRig(std::ostream& err) : log(err), audio(log), music(audio, log, posted.post()) {
        music.onDone = [this](std::int16_t c) { codes.push_back(c); };
    }
    Posted posted;
    sdla::OnceLog log;
    sdla::SdlAudio audio;
    sdla::SdlMusicDevice music;
    std::vector<int> codes;
};

TEST_F(Audio, AnEffectSoundsAndANewOneCutsItOff) {
    long span1, span2;
    {
        sdla::OnceLog log(err_);
        sdla::SdlAudio audio(log);
        ASSERT_TRUE(audio.open());
        sdla::SdlWavePlayer wave(audio, log);
        wave.play("FIN.wav"); // half a second long
        std::this_thread::sleep_for(std::chrono::milliseconds(900));
    }
    // The block has closed the device, so the file is finished; it is read now because the next
    // device writes to the same path.
    auto s = ReadDiskOutput(out_);
    auto [f1, l1] = LoudSpan(s);
    ASSERT_GE(f1, 0) << "non-silent samples";
    span1 = l1 - f1;
    {
        sdla::OnceLog log(err_);
        sdla::SdlAudio audio(log);
        sdla::SdlWavePlayer wave(audio, log);
        wave.play("FIN.wav");
        // The cut comes after about 50 ms and can.wav adds under 100, so some 150 ms of sound is
        // expected against the limit of 250; FIN.wav left to play out would pass 300.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        wave.play("can.wav"); // under a tenth of a second
        std::this_thread::sleep_for(std::chrono::milliseconds(900));
    }
    auto t = ReadDiskOutput(out_);
    auto [f2, l2] = LoudSpan(t);
    span2 = l2 - f2;
    EXPECT_GT(span1, kRate * 3 / 10) << "the long effect plays out";
    EXPECT_LT(span2, kRate * 25 / 100) << "the second effect replaced the first";
    EXPECT_TRUE(err_.str().empty()) << err_.str();
}

TEST_F(Audio, AShortPieceSoundsAndReportsItsEndWithCode1) {
    std::string mid = (dir_ / "short.mid").string();
    WriteShortMidi(mid, 2); // one second
    std::vector<int> codes;
    {
        Posted posted;
        sdla::OnceLog log(err_);
        sdla::SdlAudio audio(log);
        sdla::SdlMusicDevice music(audio, log, posted.post());
        music.onDone = [&](std::int16_t c) { codes.push_back(c); };
        EXPECT_NEAR(sdla::MidiLengthMs(mid), 1000.0, 1.0);
        music.setFileName(mid);
        music.command("OPEN");
        music.command("Play");
        music.setNotify(true);
        // Work the device posts runs only here, on the test's thread; 1800 ms leaves 800 past the
        // end of the two-beat piece.
        posted.pump(1800);
        EXPECT_FALSE(music.playing());
    }
    EXPECT_EQ(codes, std::vector<int>{1});
    auto [first, last] = LoudSpan(ReadDiskOutput(out_), 100);
    EXPECT_GE(first, 0) << "the synthesiser made sound: " << err_.str();
}

// A four-beat piece lasts two seconds and is closed after 0.3. The second pump runs past its
// natural end, so a code 1 sent by mistake would show as a second entry.
TEST_F(Audio, CloseAbortsWithoutACode1) {
    std::string mid = (dir_ / "short.mid").string();
    WriteShortMidi(mid, 4);
    MusicRig r(err_);
    r.music.setFileName(mid);
    r.music.command("open");
    r.music.command("PLAY");
    r.music.setNotify(true);
    r.posted.pump(300);
    r.music.command("close");
    r.posted.pump(2500);
    EXPECT_EQ(r.codes, std::vector<int>{sdla::SdlMusicDevice::kAborted});
}

TEST_F(Audio, ANotificationRequestLastsForOnePlay) {
    // A stage piece that fails to open leaves its request behind; the piece played next
    // without a request must not report its end.
    std::string mid = (dir_ / "short.mid").string();
    WriteShortMidi(mid, 1);
    MusicRig r(err_);
    sdla::SdlMusicDevice& music = r.music;
    // The failed piece is left once by closing and once by opening again, still under the missing
    // name. The codes are shared by both rounds, so they also show that the missing piece reports
    // nothing itself.
    for (const char* end : {"close", "open"}) {
        music.setFileName((dir_ / "missing.mid").string());
        music.command("open");
        music.command("play");
        music.setNotify(true);
        music.command(end);
        music.setFileName(mid);
        music.command("open");
        music.command("play"); // no request this time
        // One beat is 500 ms, so the piece ends well within the 1300 and a leftover request would
        // have reported by then.
        r.posted.pump(1300);
        EXPECT_FALSE(music.playing()) << end;
        EXPECT_TRUE(r.codes.empty()) << "after " << end;
    }
}

TEST_F(Audio, MusicAndEffectsTogetherNeverClipAndTheEffectsStandOut) {
    // Each piece rendered as the device renders it, each effect as the mixer plays it: the
    // loudest moment of both together stays below full scale.
    sdla::OnceLog log(err_);
    sdla::SdlAudio audio(log);
    ASSERT_TRUE(audio.open());
    // 128 is SDL_mixer's full volume, so this is the share of an effect's amplitude that is heard.
    const double volume = sdla::SdlAudio::kEffectVolume / 128.0;
    for (const char* piece : {"findout.mid", "t_kjm_05.mid", "air.mid"}) {
        sdla::Level m = sdla::MusicLevel(piece);
        // A silent piece would pass both comparisons below without proving anything.
        ASSERT_GT(m.peak, 0.01) << piece << " made no sound";
        for (const char* effect :
             {"FIN.wav", "FON'.wav", "FON.wav", "PECO.wav", "bon.wav", "can.wav", "pon.wav"}) {
            sdla::Level e = sdla::EffectLevel(effect);
            ASSERT_GT(e.peak, 0.1) << effect;
            // Adding the peaks is the worst case, as if both fell on the same sample; 1 would be
            // full scale. Three times the music's rms is about 9.5 dB above it.
            EXPECT_LT(m.peak + e.peak * volume, 0.97) << piece << " with " << effect;
            EXPECT_GT(e.rms * volume, 3 * m.rms) << effect << " stands out over " << piece;
        }
    }
}

TEST_F(Audio, MissingFilesStaySilentAndAreReportedOncePerCause) {
    Posted posted;
    sdla::OnceLog log(err_);
    sdla::SdlAudio audio(log);
    sdla::SdlWavePlayer wave(audio, log);
    sdla::SdlMusicDevice music(audio, log, posted.post());
    std::vector<int> codes;
    music.onDone = [&](std::int16_t c) { codes.push_back(c); };
    // Six failures in three rounds must leave two lines, one for the effect and one for the piece.
    for (int i = 0; i < 3; ++i) {
        wave.play("missing.wav");
        music.setFileName("missing.mid");
        music.command("open");
        music.command("play");
        music.setNotify(true);
        music.command("close");
    }
    posted.pump(200);
    EXPECT_TRUE(codes.empty());
    std::string e = err_.str();
    EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 2) << e;
}

// Makes ten folders in turn, each lacking one of the ten files, and plays the whole list from it.
// The one line in the log must name the absent file, so the other nine may raise no complaint.
TEST_F(Audio, EachGameSoundMissingInTurnIsSilence) {
    const char* files[] = {"FIN.wav", "FON.wav",  "FON'.wav",    "pon.wav",      "bon.wav",
                           "can.wav", "PECO.wav", "findout.mid", "t_kjm_05.mid", "air.mid"};
    fs::path data = fs::current_path();
    for (const char* missing : files) {
        fs::path copy = dir_ / "data";
        fs::remove_all(copy);
        fs::create_directories(copy);
        for (const char* f : files)
            if (std::string(f) != missing)
                fs::copy_file(data / f, copy / f);
        fs::current_path(copy);
        Posted posted;
        // A new log each round: one kept across rounds could swallow a cause it had already
        // written.
        std::ostringstream err;
        sdla::OnceLog log(err);
        sdla::SdlAudio audio(log);
        sdla::SdlWavePlayer wave(audio, log);
        sdla::SdlMusicDevice music(audio, log, posted.post());
        for (const char* f : files) {
            if (std::string(f).ends_with(".wav")) {
                wave.play(f);
            } else {
                music.setFileName(f);
                music.command("open");
                music.command("play");
                music.command("close");
            }
        }
        posted.pump(20);
        std::string e = err.str();
        EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << missing << ": " << e;
        EXPECT_NE(e.find(missing), std::string::npos) << e;
        fs::current_path(data);
    }
}

// First comes a soundfont path that does not exist, where getting to the end without a crash or a
// hang is the whole check; then a driver SDL does not have, where open() must fail and later calls
// must do nothing worse than log.
TEST_F(Audio, NoSoundfontOrNoDeviceMeansSilenceNotACrash) {
    ::setenv("SDL_FORCE_SOUNDFONTS", "1", 1);
    ::setenv("SDL_SOUNDFONTS", "/nonexistent/none.sf2", 1);
    {
        Posted posted;
        sdla::OnceLog log(err_);
        sdla::SdlAudio audio(log);
        sdla::SdlMusicDevice music(audio, log, posted.post());
        music.setFileName("findout.mid");
        music.command("open");
        music.command("play");
        music.setNotify(true);
        posted.pump(300);
        music.command("close");
        posted.pump(100);
    }
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // Separate from err_, so what the soundfont half wrote is not counted.
    std::ostringstream err;
    sdla::OnceLog log(err);
    sdla::SdlAudio audio(log);
    EXPECT_FALSE(audio.open());
    sdla::SdlWavePlayer wave(audio, log);
    Posted posted;
    sdla::SdlMusicDevice music(audio, log, posted.post());
    wave.play("pon.wav");
    wave.play("pon.wav");
    music.setFileName("findout.mid");
    music.command("open");
    music.command("play");
    music.command("close");
    std::string e = err.str();
    // Two effects and a piece meet the same cause, a device that cannot open, so one line is
    // expected.
    EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
}

// Writes a few bytes that are no soundfont into a FIFO each time a reader opens it, until
// `done` or the time runs out: the loader's open returns, and its read ends at once.
// Returns how many times a reader was fed.
template <class Done> int FeedFifo(const std::string& fifo, Done done, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int fed = 0;
    while (!done() && std::chrono::steady_clock::now() < end) {
        int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); // fails until a reader waits
        if (fd >= 0) {
            [[maybe_unused]] ssize_t n = ::write(fd, "not a soundfont", 15);
            ::close(fd);
            ++fed;
        }
        // A read ends only when no writer has the FIFO open, so the pause between openings lets
        // the loader see the end.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return fed;
}

// Opening a FIFO for reading blocks until a writer comes, which makes a soundfont load last as
// long as the test wants. One part lets it fail while the device lives, the other after the device
// has gone.
TEST_F(Audio, ASoundfontThatBlocksOnOpenHoldsUpNeitherTheGameNorTheExit) {
    const std::string fifo = (dir_ / "font.sf2").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::setenv("SDL_SOUNDFONTS", fifo.c_str(), 1);
    EXPECT_EQ(sdla::FindSoundfont(), fifo) << "found without being opened";

    // Commands given while it loads are dropped when the load fails, and the device stops
    // saying it plays; the failure is said once.
    {
        MusicRig rig(err_);
        rig.music.setFileName("findout.mid");
        rig.music.command("open");
        rig.music.command("play");
        rig.music.setNotify(true);
        EXPECT_TRUE(rig.music.playing());
        FeedFifo(
            fifo,
            [&] {
                // Runs what the device posts; a failure handed over through the queue would
                // otherwise never take effect, and the wait would last the full 5 s.
                rig.posted.pump(5);
                return !rig.music.playing();
            },
            5000);
        EXPECT_FALSE(rig.music.playing()) << "still playing after the soundfont failed to load";
        EXPECT_NE(err_.str().find("cannot load the soundfont"), std::string::npos);
        rig.music.command("open");
        rig.music.command("play");
        EXPECT_FALSE(rig.music.playing());
    }

    // The program ends while the loader waits on the FIFO: the device goes at once, and the
    // loader's late failure reaches nothing.
    err_.str("");
    // Outlives the device and its log, so a late post lands somewhere that can be counted.
    Posted posted;
    std::size_t postedAfter = 0;
    auto began = std::chrono::steady_clock::now();
    {
        sdla::OnceLog log(err_);
        sdla::SdlAudio audio(log);
        sdla::SdlMusicDevice music(audio, log, posted.post());
        music.onDone = [](std::int16_t) { ADD_FAILURE() << "a report after the end"; };
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the loader is waiting
    }
    // Includes the 50 ms sleep. A destructor that joined the waiting loader would hang, since
    // nothing writes to the FIFO yet.
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - began);
    EXPECT_LT(took.count(), 1000) << "the device waited for the loader";
    // Lets the loader fail now, then gives it time to report.
    ASSERT_GT(FeedFifo(
                  fifo, [] { return false; }, 300),
              0)
        << "the loader was not waiting";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    {
        std::lock_guard<std::mutex> l(posted.m);
        postedAfter = posted.q.size();
    }
    EXPECT_EQ(postedAfter, 0u) << "the late result was posted to a game that has gone";
    posted.pump(20);
    EXPECT_EQ(err_.str(), "");
}

} // namespace

// The player's volumes: half the volume, half the amplitude, for the effects and the music.
TEST_F(Audio, TheVolumesScaleTheEffectsAndTheMusic) {
    // An empty recording also gives 0, which is why the check of `full` comes before the one for
    // silence.
    const auto peak = [](const std::vector<std::int16_t>& s) {
        int p = 0;
        for (std::int16_t x : s)
            p = std::max(p, std::abs(static_cast<int>(x)));
        return p;
    };
    const auto effect = [&](int percent) {
        {
            sdla::OnceLog log(err_);
            sdla::SdlAudio audio(log);
            audio.setEffectsVolume(percent);
            sdla::SdlWavePlayer wave(audio, log);
            wave.play("FIN.wav");
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
        }
        return peak(ReadDiskOutput(out_));
    };
    const std::string mid = (dir_ / "short.mid").string();
    WriteShortMidi(mid, 2);
    const auto music = [&](int percent) {
        {
            Posted posted;
            sdla::OnceLog log(err_);
            sdla::SdlAudio audio(log);
            sdla::SdlMusicDevice music(audio, log, posted.post());
            // Waits for the soundfont first, so that loading does not eat into the 1300 ms meant
            // for the one-second piece.
            EXPECT_TRUE(music.waitUntilLoaded());
            music.setVolume(percent);
            music.setFileName(mid);
            music.command("open");
            music.command("play");
            posted.pump(1300);
        }
        return peak(ReadDiskOutput(out_));
    };
    for (const auto& [what, play] :
         {std::pair<const char*, std::function<int(int)>>{"effects", effect}, {"music", music}}) {
        const int full = play(100), half = play(50), none = play(0);
        ASSERT_GT(full, 400) << what; // well above the rounding of a halved sample
        // With `full` at 1000, `half` may lie between 450 and 550.
        EXPECT_NEAR(static_cast<double>(half) / full, 0.5, 0.05) << what;
        EXPECT_EQ(none, 0) << what;
    }
    EXPECT_TRUE(err_.str().empty()) << err_.str();
}
