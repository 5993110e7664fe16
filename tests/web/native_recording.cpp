// Writes a recording of a stage against the computer as the desktop program records one (the
// seam, the recorder, the file), with the player's keys, pointer and a message box's answer,
// for the page to replay: the same bits natively and in WebAssembly.
//   native_recording FILE
#include "platform/headless/HeadlessRun.h"
#include "replay/FileRecording.h"
#include "replay/Seam.h"
#include "wiring/Wiring.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: native_recording FILE\n");
        return 2;
    }
    constexpr std::uint32_t kSeed = 20261214;
    plat::TimerQueue timers;
    plat::FixedSeedRandom random(kSeed);
    plat::RecordingWavePlayer wave;
    plat::RecordingMusicDevice music;
    plat::ScriptedMessageBoxes boxes; // every box answered OK
    q2::replay::SeamMessageBoxes dialogs(boxes);
    plat::RecordingHelpViewer help;
    plat::RecordingProcess process;
    auto ss = q2::LoadGameWindow({timers, random, wave, music, dialogs, help, process});
    q2::replay::Seam seam(*ss, kSeed);
    dialogs.seam = &seam;
    std::string why;
    const int fd = q2::replay::CreateRecordingFile(argv[1], why);
    if (fd < 0) {
        std::fprintf(stderr, "native_recording: %s\n", why.c_str());
        return 1;
    }
    bool failed = false;
    {
        q2::replay::FileRecording rec(fd, argv[1], *ss, seam, kSeed,
                                      [&](const std::string&) { failed = true; });
        std::int64_t t = 0;
        auto clock = [&](int ms) {
            for (int k = 0; k < ms; k += 10)
                seam.clock(t += 10);
        };
        auto key = [&](plat::Event e, int code) {
            plat::EventArgs a;
            a.keyCode = static_cast<std::int16_t>(code);
            seam.event(ss->ss, e, a);
        };
        clock(500);
        // The password "7" (a box, answered OK), then the second stage against the computer.
        seam.textEdit(ss->Text1, "7");
        plat::EventArgs enter;
        enter.keyAscii = 13;
        seam.event(ss->Text1, plat::Event::KeyPress, enter);
        clock(300);
        seam.event(ss->Mstart, plat::Event::Click, {});
        // Twenty seconds of play: the keypad in turns, then the pointer across the court.
        for (int n = 0; n < 40; ++n) {
            const int code = n % 3 == 0 ? 100 : n % 3 == 1 ? 102 : 104;
            key(plat::Event::KeyDown, code);
            clock(200);
            key(plat::Event::KeyUp, code);
            plat::EventArgs move;
            move.x = 20 + (n * 37) % 240;
            move.y = 380;
            seam.event(ss->Picture1, plat::Event::MouseMove, move);
            clock(300);
            if (n % 10 == 9)
                seam.event(ss->Mstart, plat::Event::Click, {}); // a fresh rally now and then
        }
    }
    if (failed || boxes.shown.size() != 1 || ss->stage != 2) {
        std::fprintf(stderr, "native_recording: %s\n",
                     failed                    ? "the file could not be written"
                     : boxes.shown.size() != 1 ? "the password's box was not shown"
                                               : "the second stage was not played");
        return 1;
    }
    std::printf("%s\n", argv[1]);
    return 0;
}
