// The services of a run with no window, speakers or help viewer (the replay check, the build's
// fingerprint, the tests): they record what the game asked for and answer from a script.
#pragma once

#include "platform/Services.h"

#include <deque>
#include <string>
#include <vector>

namespace plat {

class RecordingWavePlayer : public WavePlayer {
  public:
    void play(const std::string& file) override { played.push_back(file); }
    std::vector<std::string> played;
};

class RecordingMusicDevice : public MusicDevice {
  public:
    void setFileName(const std::string& name) override { log.push_back("file " + name); }
    void command(const std::string& word) override { log.push_back(word); }
    void setNotify(bool on) override { log.push_back(on ? "notify" : "no notify"); }
    void setFrom(std::int32_t pos) override { log.push_back("from " + std::to_string(pos)); }
    // What a real device would do when a play ends or is aborted.
    void done(std::int16_t code) {
        if (onDone)
            onDone(code);
    }
    std::vector<std::string> log;
};

class ScriptedMessageBoxes : public MessageBoxes {
  public:
    struct Shown {
        std::string text, title;
        MsgButtons buttons;
    };
    MsgAnswer show(const std::string& text, const std::string& title, MsgButtons b) override {
        shown.push_back({text, title, b});
        if (answers.empty())
            return MsgAnswer::Ok;
        MsgAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<MsgAnswer> answers;
    std::vector<Shown> shown;
};

class RecordingHelpViewer : public HelpViewer {
  public:
    struct Call {
        std::string file;
        int command, data;
    };
    void winHelp(const std::string& file, int command, int data) override {
        calls.push_back({file, command, data});
    }
    std::vector<Call> calls;
};

class RecordingProcess : public Process {
  public:
    void makeProgramFolderCurrent() override { ++folderChanges; }
    void end() override { ++ends; }
    int folderChanges = 0;
    int ends = 0;
};

} // namespace plat
