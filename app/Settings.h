// What the player chose, kept for the next start in the desktop's usual place: one file,
// $XDG_CONFIG_HOME/quendle2/quendle2.conf (~/.config/quendle2/quendle2.conf). Read before
// Qt starts, written whenever a choice changes. The command line's options win for their run
// and are not kept. A recording or a network match never depends on this file: a recording
// holds the game's own inputs, these among them, and a match takes the host's rules.
#pragma once

#include "frontends/qt/KeyBindings.h"
#include "frontends/qt/Language.h"

#include <QString>

#include <optional>

namespace app {

struct Settings {
    int scale = 0; // 0: the largest whole scale that fits the screen; 1 to 4
    bool fullScreen = false;
    std::optional<qtv::Language> language; // none: as the desktop's languages say
    // The game's own switches.
    bool music = true, effects = true;
    int winPoints = 3;                          // 1 to 5
    bool fast = false;                          // the speed switch
    int musicVolume = 100, effectsVolume = 100; // percent: 0, 25, 50, 75 or 100
    qtv::KeyBindings keys{};                    // the players' moves on the keys they chose
    // The network dialog's last choices.
    quint16 port = 0; // 0: the default port
    QString address;
    int inputDelay = -1; // frames 0 to 12; -1: from the round trip
    bool rollback = true;
    bool listed = true;
    QString lobby{}; // the rendezvous of room codes; "off": none; empty: the public one
    QString stun{};  // a room's STUN server ("HOST[:PORT]"); "off": none; empty: the public one
    QString turn{};  // a room's relay, without its password ("turn://USER@ADDRESS:PORT")
    bool operator==(const Settings&) const = default;
};

// The file, by the XDG rules.
QString SettingsPath();

// A settings file larger than this is no settings file: it is not read (a start stays quick
// and small whatever lies there).
constexpr qint64 kMaxSettingsBytes = 1 << 20;

// What reading found, and so what writing may do to the file.
enum class SettingsFile {
    Fine,       // none yet, or read whole: written over as choices change
    Junk,       // read, but holding what is no setting (or too large): kept beside it as
                // FILE.bad before it is first written over
    Unreadable, // could not be read: never written over (this run's changes are not saved)
};

// The settings in `path`: the defaults for whatever is missing. A file that cannot be read,
// or that holds anything but these settings, gives `problem` one line and is otherwise
// ignored where it says nothing usable; `found` says which it was.
Settings ReadSettings(const QString& path, QString& problem, SettingsFile* found = nullptr);

// Writes them (through a temporary file: a failure leaves the old file whole); false with
// `problem` when it cannot. With `keepOld`, the file there now is first kept as FILE.bad.
bool WriteSettings(const QString& path, const Settings& s, QString& problem, bool keepOld = false);

// What is kept when the player has changed something during a run: `stored`, with every
// choice that differs from the run's start taken from `now` (an option given on the command
// line stays that run's only, unless the player changes it).
Settings Kept(const Settings& stored, const Settings& atStart, const Settings& now);

} // namespace app
