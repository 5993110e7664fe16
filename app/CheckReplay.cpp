/*
 * Plays a recording into a freshly built headless game and gives the verdict as a number, with one
 * line of text to explain it.
 */
#include "app/CheckReplay.h"

#include "platform/headless/HeadlessRun.h"
#include "replay/Player.h"
#include "replay/Seam.h"
#include "wiring/Wiring.h"

namespace app {

using namespace q2::replay;

int CheckReplay(std::string_view bytes, std::string& line) {
    Reader reader(bytes);
    if (!reader.header({GameVersion(), AssetHash(), 0})) {
        line = reader.error();
        return 2;
    }
    plat::TimerQueue timers;
    // The game draws from the recording's own seed, since other random numbers would make it
    // diverge.
    plat::FixedSeedRandom random(reader.read().seed);
    plat::RecordingWavePlayer wave;
    plat::RecordingMusicDevice music;
    ReplayMessageBoxes dialogs;
    plat::RecordingHelpViewer help;
    plat::RecordingProcess process;
    std::unique_ptr<q2::GameWindow> ss =
        q2::LoadGameWindow({timers, random, wave, music, dialogs, help, process});
    Seam seam(*ss, reader.read().seed);
    Player player(*ss, seam, reader);
    // The window needs the dialogs before a player can exist, so they are joined here, before
    // playback starts.
    dialogs.player = &player;
    Player::State s = player.playUntil(kMaxTimeMs);
    switch (s) {
    case Player::State::Exact:
        line = "exact: " + std::to_string(player.lastAt()) + " ms, " +
               std::to_string(player.inputs()) + " inputs";
        return 0;
    case Player::State::Diverged:
        line = player.why();
        return 1;
    // Neither exact nor diverged: shares 2 with a refused header.
    default:
        line = player.why();
        return 2;
    }
}

} // namespace app
