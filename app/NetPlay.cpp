#include "app/NetPlay.h"

#include "net/Address.h"
#include "net/Fingerprint.h"
#include "platform/qt/Language.h"
#include "platform/qt/NetDialog.h"
#include "wiring/Wiring.h"

#include <QApplication>
#include <QHostInfo>
#include <QKeyEvent>
#include <QMenu>

#include <iostream>
#include <random>

namespace app {

using q2::net::Session;

namespace {

// How long the other side's input may be late before the window says it waits.
constexpr std::int64_t kSayWaitingMs = 100;

std::uint64_t Entropy() {
    std::random_device rd;
    return (std::uint64_t(rd()) << 32) ^ rd();
}

QString SideName(q2::net::Side s) {
    return s == q2::net::Side::White ? qtv::Tr("白") : qtv::Tr("赤");
}

} // namespace

SessionWindow::SessionWindow(Machine& m, std::uint32_t seed, const std::string& recordPath)
    : random(seed), dialogs(m.dialogs) {
    ss = q2::LoadGameWindow({timers, random, m.wave, m.music, dialogs, m.help, m.process});
    seam = std::make_unique<q2::replay::Seam>(*ss, seed);
    dialogs.seam = seam.get();
    if (!recordPath.empty()) {
        if (std::FILE* f = std::fopen(recordPath.c_str(), "wb"))
            recording = std::make_unique<q2::replay::FileRecording>(f, *ss, *seam, seed);
        else
            std::cerr << "quendle2: cannot write " << recordPath << "\n";
    }
    view = std::make_unique<qtv::GameView>(
        *ss,
        [this] {
            if (pacer)
                pacer->sync();
        },
        [this] {
            if (pacer)
                pacer->kick();
        });
    view->setSeam(*seam);
}

SessionWindow::~SessionWindow() {
    view.reset();
    pacer.reset();
    recording.reset(); // the end mark, with the final state's hash
}

NetPlay::NetPlay(Machine machine, qtv::GameView& firstView, q2::GameWindow& firstWindow,
                 std::function<void()> retireFirst)
    : m_(std::move(machine)), firstView_(firstView), firstWindow_(firstWindow),
      retireFirst_(std::move(retireFirst)), build_{q2::replay::GameVersion(),
                                                   q2::replay::AssetHash(),
                                                   q2::net::BuildFingerprint()},
      lastPort_(q2::net::kDefaultPort) {
    clock_.start();
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &NetPlay::tick);
}

NetPlay::~NetPlay() {
    // Leaving (the program ends): the other side hears it at once.
    if (session_)
        session_->leave();
    lockstep_.reset();
    win_.reset();
}

qtv::GameView& NetPlay::view() const {
    return win_ ? *win_->view : firstView_;
}

q2::GameWindow& NetPlay::window() const {
    return win_ ? *win_->ss : firstWindow_;
}

qtv::Pacer* NetPlay::pacer() const {
    return win_ ? win_->pacer.get() : nullptr;
}

void NetPlay::status(const QString& text) {
    view().setStatus(text);
}

void NetPlay::addMenuItem(qtv::GameView& v, q2::GameWindow& ss) {
    QAction* item = v.addMenuAction(ss.Msettei, qtv::Tr("ネットワーク対戦(&N)..."));
    if (!item)
        return;
    item->setObjectName(QStringLiteral("network"));
    // From the title only, and not while a session is on.
    if (auto* menu = qobject_cast<QMenu*>(item->parent()))
        connect(menu, &QMenu::aboutToShow, item,
                [this, item, &ss] { item->setEnabled(!active() && ss.Picture5.visible()); });
    connect(item, &QAction::triggered, this, [this, &v, &ss] {
        if (active() || !ss.Picture5.visible())
            return;
        std::optional<qtv::NetChoice> c = qtv::AskNetworkMatch(&v, lastPort_, lastAddress_);
        if (!c)
            return;
        if (c->host)
            host(c->port);
        else
            join(c->address);
    });
}

void NetPlay::openLink(quint16 port, bool hosting) {
    link_ = std::make_unique<qtv::UdpLink>();
    QString why;
    if (!link_->open(hosting ? port : 0, why)) {
        link_.reset();
        QString text = qtv::Tr("ポート %1 で待てません: %2").arg(port).arg(why);
        status(text);
        std::cerr << "quendle2: " << text.toStdString() << "\n";
        return;
    }
    connect(link_.get(), &qtv::UdpLink::arrived, this, &NetPlay::tick);
    qApp->installEventFilter(this);
    timer_.start(1);
}

bool NetPlay::host(quint16 port) {
    if (active())
        return false;
    openLink(port, true);
    if (!link_)
        return false;
    lastPort_ = link_->port(); // what the dialog offers next time (0 asked for any port)
    q2::GameWindow& ss = window();
    q2::net::MatchOptions o;
    o.seed = static_cast<std::uint32_t>(Entropy());
    o.winPoints =
        static_cast<std::uint8_t>(ss.winPoints >= 1 && ss.winPoints <= 5 ? ss.winPoints : 3);
    o.speedSwitch = ss.local.speedSwitch ? 1 : 0;
    session_.emplace(Session::Host(*link_, build_, Entropy(), o));
    const QStringList addresses = qtv::ReachableAddresses();
    QString text = qtv::Tr("ポート %1 で相手を待っています").arg(link_->port());
    if (!addresses.isEmpty())
        text += QStringLiteral(" (") + addresses.mid(0, 3).join(QStringLiteral(", ")) +
                QStringLiteral(")");
    status(text);
    std::cout << "quendle2: waiting for the other player on port " << link_->port()
              << " (UDP); addresses: "
              << (addresses.isEmpty() ? std::string("none found")
                                      : addresses.join(QStringLiteral(", ")).toStdString())
              << std::endl;
    started();
    return true;
}

void NetPlay::started() {
    shownPlaying_ = shownWaiting_ = false;
    tick();
}

bool NetPlay::join(const QString& text) {
    if (active())
        return false;
    q2::net::HostPort hp;
    std::string why;
    if (!q2::net::ParseHostPort(text.toStdString(), q2::net::kDefaultPort, hp, why)) {
        QString say = qtv::Tr("アドレスが正しくありません: %1").arg(text);
        status(say);
        std::cerr << "quendle2: " << say.toStdString() << " (" << why << ")\n";
        return false;
    }
    lastAddress_ = text;
    peerText_ = text;
    status(qtv::Tr("%1 に接続しています…").arg(text));
    auto connectTo = [this](const QHostAddress& a, quint16 port) {
        openLink(0, false);
        if (!link_)
            return;
        session_.emplace(
            Session::Join(*link_, qtv::UdpLink::addressOf(a, port), build_, Entropy()));
        started();
    };
    QHostAddress literal;
    if (literal.setAddress(QString::fromStdString(hp.host))) {
        connectTo(literal, hp.port);
        return true;
    }
    const quint16 port = hp.port;
    QHostInfo::lookupHost(
        QString::fromStdString(hp.host), this,
        [this, port, connectTo, name = QString::fromStdString(hp.host)](const QHostInfo& info) {
            if (active())
                return;
            if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
                status(qtv::Tr("%1 が見つかりません").arg(name));
                return;
            }
            connectTo(info.addresses().first(), port);
        });
    return true;
}

void NetPlay::cancel() {
    if (session_)
        session_->leave();
    tick();
}

bool NetPlay::eventFilter(QObject* watched, QEvent* e) {
    // While waiting or connecting, Escape or F4 gives up and stays at the title.
    if (e->type() == QEvent::KeyPress && session_ && !lockstep_) {
        int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_F4) {
            cancel();
            return true;
        }
    }
    return QObject::eventFilter(watched, e);
}

void NetPlay::begin() {
    // A fresh window: both machines build the same one from the host's seed.
    const QRect where = view().geometry();
    const bool music = window().Mbgm.checked(), effects = window().Mkoukaon.checked();
    matchRecording_.clear();
    if (!m_.recordPath.empty())
        matchRecording_ = m_.recordPath + ".net" + std::to_string(++sessions_);
    // The previous session's window goes before the new one is wired to the music device.
    win_.reset();
    if (!firstRetired_) {
        retireFirst_();
        firstRetired_ = true;
    }
    win_ = std::make_unique<SessionWindow>(m_, session_->options().seed, matchRecording_);
    // The player's sound switches come along; they stay this machine's own.
    if (!music)
        win_->seam->event(win_->ss->Mbgm, plat::Event::Click, {});
    if (!effects)
        win_->seam->event(win_->ss->Mkoukaon, plat::Event::Click, {});
    lockstep_ = std::make_unique<q2::net::Lockstep>(*win_->ss, *win_->seam, *session_);
    lockstep_->onLeave = [this] { session_->leave(); };
    addMenuItem(*win_->view, *win_->ss);
    win_->view->setGeometry(where);
    win_->view->show();
    win_->view->activateWindow();
    if (onWindowChanged)
        onWindowChanged(*win_->view);
}

void NetPlay::finish() {
    const Session::End end = session_->end();
    const bool played = lockstep_ != nullptr;
    QString say;
    switch (end) {
    case Session::End::Left:
    case Session::End::Silent:
        say = qtv::Tr("相手が去りました");
        break;
    case Session::End::Apart: {
        const std::int64_t f = session_->apartFrame();
        say = qtv::Tr("二つのゲームが %1 でずれました")
                  .arg(qtv::Tr("フレーム %1 (%2 秒)")
                           .arg(f)
                           .arg(static_cast<double>((f + 1) * q2::net::kFrameMs) / 1000.0, 0, 'f',
                                2));
        if (!matchRecording_.empty())
            say += QStringLiteral(" — ") + QString::fromStdString(matchRecording_);
        break;
    }
    case Session::End::NoAnswer:
        say = qtv::Tr("%1 から応答がありません").arg(peerText_);
        break;
    case Session::End::Refused:
        say = qtv::Tr("相手のゲームは別のバージョンです");
        break;
    default:
        break;
    }
    lockstep_.reset();
    if (played && win_) {
        // The match is over here too: back to the title, as this window's own input.
        q2::GameWindow& ss = *win_->ss;
        plat::Control* back = ss.gotitle.reachable()    ? static_cast<plat::Control*>(&ss.gotitle)
                              : ss.Command2.reachable() ? &ss.Command2
                                                        : nullptr;
        if (end != Session::End::Cancelled && back)
            win_->seam->event(*back, plat::Event::Click, {});
        win_->pacer = std::make_unique<qtv::Pacer>(win_->timers);
        q2::replay::Seam* seam = win_->seam.get();
        win_->pacer->setAdvance([seam](std::int64_t t) { seam->clock(t); });
    }
    if (!say.isEmpty())
        std::cerr << "quendle2: " << say.toStdString() << "\n";
    else if (end == Session::End::Cancelled && !played)
        std::cout << "quendle2: gave up the network match" << std::endl;
    session_.reset();
    timer_.stop();
    qApp->removeEventFilter(this);
    link_.reset();
    status(say);
}

void NetPlay::tick() {
    if (!session_)
        return;
    const std::int64_t t = now();
    if (lockstep_)
        lockstep_->advance(t);
    else
        session_->update(t);
    switch (session_->state()) {
    case Session::State::Playing: {
        if (!lockstep_) {
            begin();
            lockstep_->advance(t);
            const int delay = session_->options().delay;
            std::cout << "quendle2: playing "
                      << (session_->side() == q2::net::Side::White ? "white" : "red") << " against "
                      << session_->peer() << ", input delay " << delay << " frames ("
                      << delay * q2::net::kFrameMs << " ms)" << std::endl;
        }
        const bool late = lockstep_->waiting() && t - lockstep_->waitingSinceMs() >= kSayWaitingMs;
        if (late != shownWaiting_ || !shownPlaying_) {
            shownPlaying_ = true;
            shownWaiting_ = late;
            const q2::net::Side other = session_->side() == q2::net::Side::White
                                            ? q2::net::Side::Red
                                            : q2::net::Side::White;
            const int delay = session_->options().delay;
            status(late ? qtv::Tr("%1を待っています…").arg(SideName(other))
                        : qtv::Tr("あなた: %1　入力遅延 %2 フレーム (%3 ms)")
                              .arg(SideName(session_->side()))
                              .arg(delay)
                              .arg(delay * q2::net::kFrameMs));
        }
        break;
    }
    case Session::State::Ended:
        finish();
        break;
    default:
        break;
    }
}

} // namespace app
