/*
 * Builds a seeded game window, its seam and, if asked for, its recording, then binds them to the
 * player's view; the destructor undoes this while the game still exists.
 */
#include "app/MatchWindow.h"

#include "app/NetNews.h"
#include "wiring/Wiring.h"

#include <iostream>

namespace app {

MatchWindow::MatchWindow(WindowServices& m, qtv::GameView& v, std::uint32_t seed,
                         const std::string& recordPath)
    : random(seed), dialogs(m.dialogs), effects(m.wave, m.music, m.help), view(v) {
    ss = q2::LoadGameWindow({timers, random, effects, effects, dialogs, effects, m.process});
    seam = std::make_unique<q2::replay::Seam>(*ss, seed);
    dialogs.seam = seam.get();
    // A recording file that cannot be created is reported and the match goes on unrecorded.
    if (!recordPath.empty()) {
        std::string why;
        const int fd = q2::replay::CreateRecordingFile(recordPath, why);
        if (fd >= 0)
            recording = std::make_unique<q2::replay::FileRecording>(
                fd, recordPath, *ss, *seam, seed, [this, recordPath](const std::string& line) {
                    std::cerr << "quendle2: " << line << std::endl;
                    view.setStatus(RecordingStoppedText(recordPath));
                });
        else
            std::cerr << "quendle2: " << why << std::endl;
    }
    // The pacer is still empty here and may come later, so both callbacks test it at each call.
    view.bind(
        *ss, *seam,
        [this] {
            if (pacer)
                pacer->sync();
        },
        [this] {
            if (pacer)
                pacer->kick();
        });
}

MatchWindow::~MatchWindow() {
    // The view may show another window by now, whose binding must stay.
    if (view.shows(*ss))
        view.unbind();
    pacer.reset();
    recording.reset(); // the end mark, with the final state's hash
}

} // namespace app
