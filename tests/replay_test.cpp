// Recordings: a session through the input seam replays exact; any changed byte is caught as
// a divergence or an unreadable file; bad files are turned away with their reason.
#include "app/CheckReplay.h"
#include "game/Game.h"
#include "platform/headless/HeadlessRun.h"
#include "replay/FileRecording.h"
#include "replay/Recorder.h"
#include "replay/Seam.h"
#include "wiring/Wiring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace q2::test {
namespace {

using replay::Header;
using replay::Writer;

// A recorded session on the headless platform, every input through the seam.
struct Recorded {
    explicit Recorded(std::uint32_t seed = 4711)
        : random(seed), seam(*ss, seed),
          writer(Header{replay::GameVersion(), replay::AssetHash(), seed},
                 [this](std::string_view b) { bytes.append(b); }),
          recorder(*ss, seam, writer) {
        dialogs.seam = &seam;
    }
    void key(plat::Event e, i16 code) {
        plat::EventArgs a;
        a.keyCode = code;
        seam.event(ss->ss, e, a);
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            seam.clock(timers.now() + 10);
    }
    std::string finish() {
        writer.end(replay::RunHash(*ss, seam, replay::Pixels::Sizes));
        return bytes;
    }

    plat::TimerQueue timers;
    plat::FixedSeedRandom random;
    plat::RecordingWavePlayer wave;
    plat::RecordingMusicDevice music;
    plat::ScriptedMessageBoxes scripted;
    replay::SeamMessageBoxes dialogs{scripted};
    plat::RecordingHelpViewer help;
    plat::RecordingProcess process;
    std::unique_ptr<GameWindow> ss =
        LoadGameWindow({timers, random, wave, music, dialogs, help, process});
    replay::Seam seam;
    std::string bytes;
    Writer writer;
    replay::Recorder recorder;
};

// A short session with every kind of input: a password and its box, a two-player match with
// both players' keys, the pointer over the court, an option button, a stall of the clock.
std::string Session() {
    Recorded r;
    GameWindow& ss = *r.ss;
    r.ticks(5);
    r.seam.textEdit(ss.Text1, "61");
    r.scripted.answers.push_back(plat::MsgAnswer::Cancel);
    plat::EventArgs enter;
    enter.keyAscii = 13;
    r.seam.event(ss.Text1, plat::Event::KeyPress, enter);
    r.ticks(3);
    r.seam.event(ss.manvsman, plat::Event::Click, {});
    r.seam.option(ss.Owinpoint(2));
    r.seam.event(ss.Mstart, plat::Event::Click, {});
    r.ticks(20);
    r.key(plat::Event::KeyDown, 102);
    r.key(plat::Event::KeyDown, kKeyS);
    r.ticks(15);
    r.key(plat::Event::KeyUp, 102);
    r.key(plat::Event::KeyUp, kKeyS);
    for (int x = 20; x < 200; x += 30) {
        plat::EventArgs m;
        m.x = x;
        m.y = 300;
        r.seam.event(ss.Picture1, plat::Event::MouseMove, m);
        r.ticks(2);
    }
    r.seam.clock(r.timers.now() + 1750); // the real clock stalled
    r.ticks(40);
    return r.finish();
}

TEST(Replay, ASessionWithEveryKindOfInputReplaysExact) {
    std::string line;
    EXPECT_EQ(app::CheckReplay(Session(), line), 0) << line;
    EXPECT_EQ(line.rfind("exact: ", 0), 0u) << line;
}

TEST(Replay, EveryChangedByteIsADivergenceOrAnUnreadableFile) {
    const std::string good = Session();
    for (std::size_t i = 0; i < good.size(); ++i)
        for (std::uint8_t bit : {0x01, 0x80}) {
            std::string bad = good;
            bad[i] = static_cast<char>(bad[i] ^ bit);
            std::string line;
            int rc = app::CheckReplay(bad, line);
            EXPECT_TRUE(rc == 1 || rc == 2) << "byte " << i << " bit " << int(bit) << ": " << line;
        }
}

// Bytes of a file with a header of one's choosing and then the records of `Session`.
std::string WithHeader(const Header& h) {
    std::string out;
    Writer w(h, [&](std::string_view b) { out.append(b); });
    return out;
}

TEST(Replay, BadFilesAreTurnedAwayWithTheirReason) {
    const Header mine{replay::GameVersion(), replay::AssetHash(), 1};
    const std::string good = Session();
    const std::string header = WithHeader(mine);
    const std::string records = good.substr(header.size());
    auto varint = [](std::uint64_t v) {
        std::string s;
        while (v >= 0x80) {
            s.push_back(static_cast<char>((v & 0x7F) | 0x80));
            v >>= 7;
        }
        s.push_back(static_cast<char>(v));
        return s;
    };
    struct Case {
        const char* what;
        std::string bytes;
        int rc;
        std::string says;
    } cases[] = {
        {"empty", "", 2, "unreadable: the file is empty"},
        {"cut in the magic", good.substr(0, 5), 2, "truncated: the file ends inside its header"},
        {"cut in the header", good.substr(0, 14), 2, "truncated: the file ends inside its header"},
        {"foreign", "GIF89a not a recording at all", 2, "foreign: not a Quendle 2 recording"},
        {"another format version",
         "Q2REPLAY" + std::string{char(replay::kFormatVersion + 1), 0} + good.substr(10), 2,
         "format version " + std::to_string(replay::kFormatVersion + 1) +
             ": this program reads version " + std::to_string(replay::kFormatVersion)},
        {"another game version", WithHeader({"1.0", mine.assetHash, 1}) + records, 2,
         "game version 1.0: this is"},
        // What the file names is shown as plain text: on one line, steering no terminal.
        {"a version with a line break and escapes",
         WithHeader({"1.0\n\x1b[2J\x1b[31mred", mine.assetHash, 1}) + records, 2,
         "game version 1.0  [2J [31mred: this is"},
        {"a version of bad bytes", WithHeader({"\xff\xfe\x07\xc3", mine.assetHash, 1}) + records, 2,
         "game version ?? ?: this is"},
        {"other assets", WithHeader({mine.gameVersion, mine.assetHash ^ 1, 1}) + records, 2,
         "other assets"},
        {"cut inside a record", good.substr(0, good.size() - 2), 2, "truncated"},
        {"no end mark", header + std::string(1, '\x00'), 2, "truncated: no end mark"},
        {"an empty clock run", header + std::string(1, '\x01'), 2,
         "unreadable: a clock run of 0 steps"},
        {"a clock run past any hash", header + std::string(1, '\xF1') + varint(101), 2,
         "unreadable: a clock run of 101 steps"},
        {"a time out of range", header + std::string(1, '\xF0') + varint(std::uint64_t(1) << 50), 2,
         "unreadable: a time past"},
        {"a huge text", header + std::string("\x04\x01", 2) + varint(1u << 30), 2,
         "unreadable: a text of"},
        {"a control out of range", header + std::string(1, '\x02') + varint(1u << 20), 2,
         "unreadable: control"},
        {"a number that never ends", header + std::string(1, '\xF0') + std::string(12, '\xFF'), 2,
         "unreadable: a number runs on"},
        {"an answer no box has", header + std::string("\x05\x07", 2), 2,
         "unreadable: a message box answer"},
    };
    for (const Case& c : cases) {
        std::string line;
        EXPECT_EQ(app::CheckReplay(c.bytes, line), c.rc) << c.what << ": " << line;
        EXPECT_NE(line.find(c.says), std::string::npos) << c.what << ": " << line;
        EXPECT_TRUE(std::none_of(line.begin(), line.end(),
                                 [](char ch) { return static_cast<unsigned char>(ch) < 0x20; }))
            << c.what << ": a control character in " << line;
    }
}

TEST(Replay, ThingsThatStayLocalLeaveTheRunExact) {
    // The music device's end reports and the help window change nothing in the game: a run
    // in which they happen replays exact without them.
    Recorded r;
    GameWindow& ss = *r.ss;
    r.seam.event(ss.Command6, plat::Event::Click, {});
    r.seam.event(ss.START, plat::Event::Click, {});
    r.ticks(10);
    r.music.done(1);
    r.music.done(4);
    r.seam.event(ss.HELPmokuji, plat::Event::Click, {});
    r.ticks(10);
    std::string line;
    EXPECT_EQ(app::CheckReplay(r.finish(), line), 0) << line;
    EXPECT_FALSE(r.music.log.empty()) << "the reports did reach the device";
}

TEST(Replay, AnInputThatIsNotReachableWhenAppliedDoesNothing) {
    // The seam re-checks each input: a click on a hidden or disabled control changes nothing.
    Recorded r;
    GameWindow& ss = *r.ss;
    ASSERT_FALSE(ss.START.enabled());
    std::uint64_t before = replay::StateHash(ss, replay::Pixels::Every);
    r.seam.event(ss.START, plat::Event::Click, {});
    r.seam.event(ss.Try, plat::Event::Click, {});
    ASSERT_FALSE(ss.Mstart.effectivelyEnabled());
    r.seam.event(ss.Mstart, plat::Event::Click, {});
    EXPECT_EQ(replay::StateHash(ss, replay::Pixels::Every), before);
    EXPECT_FALSE(ss.Timer1.enabled());
}

TEST(Replay, MoreInputsThanPlayCanMakeAreUnreadable) {
    // Each input other than the clock costs work (a court paint is a whole redraw): a file may
    // hold a burst and a steady few a millisecond, as play makes, and no more.
    struct Case {
        const char* what;
        int moments;   // clock steps
        int stepMs;    // each this long
        int perMoment; // court paints at each
        int rc;
    } cases[] = {
        {"a burst of a thousand at one moment", 1, 10, 1000, 0},
        {"the pointer moved every millisecond for 3 s", 3000, 1, 1, 0},
        {"a network match: two at every 10 ms frame for 30 s", 3000, 10, 2, 0},
        {"two thousand at one moment", 1, 10, 2000, 2},
        {"twelve every 2 ms for 2 s", 1000, 2, 12, 2},
    };
    for (const Case& c : cases) {
        Recorded r;
        for (int m = 0; m < c.moments; ++m) {
            r.seam.clock(r.timers.now() + c.stepMs);
            for (int i = 0; i < c.perMoment; ++i) {
                plat::EventArgs a;
                a.x = i % 200;
                a.y = 100;
                r.seam.event(r.ss->Picture1,
                             c.perMoment == 1 ? plat::Event::MouseMove : plat::Event::Paint, a);
            }
        }
        std::string line;
        EXPECT_EQ(app::CheckReplay(r.finish(), line), c.rc) << c.what << ": " << line;
        if (c.rc == 2) {
            EXPECT_NE(line.find("more inputs"), std::string::npos) << c.what << ": " << line;
        }
    }
}

TEST(Replay, ALongTextIsCutAtACharacterBeforeTheGameSeesItAndReplaysExact) {
    Recorded r;
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "\xE3\x81\x82"; // a three-byte character: 6000 bytes in all
    r.seam.textEdit(r.ss->Text1, text);
    const std::string& kept = r.ss->Text1.text();
    EXPECT_LE(kept.size(), replay::kMaxText);
    EXPECT_EQ(kept.size() % 3, 0u) << "cut inside a character";
    EXPECT_EQ(kept, text.substr(0, kept.size()));
    r.ticks(3);
    std::string line;
    EXPECT_EQ(app::CheckReplay(r.finish(), line), 0) << line;
}

// A file of the test's own, removed at its end.
struct TempFile {
    TempFile() {
        char name[] = "/tmp/q2-recording-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0)
            ::close(fd);
        path = name;
    }
    ~TempFile() { std::filesystem::remove_all(path); }
    std::string read() const {
        std::string why;
        return replay::ReadRecordingFile(path, why).value_or("");
    }
    std::string path;
};

// A live run recorded to a file descriptor, with every failure it tells.
struct FileRun {
    FileRun(int fd, const std::string& name)
        : recording(std::make_unique<replay::FileRecording>(
              fd, name, *r.ss, r.seam, 4711,
              [this](const std::string& line) { told.push_back(line); })) {}
    void play(int ms) {
        for (int t = 0; t < ms; t += 10) {
            plat::EventArgs m;
            m.x = t % 280;
            m.y = 300;
            r.seam.event(r.ss->Picture1, plat::Event::MouseMove, m);
            r.ticks(1);
        }
    }
    Recorded r;
    std::vector<std::string> told;
    std::unique_ptr<replay::FileRecording> recording;
};

TEST(FileRecording, AWriteThatFailsIsToldOnceAndTheGameGoesOn) {
    // Told in English whatever the player's locale (the line goes to the output, for logs):
    // under a Japanese one where this machine has it.
    struct Locale {
        Locale() : old(std::setlocale(LC_ALL, nullptr)) { std::setlocale(LC_ALL, "ja_JP.UTF-8"); }
        ~Locale() { std::setlocale(LC_ALL, old.c_str()); }
        std::string old;
    } japanese;
    // The device that is always full refuses the very header.
    FileRun full(::open("/dev/full", O_WRONLY | O_CLOEXEC), "/dev/full");
    full.r.seam.event(full.r.ss->Command6, plat::Event::Click, {});
    full.play(2000);
    ASSERT_EQ(full.told.size(), 1u);
    EXPECT_NE(full.told[0].find("cannot write /dev/full"), std::string::npos) << full.told[0];
    EXPECT_NE(full.told[0].find("No space left on device"), std::string::npos) << full.told[0];
    EXPECT_TRUE(full.recording->stopped());
    EXPECT_EQ(full.r.timers.now(), 2000) << "the game played on";
    full.recording.reset();
    EXPECT_EQ(full.told.size(), 1u) << "the end mark is not tried again";
}

TEST(FileRecording, ADiskThatFillsAndFreesLeavesAFileThatReadsTruncated) {
    // A limit on the file's size stands for a disk that fills; lifted, it frees.
    TempFile file;
    struct Limit {
        Limit() {
            getrlimit(RLIMIT_FSIZE, &old);
            previous = std::signal(SIGXFSZ, SIG_IGN); // a write past it fails instead
            rlimit small = old;
            small.rlim_cur = 600;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        void lift() { setrlimit(RLIMIT_FSIZE, &old); }
        ~Limit() {
            lift();
            std::signal(SIGXFSZ, previous);
        }
        rlimit old{};
        void (*previous)(int) = nullptr;
    } limit;
    {
        FileRun run(::open(file.path.c_str(), O_WRONLY | O_CLOEXEC), file.path);
        run.play(3000);
        ASSERT_EQ(run.told.size(), 1u);
        EXPECT_NE(run.told[0].find(file.path), std::string::npos) << run.told[0];
        limit.lift();
        run.play(3000);
        EXPECT_EQ(run.told.size(), 1u);
    }
    const std::string bytes = file.read();
    EXPECT_LE(bytes.size(), 600u);
    std::string line;
    EXPECT_EQ(app::CheckReplay(bytes, line), 2) << line;
    EXPECT_EQ(line.rfind("truncated", 0), 0u) << "not a divergence of the game: " << line;
}

TEST(RecordingFiles, OnlyRegularFilesAreReadOrWritten) {
    TempFile dir;
    std::filesystem::remove(dir.path);
    std::filesystem::create_directory(dir.path);
    const std::string fifo = dir.path + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char* reads;  // what reading says
        const char* writes; // what writing says
    } cases[] = {
        {fifo, "is a FIFO, not a recording file", "FIFO, not a recording file"},
        {dir.path, "is a directory, not a recording file", "Is a directory"},
        {"/dev/null", "is a device, not a recording file", "is a device, not a recording file"},
        {dir.path + "/missing", "cannot open", nullptr},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(replay::ReadRecordingFile(c.path, why)) << c.path;
        EXPECT_NE(why.find(c.reads), std::string::npos) << c.path << ": " << why;
        if (!c.writes)
            continue;
        why.clear();
        EXPECT_EQ(replay::CreateRecordingFile(c.path, why), -1) << c.path;
        EXPECT_NE(why.find(c.writes), std::string::npos) << c.path << ": " << why;
    }
    // A new file is made; an old one is emptied and read back whole.
    const std::string made = dir.path + "/run.q2r";
    std::string why;
    for (const char* bytes : {"first run, longer", "second"}) {
        const int fd = replay::CreateRecordingFile(made, why);
        ASSERT_GE(fd, 0) << why;
        ASSERT_EQ(::write(fd, bytes, std::strlen(bytes)), static_cast<ssize_t>(std::strlen(bytes)));
        ::close(fd);
        EXPECT_EQ(replay::ReadRecordingFile(made, why).value_or("?"), bytes);
    }
}

} // namespace
} // namespace q2::test
