// Binds the game window's control models to Qt widgets. The widgets hold no game state:
// they show the models and report input back to them as events.
#pragma once

#include "frontends/qt/KeyBindings.h"
#include "game/GameWindow.h"
#include "platform/PadAction.h"
#include "replay/Seam.h"

#include <QEvent>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

class QAction;
class QLabel;
class QFontMetrics;
class QTimer;
class QKeySequence;
class QMenu;

namespace qtv {

// Maps a Qt key to the platform key code the game uses, or 0 for a key the game ignores.
int KeyCode(int qtKey, Qt::KeyboardModifiers mods);
// The same under a player's bindings: a bound key gives its move's code, and the key a move
// has by design gives nothing once the move is on another key.
int KeyCode(int qtKey, Qt::KeyboardModifiers mods, const KeyBindings& keys);

// A status line's text as it fits `room` pixels: whole, or with the last items of its list in
// parentheses left out ("…"), or without the list, or cut at the end. An address is shown
// whole or not at all: a cut one reads as a wrong address.
QString FitStatus(const QString& text, const QFontMetrics& fm, int room);

class GameView : public QMainWindow {
    Q_OBJECT
  public:
    // Every input the window takes goes through `seam`, the door into the game (a recording
    // listens there). beforeEvent brings the timer queue up to the present before an input
    // runs; afterEvent runs after it, so timers enabled by the handler are scheduled.
    GameView(q2::GameWindow& ss, q2::replay::Seam& seam, std::function<void()> beforeEvent,
             std::function<void()> afterEvent);
    ~GameView() override;

    // Shows another game window in this one, in place (a network match's): the old game's
    // widgets, menus and about window go, the new game's are built; the status line stays.
    void bind(q2::GameWindow& ss, q2::replay::Seam& seam, std::function<void()> beforeEvent,
              std::function<void()> afterEvent);
    // Lets go of the game shown (before that game goes away); the window stays, empty.
    void unbind();
    bool shows(const q2::GameWindow& ss) const { return ss_ == &ss; }

    // The widget that shows a control (for tests and the smoke test).
    QWidget* widgetFor(const plat::Control& c) const;
    QAction* actionFor(const plat::MenuItem& m) const;

    // What a game pad did, run exactly as its key would: a key going down or up through the
    // window's key handlers, Start and Back as the F1 and F3 menu items.
    void padInput(const plat::PadAction& a);

    // Runs when the window is deactivated: the pads let go of what they hold, as the keys do.
    std::function<void()> onDeactivated;
    std::function<void()> onActivated; // and when it has the keyboard again
    // The keys of the players' moves (both players', kept across the games it shows).
    void setKeyBindings(const KeyBindings& keys) { keys_ = keys; }
    const KeyBindings& keyBindings() const { return keys_; }
    // A menu item chosen from outside the window's keys (a pad's Start and Back, the pause
    // while the player looks away), as its shortcut key would choose it.
    void shortcutFromOutside(plat::MenuItem& m);
    // Asked before an input of the player's goes into the game: false keeps it out (a network
    // match asks whether to end the match for both).
    std::function<bool(const plat::Control&, plat::Event)> mayFire;

    // The program's own additions beside the game's window: an item at the end of one of the
    // game's menus (no game control: the program handles it), and a status line under the
    // court, hidden while it has nothing to say.
    QAction* addMenuAction(const plat::MenuItem& menu, const QString& text);
    QMenu* addSubmenu(const plat::MenuItem& menu, const QString& title);
    // Runs whenever the menus have been built anew (a network match's window brings its
    // own), for the program to add its items again.
    std::function<void()> onMenusBuilt;
    // The whole text stays the tooltip; the line wraps up to kStatusLines and shows what fits
    // (see FitStatus).
    void setStatus(const QString& text);
    // A waiting host's room code, shown large and whole above the status line with a button
    // that copies it (empty: none shown).
    void setRoomCode(const QString& code);
    QString roomCode() const;
    // What the status line says now goes once the player leaves the title for a game (a
    // network match's end, say, is old news in the next game alone).
    void clearStatusOnPlay() { statusTillPlay_ = true; }
    QString status() const;                  // the whole text
    QString shownStatus() const;             // what the line shows
    static constexpr int kStatusHeight = 22; // one line
    static constexpr int kStatusLines = 3;   // a long message wraps up to this many

    // Full screen: the window's contents at the same whole scale, centred on black, the
    // pointer hidden over the court and after a moment without moving elsewhere. F11 and the
    // settings menu's item switch it; Escape leaves it.
    void setFullScreen(bool on);
    bool fullScreen() const { return fullScreen_; }
    std::function<void(bool)> onFullScreenChanged;
    // Without moving, the pointer hides after this long in full screen.
    static constexpr int kPointerIdleMs = 2000;

  protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    QWidget* build(plat::Control& c, QWidget* parent);
    void apply(plat::Control& c, plat::Prop p);
    void buildMenus();
    void buildMenu(plat::MenuItem& item, QMenu* into);
    void refreshMenuStates(plat::MenuItem& item);
    bool allowed(const plat::Control& c, plat::Event e) const; // as mayFire says
    void fire(plat::Control& c, plat::Event e, plat::EventArgs& a);
    // One input through the seam, between beforeEvent and afterEvent.
    template <class Input> void enter(Input input) {
        if (beforeEvent_)
            beforeEvent_();
        if (!seam_)
            return;
        input(*seam_);
        if (afterEvent_)
            afterEvent_();
    }
    void buildVersionForm(q2::VersionForm& f);
    bool resolveAmbiguousShortcut(QObject* owner, const QKeySequence& key);
    void releaseHeldKeys();

    q2::GameWindow* ss_ = nullptr;
    q2::replay::Seam* seam_ = nullptr;
    std::function<void()> beforeEvent_, afterEvent_;
    std::map<const plat::Control*, QPointer<QWidget>> widgets_;
    std::map<const plat::MenuItem*, QAction*> actions_;
    std::map<const plat::MenuItem*, QMenu*> menus_;
    QWidget* versionWindow_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* roomBar_ = nullptr;
    QLabel* roomCode_ = nullptr;
    QString statusText_;
    bool statusTillPlay_ = false;
    KeyBindings keys_;
    static constexpr int kReframeMs = 150; // a window manager frames a window within this
    std::optional<QPoint> normalPos_;      // the client area's place before full screen
    void fitStatus();
    bool closing_ = false;
    bool fullScreen_ = false;
    QAction* fullScreenAction_ = nullptr;
    QTimer* pointerIdle_ = nullptr;
    void addFullScreenItem();
    void pointerMoved();
    std::set<std::int16_t> heldKeys_; // keys down through the keyboard, not yet up
};

} // namespace qtv
