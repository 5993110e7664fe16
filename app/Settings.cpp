/*
 * Turns the settings file into a Settings value and back, and works out what survives from one run
 * to the next. ReadSettings checks the file itself first, then hands one QSettings object to three
 * group readers, which share a single count of unusable entries. That count, or an earlier
 * failure, becomes the SettingsFile verdict, from which a caller can tell whether to write at all
 * and whether to ask for keepOld. WriteSettings builds a new file from the value alone and renames
 * it into place.
 */
#include "app/Settings.h"

#include "adapters/net/IcePath.h"
#include "adapters/net/Rendezvous.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <sys/stat.h>

namespace app {

namespace {

// Reader and writer share these names. A new one also has to go into the known list in
// ReadSettings: otherwise the program's own entry counts as unusable at the next start and the
// file is reported as Junk.
const QString kScale = QStringLiteral("window/scale"), kFull = QStringLiteral("window/fullScreen"),
              kLang = QStringLiteral("window/language"), kMusic = QStringLiteral("game/music"),
              kEffects = QStringLiteral("game/effects"),
              kWinPoints = QStringLiteral("game/winPoints"), kFast = QStringLiteral("game/fast"),
              kMusicVolume = QStringLiteral("sound/musicVolume"),
              kEffectsVolume = QStringLiteral("sound/effectsVolume"),
              kPort = QStringLiteral("network/port"), kAddress = QStringLiteral("network/address"),
              kDelay = QStringLiteral("network/inputDelay"),
              kRollback = QStringLiteral("network/rollback"),
              kListed = QStringLiteral("network/listed"), kLobby = QStringLiteral("network/lobby"),
              kStun = QStringLiteral("network/stun"), kTurn = QStringLiteral("network/turn");
// One key a move, in the order of qtv::Move.
const QStringList kKeys{QStringLiteral("keys/whiteLeft"), QStringLiteral("keys/whiteRight"),
                        QStringLiteral("keys/whitePush"), QStringLiteral("keys/whiteDrawBack"),
                        QStringLiteral("keys/redLeft"),   QStringLiteral("keys/redRight"),
                        QStringLiteral("keys/redPush"),   QStringLiteral("keys/redDrawBack")};

// A value read as its setting allows, or nothing.
std::optional<int> Whole(const QVariant& v, int lo, int hi) {
    // Goes through text, so "3" gives 3, while "3.5", "abc" and an empty entry leave ok false.
    bool ok = false;
    const int n = v.toString().toInt(&ok);
    if (!ok || n < lo || n > hi)
        return std::nullopt;
    return n;
}
std::optional<bool> OnOff(const QVariant& v) {
    // Only the two spellings that QSettings writes for a bool are taken: "1", "yes" or "True" is
    // unusable.
    const QString t = v.toString();
    if (t == QStringLiteral("true"))
        return true;
    if (t == QStringLiteral("false"))
        return false;
    return std::nullopt;
}

} // namespace

QString SettingsPath() {
    // The generic location adds no application name, so the path is the same before a
    // QCoreApplication exists as after.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/quendle2/quendle2.conf");
}

namespace {

// One setting: taken when it reads as a value, counted as unusable when it does not.
template <class Read, class Apply>
void Take(const QSettings& f, const QString& key, int& bad, Read read, Apply apply) {
    // A missing entry is no error: the default already in the setting stays.
    if (!f.contains(key))
        return;
    // Tests whether there is a value, not the value itself: a setting read as false or 0 is still
    // applied.
    if (auto v = read(f.value(key)))
        apply(*v);
    else
        ++bad;
}

// A server as typed, or "off", or empty (the default); anything else is unusable.
template <class Parse> auto ServerOrOff(Parse parse) {
    // The parser is captured by value because the returned reader outlives this call. It serves
    // only as a check: the text is kept as typed.
    return [parse](const QVariant& v) -> std::optional<QString> {
        const QString t = v.toString();
        if (!t.isEmpty() && t != QStringLiteral("off") && !parse(t.toStdString()))
            return std::nullopt;
        return t;
    };
}

void ReadPlay(const QSettings& f, Settings& s, int& bad) {
    Take(
        f, kScale, bad,
        [](const QVariant& v) {
            // Automatic scale is 0 in memory but "auto" in the file; a written "0" falls outside 1
            // to 4 and is unusable.
            return v.toString() == QStringLiteral("auto") ? std::optional<int>(0) : Whole(v, 1, 4);
        },
        [&](int v) { s.scale = v; });
    Take(f, kFull, bad, OnOff, [&](bool v) { s.fullScreen = v; });
    Take(
        f, kLang, bad,
        [](const QVariant& v) -> std::optional<qtv::Language> {
            if (v.toString() == QStringLiteral("en"))
                return qtv::Language::English;
            if (v.toString() == QStringLiteral("ja"))
                return qtv::Language::Japanese;
            return std::nullopt;
        },
        [&](qtv::Language v) { s.language = v; });
    Take(f, kMusic, bad, OnOff, [&](bool v) { s.music = v; });
    Take(f, kEffects, bad, OnOff, [&](bool v) { s.effects = v; });
    Take(
        f, kWinPoints, bad, [](const QVariant& v) { return Whole(v, 1, 5); },
        [&](int v) { s.winPoints = v; });
    Take(f, kFast, bad, OnOff, [&](bool v) { s.fast = v; });
    const auto volume = [](const QVariant& v) -> std::optional<int> {
        auto n = Whole(v, 0, 100);
        // Quarter steps only: 50 passes, 60 leaves a remainder of 10 and is refused, not rounded.
        return n && *n % 25 == 0 ? n : std::nullopt;
    };
    Take(f, kMusicVolume, bad, volume, [&](int v) { s.musicVolume = v; });
    Take(f, kEffectsVolume, bad, volume, [&](int v) { s.effectsVolume = v; });
}

void ReadNetwork(const QSettings& f, Settings& s, int& bad) {
    // The range is that of quint16, so the cast loses nothing: 70000 is refused here instead of
    // wrapping to 4464.
    Take(
        f, kPort, bad, [](const QVariant& v) { return Whole(v, 0, 65535); },
        [&](int v) { s.port = static_cast<quint16>(v); });
    Take(
        f, kAddress, bad,
        [](const QVariant& v) -> std::optional<QString> {
            const QString t = v.toString();
            // A host's name or address as the dialog takes it: printable, short.
            if (t.size() > 255 ||
                std::any_of(t.begin(), t.end(), [](QChar c) { return !c.isPrint(); }))
                return std::nullopt;
            return t;
        },
        [&](const QString& v) { s.address = v; });
    Take(
        f, kDelay, bad, [](const QVariant& v) { return Whole(v, -1, 12); },
        [&](int v) { s.inputDelay = v; });
    Take(f, kRollback, bad, OnOff, [&](bool v) { s.rollback = v; });
    Take(f, kListed, bad, OnOff, [&](bool v) { s.listed = v; });
    Take(f, kLobby, bad, ServerOrOff(qtv::ParseLobbyUrl), [&](const QString& v) { s.lobby = v; });
    Take(f, kStun, bad, ServerOrOff(qtv::ParseStun), [&](const QString& v) { s.stun = v; });
    Take(
        f, kTurn, bad,
        [](const QVariant& v) -> std::optional<QString> {
            // Kept without a password: one written in is not taken (nor used).
            const QString t = v.toString();
            if (t.isEmpty())
                return t;
            // "-" is handed over as the password. A result holding a different one must have got
            // it from the text, and the entry is refused.
            const std::optional<qtv::IceServers> r = qtv::ParseTurn(t.toStdString(), "-");
            if (!r || r->turnPassword != "-")
                return std::nullopt;
            // Stored as TurnText spells it, unlike the lobby and STUN entries, which stay as
            // typed.
            return QString::fromStdString(qtv::TurnText(*r));
        },
        [&](const QString& v) { s.turn = v; });
}

// The keys: each a key that may carry a move, no key twice (or none of them is taken).
void ReadKeys(const QSettings& f, Settings& s, int& bad) {
    // Starts from the default keys, so moves the file leaves out keep theirs and take part in the
    // duplicate check. A file that binds one move to another move's default key, and does not
    // rebind that other move, is therefore refused as a whole.
    qtv::KeyBindings keys;
    bool usable = true, any = false;
    for (int m = 0; m < qtv::kMoves; ++m) {
        if (!f.contains(kKeys[m]))
            continue;
        any = true;
        if (const std::optional<int> k = qtv::KeyOfName(f.value(kKeys[m]).toString()))
            keys.keys[static_cast<std::size_t>(m)] = *k;
        else
            usable = false;
    }
    for (int a = 0; a < qtv::kMoves; ++a)
        for (int b = a + 1; b < qtv::kMoves; ++b)
            if (keys.keys[static_cast<std::size_t>(a)] == keys.keys[static_cast<std::size_t>(b)])
                usable = false;
    // All or nothing, and counted once: three unreadable key names add 1 to the count, not 3.
    if (any && usable)
        s.keys = keys;
    else if (any)
        ++bad;
}

} // namespace

Settings ReadSettings(const QString& path, QString& problem, SettingsFile* found) {
    Settings s;
    problem.clear();
    SettingsFile ignored;
    // Lets the code below set the verdict whether or not the caller asked for it. It starts as
    // Fine, which is what a file that does not exist yet reports.
    SettingsFile& fate = found ? *found : ignored;
    fate = SettingsFile::Fine;
    // Only a file that is not there is none: one that is there but out of reach (its folder
    // or itself) is the player's and is left as it is.
    struct stat st {};
    // Any other stat failure, such as a folder that may not be searched, goes on with st still
    // zeroed; the regular-file test then fails and the verdict is Unreadable.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 && errno == ENOENT)
        return s;
    QFile file(path);
    // The type is tested before opening, since opening something like a named pipe could block the
    // start.
    if (!S_ISREG(st.st_mode) || !file.open(QIODevice::ReadOnly)) {
        fate = SettingsFile::Unreadable;
        problem = QStringLiteral("cannot read the settings file %1; using the defaults, and this "
                                 "run's changes will not be saved")
                      .arg(path);
        return s;
    }
    // Checked before QSettings parses anything; a file of exactly 1048576 bytes still passes.
    if (file.size() > kMaxSettingsBytes) {
        fate = SettingsFile::Junk;
        problem = QStringLiteral("the settings file %1 is too large (%2 bytes; at most %3); using "
                                 "the defaults (it is kept as %1.bad when a setting is saved)")
                      .arg(path)
                      .arg(file.size())
                      .arg(kMaxSettingsBytes);
        return s;
    }
    file.close();
    QSettings f(path, QSettings::IniFormat);
    if (f.status() != QSettings::NoError) {
        fate = SettingsFile::Junk;
        problem = QStringLiteral("the settings file %1 is damaged; using the defaults (it is kept "
                                 "as %1.bad when a setting is saved)")
                      .arg(path);
        return s;
    }
    // From here on a bad entry costs only itself: the usable ones stay in s even when the verdict
    // becomes Junk.
    int bad = 0;
    ReadPlay(f, s, bad);
    ReadNetwork(f, s, bad);
    ReadKeys(f, s, bad);
    QStringList known{kScale,    kFull,        kLang,          kMusic, kEffects, kWinPoints,
                      kFast,     kMusicVolume, kEffectsVolume, kPort,  kAddress, kDelay,
                      kRollback, kListed,      kLobby,         kStun,  kTurn};
    known += kKeys;
    // WriteSettings writes only the names it knows, so a foreign or misspelt entry would vanish at
    // the next save. Counting it makes the verdict Junk, the sign that the old file should be
    // kept.
    for (const QString& k : f.allKeys())
        if (!known.contains(k))
            ++bad;
    if (bad > 0) {
        fate = SettingsFile::Junk;
        problem = QStringLiteral("the settings file %1 holds %2 unusable entr%3; ignored (the "
                                 "file is kept as %1.bad when a setting is saved)")
                      .arg(path)
                      .arg(bad)
                      .arg(bad == 1 ? QStringLiteral("y") : QStringLiteral("ies"));
    }
    return s;
}

bool WriteSettings(const QString& path, const Settings& s, QString& problem, bool keepOld) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Written whole into a new file, then put in place: a crash or a full disk leaves the old
    // one.
    const QString part = path + QStringLiteral(".new");
    // QSettings would load a leftover from an interrupted save and merge into it, so entries left
    // unset below, such as an empty lobby, would come back with old values.
    QFile::remove(part);
    {
        QSettings f(part, QSettings::IniFormat);
        f.setValue(kScale, s.scale == 0 ? QStringLiteral("auto") : QString::number(s.scale));
        f.setValue(kFull, s.fullScreen);
        // No choice is stored as no entry, which reads back as none. The empty server texts below
        // are left out likewise.
        if (s.language)
            f.setValue(kLang, *s.language == qtv::Language::English ? QStringLiteral("en")
                                                                    : QStringLiteral("ja"));
        f.setValue(kMusic, s.music);
        f.setValue(kEffects, s.effects);
        f.setValue(kWinPoints, s.winPoints);
        f.setValue(kFast, s.fast);
        f.setValue(kMusicVolume, s.musicVolume);
        f.setValue(kEffectsVolume, s.effectsVolume);
        f.setValue(kPort, s.port);
        f.setValue(kAddress, s.address);
        f.setValue(kDelay, s.inputDelay);
        f.setValue(kRollback, s.rollback);
        f.setValue(kListed, s.listed);
        if (!s.lobby.isEmpty())
            f.setValue(kLobby, s.lobby);
        if (!s.stun.isEmpty())
            f.setValue(kStun, s.stun);
        if (!s.turn.isEmpty())
            f.setValue(kTurn, s.turn);
        for (int m = 0; m < qtv::kMoves; ++m)
            f.setValue(kKeys[m], qtv::KeyName(s.keys.keys[static_cast<std::size_t>(m)]));
        // setValue only changes memory; the status tells of the disk once sync has written. The
        // block then ends the QSettings object before the file is renamed.
        f.sync();
        if (f.status() != QSettings::NoError) {
            QFile::remove(part);
            problem = QStringLiteral("cannot write the settings file %1").arg(path);
            return false;
        }
    }
    // What the player had is kept beside, whole, before it is replaced.
    const QByteArray bad = QFile::encodeName(path + QStringLiteral(".bad"));
    // Having no old file to keep is fine, hence ENOENT. The rename replaces an earlier .bad file.
    if (keepOld && std::rename(QFile::encodeName(path).constData(), bad.constData()) != 0 &&
        errno != ENOENT) {
        QFile::remove(part);
        problem = QStringLiteral("cannot keep the old settings file as %1.bad; not written over")
                      .arg(path);
        return false;
    }
    // Both names are in one folder, so the rename swaps the file in one step: a reader finds the
    // old or the new one, never half of it.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) !=
        0) {
        QFile::remove(part);
        problem = QStringLiteral("cannot write the settings file %1").arg(path);
        return false;
    }
    return true;
}

// Example: scale 2 is stored and the run starts with 4 from the command line. If the player leaves
// it, now equals atStart and 2 is kept; if the player picks 3, 3 is kept.
Settings Kept(const Settings& stored, const Settings& atStart, const Settings& now) {
    Settings k = stored;
    const auto keep = [](auto& out, const auto& start, const auto& current) {
        if (current != start)
            out = current;
    };
    // A field without a line here stays as stored, and the player's change to it is lost at the
    // save.
    keep(k.scale, atStart.scale, now.scale);
    keep(k.fullScreen, atStart.fullScreen, now.fullScreen);
    keep(k.language, atStart.language, now.language);
    keep(k.music, atStart.music, now.music);
    keep(k.effects, atStart.effects, now.effects);
    keep(k.winPoints, atStart.winPoints, now.winPoints);
    keep(k.fast, atStart.fast, now.fast);
    keep(k.musicVolume, atStart.musicVolume, now.musicVolume);
    keep(k.effectsVolume, atStart.effectsVolume, now.effectsVolume);
    keep(k.port, atStart.port, now.port);
    keep(k.address, atStart.address, now.address);
    keep(k.inputDelay, atStart.inputDelay, now.inputDelay);
    keep(k.rollback, atStart.rollback, now.rollback);
    keep(k.listed, atStart.listed, now.listed);
    keep(k.lobby, atStart.lobby, now.lobby);
    keep(k.stun, atStart.stun, now.stun);
    keep(k.turn, atStart.turn, now.turn);
    // Compared as one value: rebinding a single move takes the whole set from now.
    keep(k.keys, atStart.keys, now.keys);
    return k;
}

} // namespace app
