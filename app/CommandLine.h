// The program's command line: read in one place, before Qt starts, with no effect beyond
// saying what it asks for (or printing the help, the version or a usage error).
#pragma once

#include "adapters/net/IcePath.h"
#include "adapters/net/Rendezvous.h"
#include "frontends/qt/Language.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace app {

enum class Mode { Play, Replay, Check, Host, Join, Find };

struct CommandLine {
    Mode mode = Mode::Play;
    std::string record;     // absolute; empty: the run is not recorded
    std::string recording;  // Replay, Check: the file to read
    std::uint16_t port = 0; // Host: 0 takes any free port
    QString join;           // Join: HOST[:PORT] as typed (already checked)
    int listenSeconds = 2;  // Find: how long it listens (two announcements' time)
    // Host, Join, and the dialog's first offer: what this player asks of a network match.
    int inputDelay = -1;  // 0..12 frames; -1: from the round trip
    bool rollback = true; // false: lockstep
    bool rollbackAsked = false;
    bool unlisted = false;              // hosting: not announced on the local network
    bool router = true;                 // Host: ask the home router to forward the port
    QString name;                       // Host: the name announced (empty: the machine\'s)
    std::optional<qtv::LobbyUrl> lobby; // the rendezvous of room codes (none: off)
    bool lobbyAsked = false;            // --lobby was given (off too)
    qtv::IceServers ice;                // --stun, --turn
    bool stunAsked = false;             // --stun was given (off too)
    bool turnAsked = false;             // --turn was given (off too)
    int scale = 0;                      // 1 to 4; 0: the largest whose window fits the screen
    bool scaleAsked = false; // --scale was given (auto or a number): it wins over the settings
    bool fullScreen = false;
    bool languageAsked = false; // --lang was given
    qtv::Language language = qtv::Language::Japanese;
};

extern const char* const kUsage;

// The line read, or the exit code of a run that ends here (already printed).
std::variant<CommandLine, int> ReadCommandLine(int argc, char** argv);

} // namespace app
