// A network match as the program runs it: the socket, the session, and the session's own
// game window (made fresh with the host's seed when both sides are ready, at virtual time 0).
// Before that the player's current window says what is happening; after it the session's
// window plays on alone, back at its title.
#pragma once

#include "adapters/net/IcePath.h"
#include "adapters/net/MatchLink.h"
#include "adapters/net/NameLookup.h"
#include "adapters/net/Rendezvous.h"
#include "app/Hosting.h"
#include "app/MatchWindow.h"
#include "app/NetNews.h"
#include "app/RoomJoin.h"
#include "app/StatusLine.h"
#include "frontends/qt/NetDialog.h"
#include "frontends/qt/Pacer.h"
#include "frontends/qt/QtServices.h"
#include "frontends/qt/QtView.h"
#include "net/Choices.h"
#include "net/FrameEffects.h"
#include "net/Runner.h"
#include "net/Session.h"
#include "replay/Seam.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>

namespace app {

// The network dialog's fields from the player's choices, and its answer taken into them
// (app/NetAsk.cpp, with the menu item that opens the dialog).
qtv::NetChoice DialogChoice(const q2::net::NetChoices& c);
void TakeDialogChoice(const qtv::NetChoice& d, q2::net::NetChoices& c);

class NetPlay : public QObject {
    Q_OBJECT
  public:
    // The program's first window, shown in `firstView` until a session's window takes the
    // view over in place; `retireFirst` stops the first window's clock then.
    NetPlay(WindowServices machine, qtv::GameView& firstView, q2::GameWindow& firstWindow,
            std::function<void()> retireFirst);
    ~NetPlay() override;

    // Waits for the other player on `port`; false when the port cannot be had (said in the
    // status line and on stderr). After a match the host waits again on the same socket (a
    // new room code, said), until its player goes back to the title (F4 during the match,
    // Escape or F4 while waiting) or closes.
    bool host(quint16 port);
    // A host started from the command line: waits again after every match, however it ended,
    // until the program is closed.
    bool hostsUntilClosed = false;
    // Connects to "host[:port]"; false when the text is no address.
    bool join(const QString& text);
    // What the player chose for network matches (the command line's and the kept settings'
    // at first, then the dialog's); every match is made from it.
    q2::net::NetChoices choices;
    void rememberChoices(quint16 port, const QString& address) {
        if (port != 0)
            choices.lastPort = port;
        choices.lastAddress = address.toStdString();
    }
    // Runs when the player has answered the network dialog.
    std::function<void()> onChoice;
    // Adds the settings menu's item that opens the dialog to a window (app/NetAsk.cpp).
    void addMenuItem(qtv::GameView& view, q2::GameWindow& ss);

    bool active() const { return session_.has_value(); }
    // The view (always the player's one), the game window it shows now, whether that is a
    // match's, and the match window's clock (none while frames run it).
    qtv::GameView& view() const { return firstView_; }
    q2::GameWindow& window() const { return win_ ? *win_->ss : firstWindow_; }
    bool showsMatchWindow() const { return win_ != nullptr; }
    qtv::Pacer* pacer() const { return win_ ? win_->pacer.get() : nullptr; }

    // Ends any session with a goodbye (the program is ending).
    void leave();
    // The player looked away from the window or back: a match goes on, and says so.
    void lookedAway(bool away);

    // The probes follow the game window the view shows.
    std::function<void(q2::GameWindow&)> onWindowChanged;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void tick();
    void armDeadline(); // the one timer, for the session's next due moment
    void say(const NetNews& given);
    void lookUp(const QString& name, quint16 port);
    // Joins the host at `address` (empty: its name was not found).
    void joinAt(const QString& address, quint16 port, const QString& name);
    void stopLookup();
    // A room code typed: its room is looked for on the rendezvous; the host's word gives the
    // path, or the address, to join.
    void joinRoom(const std::string& code);
    // The room's path (or a page's data channel) works: the match's session goes over it.
    template <class L> void joinOver(const std::string& name, std::unique_ptr<L>& carried);
    void joinRelayed(); // no path works: the room's rendezvous carries the match
    bool openJoinLink();
    void joinSession(const q2::net::Address& peer); // over the link just opened
    void sayStarted();                              // the match is on: with whom, over what
    void hostOn();      // a session and what a host does besides, on the open link
    void sessionMade(); // a session exists: show its state from scratch
    void beginMatch();  // both sides are ready: the match's own window takes the view
    void finish();
    void reportMatch(); // its pace and corrections, at a match's end
    // Whether an input of the player's may go into the game: one that ends the match for
    // both (F4, F5, the title button, closing) only once the player says so.
    bool mayEnd(const plat::Control& c, plat::Event e);
    void cancel();
    void openLink(quint16 port, bool hosting);
    std::int64_t now() const { return clock_.elapsed(); }

    WindowServices services_;
    qtv::GameView& firstView_;
    q2::GameWindow& firstWindow_;
    std::function<void()> retireFirst_;
    bool firstRetired_ = false;
    bool leaving_ = false;  // the program is ending: nothing is hosted again
    bool asking_ = false;   // whether to end the match, now
    bool away_ = false;     // the player's window is not the active one
    bool peerLate_ = false; // the runner said the other side is late, and not yet back
    QString lastEnd_;       // a host waiting again: what ended its last match
    const q2::net::Build& build();
    std::optional<q2::net::Build> build_;
    std::unique_ptr<qtv::MatchLink> link_;
    std::unique_ptr<Hosting> hosting_; // while hosting: the announcement, the router
    std::optional<q2::net::Session> session_;
    std::unique_ptr<MatchWindow> win_;
    std::unique_ptr<q2::net::Runner> runner_;
    QElapsedTimer clock_;
    QTimer timer_;
    QString peerText_;
    int sessions_ = 0;
    std::string matchRecording_; // this match's recording, if any
    std::int64_t matchBeganMs_ = 0;
    StatusLine status_;
    // What this match said last (None: nothing since the session began): what is said next
    // follows it, not what the line happens to show while it paces its changes.
    NetNews::Kind said_ = NetNews::None;
    void forget() {
        said_ = NetNews::None;
        status_.forget();
    }
    qtv::NameLookup lookup_;                    // the host's name, for a joiner
    std::unique_ptr<RoomJoin> roomJoin_;        // the room looked for, for a joiner
    std::unique_ptr<qtv::IcePath> path_;        // a joiner's path to the room's host, once it works
    std::unique_ptr<qtv::Rendezvous> relay_;    // ... or the room's rendezvous, carrying the match
    std::unique_ptr<qtv::DataChannel> channel_; // ... or a data channel to a page's room
};

} // namespace app
