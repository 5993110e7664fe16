// The platform services the game calls. Headless versions record calls for tests;
// adapters/sdl and frontends/qt provide the real ones (and frontends/web the page's).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace plat {

// Plays a wave file by bare name, asynchronously; a new call replaces the sound playing.
class WavePlayer {
  public:
    virtual ~WavePlayer() = default;
    virtual void play(const std::string& file) = 0;
};

// A MIDI player driven by command words, as the game's music control expects.
class MusicDevice {
  public:
    virtual ~MusicDevice() = default;
    virtual void setFileName(const std::string& name) = 0;
    // "open", "play", "close" in any letter case.
    virtual void command(const std::string& word) = 0;
    // Report the completion of the next command through onDone.
    virtual void setNotify(bool on) = 0;
    // Where the next play begins, in milliseconds.
    virtual void setFrom(std::int32_t pos) = 0;
    // Completion report: code 1 for a play that ran to its end, another code for an abort.
    // Always delivered on the game's thread.
    std::function<void(std::int16_t)> onDone;
};

enum class MsgButtons { Ok, OkCancel };
enum class MsgAnswer { Ok = 1, Cancel = 2 };

class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    virtual MsgAnswer show(const std::string& text, const std::string& title, MsgButtons b) = 0;
};

// The help viewer: contents (3) and quit (2), as the game asks for them.
class HelpViewer {
  public:
    virtual ~HelpViewer() = default;
    static constexpr int HELP_QUIT = 2;
    static constexpr int HELP_CONTENTS = 3;
    virtual void winHelp(const std::string& file, int command, int data) = 0;
};

// The process around the game: its folder and its end.
class Process {
  public:
    virtual ~Process() = default;
    // Makes the folder that holds the program's data files the current directory.
    virtual void makeProgramFolderCurrent() = 0;
    // Ends the program at once: every window closes and no further event runs.
    virtual void end() = 0;
};

} // namespace plat
