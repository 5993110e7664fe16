// What every windowed run of the program has: the application, the sound, the game window
// with its seam, recording and view, the network match's controller, the pads and the end
// signals. The modes (play, replay, host, join) each make one and add what is theirs.
#pragma once

#include "adapters/sdl/Gamepads.h"
#include "adapters/sdl/SdlAudio.h"
#include "app/CommandLine.h"
#include "app/NetPlay.h"
#include "app/Probes.h"
#include "app/Settings.h"
#include "frontends/qt/Pacer.h"
#include "frontends/qt/QtServices.h"
#include "frontends/qt/QtView.h"
#include "replay/FileRecording.h"
#include "replay/Player.h"
#include "replay/Seam.h"

#include <QApplication>
#include <QTimer>
#include <QTranslator>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace app {

// Before Qt starts: the language and the scale as the line asks, and a display to open.
// Returns the exit code when the run cannot go on, or -1.
int PrepareWindow(const CommandLine& line, int argc, char** argv);

// A run's recording file, opened before any window (a refusal is one line and exit 2).
// Returns the descriptor, -1 for no recording, or -2 after saying why it cannot be written.
int OpenRecordFile(const std::string& path);

class Program {
  public:
    struct Start {
        std::uint32_t seed;
        bool replaying = false; // the window's own input stays out of the game
        int recordFile = -1;    // from OpenRecordFile
        std::string recordPath;
    };
    Program(int& argc, char** argv, const Start& start);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Shows the window, runs `shown` (a match's first step), then runs until the program
    // ends. Returns the application's exit code.
    int exec(const std::function<void()>& shown = {});
    bool fullScreenAtStart = false;

    // The player's kept choices: the game's switches applied now through the seam (a
    // recording holds them), the volumes set, the settings menus offered; from here on a
    // change is written to the settings file.
    void keepSettings(const Settings& stored, const Settings& atStart, SettingsFile file);
    // The volumes only (a replay: its game's switches are the recording's).
    void useVolumes(const Settings& s);

    QApplication& application() { return app_; }
    q2::GameWindow& game() { return *ss_; }
    q2::replay::Seam& seam() { return seam_; }
    q2::replay::ReplayMessageBoxes& replayDialogs() { return replayDialogs_; }
    qtv::Pacer& pacer() { return pacer_; }
    NetPlay& netplay() { return *netplay_; }
    qtv::GameView& view() { return *view_; }

  private:
    void catchEndSignals();
    void addSettingsMenus();
    Settings current() const;
    void saveIfChanged();
    // The player looked away from the game window (another window, the help) or back.
    void lookedAway(bool away);
    bool helpShown() const;
    bool pausedAway_ = false; // the game paused itself while the player looked away

    QApplication app_;
    const qtv::DataFolder data_;
    QTranslator english_, qtJapanese_;
    sdla::OnceLog log_;
    sdla::SdlAudio audio_;
    sdla::SdlWavePlayer wave_;
    sdla::SdlMusicDevice music_;
    plat::TimerQueue timers_;
    plat::FixedSeedRandom random_;
    qtv::QtMessageBoxes qtDialogs_;
    q2::replay::SeamMessageBoxes liveDialogs_;
    q2::replay::ReplayMessageBoxes replayDialogs_;
    qtv::QtHelpViewer help_;
    qtv::QtProcess process_;
    std::unique_ptr<q2::GameWindow> ss_;
    q2::replay::Seam seam_;
    std::string recordPath_;
    std::unique_ptr<q2::replay::FileRecording> recording_;
    QString recordingStopped_;
    qtv::Pacer pacer_;
    std::unique_ptr<qtv::GameView> view_;
    std::unique_ptr<NetPlay> netplay_;
    std::unique_ptr<sdla::Gamepads> pads_;
    QTimer padTimer_;
    std::unique_ptr<Probes> probes_;
    QSocketNotifier* endSignals_ = nullptr;
    // Kept settings: what the file says, what this run started with, and the choices only a
    // menu of the program's holds.
    bool keeping_ = false;
    Settings stored_, atStart_, chosen_;
    SettingsFile file_ = SettingsFile::Fine; // what the file was found to be at the start
    bool saidWriteProblem_ = false;
};

} // namespace app
