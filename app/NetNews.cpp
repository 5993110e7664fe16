#include "app/NetNews.h"

#include "app/Reasons.h"

#include "frontends/qt/Language.h"

#include <cstdio>

namespace app {

namespace {

QString SideName(q2::net::Side s) {
    return s == q2::net::Side::White ? qtv::Tr("白") : qtv::Tr("赤");
}

const char* SideWord(q2::net::Side s) {
    return s == q2::net::Side::White ? "white" : "red";
}

QString PathName(long long kind) {
    return kind == 0                    ? qtv::Tr("直接")
           : kind == 1                  ? qtv::Tr("NAT 越し")
           : kind == kThroughRendezvous ? qtv::Tr("ランデブー経由の中継")
                                        : qtv::Tr("中継サーバー経由");
}

const char* PathWord(long long kind) {
    return kind == 0                    ? "direct"
           : kind == 1                  ? "through NAT"
           : kind == kThroughRendezvous ? "relayed through the rendezvous"
                                        : "relayed";
}

} // namespace

std::string PaceLine(std::int64_t frames, std::int64_t playedMs, std::int64_t waitedMs) {
    char line[160];
    std::snprintf(
        line, sizeof line, "the match ran %lld frames (%.2f s of game) in %.2f s, waiting %.2f s",
        static_cast<long long>(frames), static_cast<double>(frames * q2::net::kFrameMs) / 1000.0,
        static_cast<double>(playedMs) / 1000.0, static_cast<double>(waitedMs) / 1000.0);
    return line;
}

std::string CorrectionsLine(const q2::net::Runner::Stats& r,
                            const q2::net::FrameEffects::Stats& e) {
    return "the match had " + std::to_string(r.rollbacks) + " corrections (" +
           std::to_string(r.framesAgain) + " frames run again); sounds played " +
           std::to_string(e.played) + ", late " + std::to_string(e.late) + ", left out " +
           std::to_string(e.dropped);
}

NetNews NewsOfStart(const q2::net::Session& s, int pathKind, const QString& pathRemote) {
    NetNews n{NetNews::Playing, s.side(), s.options().delay, QString::fromStdString(s.peer()),
              !s.rollback()};
    if (pathKind >= 0) {
        n.text = pathRemote;
        n.pathKind = pathKind;
        n.roundTripMs = static_cast<int>(s.rttMs() + 0.5);
    }
    return n;
}

std::optional<NetNews> NewsWhilePlaying(const WhilePlaying& now, NetNews::Kind shown) {
    const q2::net::Side other =
        now.me == q2::net::Side::White ? q2::net::Side::Red : q2::net::Side::White;
    if (now.late)
        return NetNews{NetNews::Late, other, 0, {}};
    if (now.paused)
        return NetNews{NetNews::PausedBy, now.pausedBy, 0, {}};
    if (now.away)
        return NetNews{NetNews::Away, other, 0, {}};
    // The match's first line (with whom, over what) stays until something else is said.
    if (shown != NetNews::Playing)
        return NetNews{NetNews::PlayingOn, now.me, now.delay, {}};
    return std::nullopt;
}

QString RecordingStoppedText(const std::string& path) {
    return qtv::Tr("%1 に書き込めないため、記録を止めました").arg(QString::fromStdString(path));
}

namespace {

// Milliseconds as a line may show them: the number and its unit never apart.
QString Ms(long long ms) {
    return QString::number(ms) + QChar(0x00A0) + QStringLiteral("ms");
}

QString ScreenTextAlone(const NetNews& n) {
    switch (n.kind) {
    case NetNews::Waiting: {
        QString t = qtv::Tr("ポート %1 で相手を待っています").arg(n.number);
        if (!n.text.isEmpty())
            t += QStringLiteral(" (") + n.text + QStringLiteral(")");
        return t;
    }
    case NetNews::WaitingAgain: {
        QString t = qtv::Tr("相手の応答が途絶えました。ポート %1 で待ち直しています").arg(n.number);
        if (!n.text.isEmpty())
            t += QStringLiteral(" (") + n.text + QStringLiteral(")");
        return t;
    }
    case NetNews::CannotWait:
        return qtv::Tr("ポート %1 で待てません: %2").arg(n.number).arg(n.text);
    case NetNews::CannotOpen:
        return qtv::Tr("ネットワークを使えません: %1").arg(n.text);
    case NetNews::NotAnAddress:
        return qtv::Tr("アドレスが正しくありません: %1").arg(n.text);
    case NetNews::Connecting:
        return qtv::Tr("%1 に接続しています…").arg(n.text);
    case NetNews::LookingForRoom:
        return qtv::Tr("部屋 %1 を探しています…").arg(n.text);
    case NetNews::CannotFind:
        return qtv::Tr("%1 が見つかりません").arg(n.text);
    case NetNews::Playing:
    case NetNews::PlayingOn: {
        QString t = qtv::Tr("あなた: %1　入力遅延 %2 フレーム (%3)")
                        .arg(SideName(n.side))
                        .arg(n.number)
                        .arg(Ms(n.number * q2::net::kFrameMs));
        if (n.pathKind >= 0)
            t += qtv::Tr("　経路: %1、往復 %2").arg(PathName(n.pathKind), Ms(n.roundTripMs));
        return t;
    }
    case NetNews::Late:
        return qtv::Tr("%1を待っています…").arg(SideName(n.side));
    case NetNews::PausedBy:
        return qtv::Tr("%1が一時停止しました").arg(SideName(n.side));
    case NetNews::Away:
        return qtv::Tr("対戦は止まらずに続いています: %1が待っています").arg(SideName(n.side));
    case NetNews::Left:
        return qtv::Tr("相手が去りました");
    case NetNews::Lost:
        return qtv::Tr("相手を見失いました: %1 秒間応答がありません")
            .arg(q2::net::kSilenceMs / 1000);
    case NetNews::Stalled:
        return qtv::Tr("相手を見失いました: 相手のゲームが %1 秒間進みません")
            .arg(q2::net::kLongestWaitMs / 1000);
    case NetNews::StoodStill:
        return qtv::Tr("このマシンが %1 秒間止まっていたため、対戦は終わりました").arg(n.number);
    case NetNews::Unanswered:
        return qtv::Tr("相手が応答しなくなりました");
    case NetNews::Uncorrectable:
        return qtv::Tr("対戦を修正できなくなったため、終了しました");
    case NetNews::Apart: {
        QString t =
            qtv::Tr("二つのゲームが %1 でずれました")
                .arg(qtv::Tr("フレーム %1 (%2 秒)")
                         .arg(n.number)
                         .arg(static_cast<double>((n.number + 1) * q2::net::kFrameMs) / 1000.0, 0,
                              'f', 2));
        if (!n.text.isEmpty())
            t += QStringLiteral(" — ") + n.text;
        return t;
    }
    case NetNews::NoAnswer:
        // A router without loopback does not answer its own outside address from inside.
        return qtv::
            Tr("%1 "
               "から応答がありません。同じネットワークにいるなら、一覧からホストを選んでください")
                .arg(n.text);
    case NetNews::OtherVersion:
        return qtv::Tr("相手のゲームは別のバージョンです");
    case NetNews::Busy:
        return qtv::Tr("相手はすでに対戦中です");
    case NetNews::OtherBuild:
        return qtv::Tr("相手のゲームは計算が異なります (別のビルド)");
    case NetNews::RouterOpened:
    case NetNews::RouterAgain: {
        QString t = n.nearby.isEmpty()
                        ? qtv::Tr("相手に伝えるアドレス: %1").arg(n.text)
                        : qtv::Tr("相手に伝えるアドレス: %1 (同じネットワークからは %2)")
                              .arg(n.text, n.nearby);
        if (n.kind == NetNews::RouterAgain)
            t = qtv::Tr("ルーターが転送をなくしていたので、転送し直しました。") + t;
        return t;
    }
    case NetNews::RouterRefused:
        // With a room the router matters only to a player who joins by address.
        if (!n.room.isEmpty())
            return qtv::Tr("部屋コードで参加できます。(アドレスで参加する相手のためのルーターの"
                           "転送はできませんでした: %1)")
                .arg(Reason(n.text));
        return qtv::Tr("ルーターはポートを開けませんでした: %1 (LAN では不要です)")
            .arg(Reason(n.text));
    case NetNews::RouterLost:
        return qtv::Tr("ルーターが転送をなくし、転送し直せません: %1 "
                       "(外からはこのホストに届きません)")
            .arg(Reason(n.text));
    case NetNews::RouterBehindNat:
        return qtv::Tr(
            "ルーターがさらに別の NAT の内側にあります (プロバイダーの共有アドレスなど): "
            "外からはこのホストに届きません。相手にホストしてもらうか、部屋コードで対戦してください"
            " "
            "(--lobby)");
    case NetNews::RoomOpened:
        return qtv::Tr("部屋を開きました: 上の部屋コードを相手に伝えてください");
    case NetNews::LobbyUnreachable:
        // A host waits on without a room: where it is reached stays in sight.
        if (n.number > 0)
            return qtv::Tr("ランデブー %1 に接続できません: %2 — 部屋コードなしで、ポート %3 "
                           "で待っています (%4)")
                .arg(n.server, Reason(n.text))
                .arg(n.number)
                .arg(n.nearby);
        return qtv::Tr("ランデブー %1 に接続できません: %2").arg(n.server, Reason(n.text));
    case NetNews::LobbyLost:
        return qtv::
            Tr("ランデブー %1 との接続が切れました: %2 — 戻り次第、同じ部屋コードで開き直します")
                .arg(n.server, Reason(n.text));
    case NetNews::RoomReopened:
        return qtv::Tr("部屋を開き直しました: 上の部屋コードはそのまま使えます");
    case NetNews::NoSuchRoom:
        return qtv::Tr("部屋 %1 はありません (コードの間違いか、使用済みです)").arg(n.text);
    case NetNews::NoLobby:
        return qtv::Tr("部屋コードで参加するにはランデブーの設定が必要です (--lobby)");
    case NetNews::PathOpened:
        return qtv::Tr("相手への経路: %1 (%2)").arg(PathName(n.number), n.text);
    case NetNews::NoPath:
        return qtv::Tr("相手への経路がありません: %1").arg(Reason(n.text));
    case NetNews::ThroughRendezvous:
        return qtv::Tr("相手への経路がありません (%1)。ランデブー経由で対戦します")
            .arg(Reason(n.text));
    case NetNews::NoRelay:
        return (n.number == 1 ? qtv::Tr("中継サーバー %1 がユーザー名かパスワードを受け付けません。"
                                        "中継なしで経路を探します")
                : n.number == 2
                    ? qtv::Tr("中継サーバー %1 が応答しません。中継なしで経路を探します")
                    : qtv::Tr("中継サーバー %1 がアドレスをくれません "
                              "(ユーザー名かパスワードが違うか、届きません)。"
                              "中継なしで経路を探します"))
            .arg(n.text);
    case NetNews::NoStun:
        return qtv::Tr("STUN サーバー %1 が応答しません (このマシンのルーターの外側のアドレスが"
                       "わかりません)")
            .arg(n.text);
    default:
        return {};
    }
}

} // namespace

QString ScreenText(const NetNews& n) {
    QString t = ScreenTextAlone(n);
    if (!n.before.isEmpty())
        t = n.before + QStringLiteral(" — ") + t;
    return t;
}

std::string OutputLine(const NetNews& n) {
    const std::string text = n.english.empty() ? n.text.toStdString() : n.english;
    const std::string number = std::to_string(n.number);
    switch (n.kind) {
    case NetNews::Waiting:
        return "waiting for the other player on port " + number +
               " (UDP); addresses: " + (text.empty() ? std::string("none found") : text);
    case NetNews::WaitingAgain:
        return "the joiner went quiet before the start; waiting again on port " + number +
               " (UDP); addresses: " + (text.empty() ? std::string("none found") : text);
    case NetNews::RouterOpened:
    case NetNews::RouterAgain: {
        // The router's port may not be ours: another host of the home holds ours there.
        const std::string outside = text.substr(text.rfind(':') + 1);
        std::string t = "give the other player: " + text +
                        (outside == number ? " (the router forwards UDP port " + number + ")"
                                           : " (the router forwards its UDP port " + outside +
                                                 " to this machine's port " + number + ")");
        if (!n.nearby.isEmpty())
            t += "; on this network: " + n.nearby.toStdString();
        if (n.kind == NetNews::RouterAgain)
            t = "the router had dropped the port's forwarding (did it restart?) and forwards it "
                "again: " +
                t;
        return t;
    }
    case NetNews::RouterRefused:
        return "the router did not open the port: " + text + "; on a LAN nothing is needed";
    case NetNews::RouterLost:
        return "the router dropped the port's forwarding and will not make it again: " + text +
               "; players outside cannot reach this host";
    case NetNews::RoomOpened:
        return "room code: " + text;
    case NetNews::LobbyUnreachable:
        if (n.number > 0)
            return "cannot reach the rendezvous " + n.server.toStdString() + ": " + text +
                   " (no room code; still waiting on port " + number + ")";
        return "cannot reach the rendezvous " + n.server.toStdString() + ": " + text;
    case NetNews::LobbyLost:
        return "lost the rendezvous " + n.server.toStdString() + ": " + text +
               "; the room reopens under the same code when it is back";
    case NetNews::RoomReopened:
        return "the room " + text + " is open again";
    case NetNews::NoSuchRoom:
        return "there is no room " + text + " (a wrong code, or one already used)";
    case NetNews::NoLobby:
        return "joining by room code needs a rendezvous: --lobby mqtt://HOST";
    case NetNews::PathOpened:
        return std::string("the path to the other player: ") + PathWord(n.number) + " (" + text +
               ")";
    case NetNews::NoPath:
        return "no path to the other player: " + text;
    case NetNews::ThroughRendezvous:
        return "no path to the other player (" + text +
               "); the match goes through the rendezvous instead";
    case NetNews::NoRelay:
        return "the relay " + text +
               (n.number == 1   ? " refused the user or password"
                : n.number == 2 ? " does not answer"
                                : " gave no address (it refused the user or password, or cannot "
                                  "be reached)") +
               "; looking for a path without it";
    case NetNews::NoStun:
        return "the STUN server " + text +
               " did not answer: this machine's address outside its router is unknown";
    case NetNews::RouterBehindNat:
        return "your router is behind another NAT (the provider's shared address, or a private "
               "one): players outside cannot reach this host; let the other player host, or play "
               "by room code (--lobby)";
    case NetNews::CannotWait:
        return "cannot wait on port " + number + ": " + text;
    case NetNews::CannotOpen:
        return "cannot use the network: " + text;
    case NetNews::NotAnAddress:
        return "not an address: " + text;
    case NetNews::Connecting:
        return "connecting to " + text;
    case NetNews::LookingForRoom:
        return "looking for room " + text;
    case NetNews::CannotFind:
        return "cannot find " + text;
    case NetNews::Playing:
        return std::string("playing ") + SideWord(n.side) + " against " + text +
               (n.pathKind >= 0 ? std::string(" ") + PathWord(n.pathKind) + " (round trip " +
                                      std::to_string(n.roundTripMs) + " ms)"
                                : std::string()) +
               ", input delay " + number + " frames (" +
               std::to_string(n.number * q2::net::kFrameMs) + " ms), " +
               (n.lockstep ? "lockstep" : "rolling back");
    case NetNews::PlayingOn:
        return std::string("playing on as ") + SideWord(n.side);
    case NetNews::Late:
        return std::string("waiting for ") + SideWord(n.side);
    case NetNews::PausedBy:
        return std::string("paused by ") + SideWord(n.side);
    case NetNews::Away:
        return std::string("the window is in the background; the match goes on and ") +
               SideWord(n.side) + " is waiting";
    case NetNews::Left:
        return "the other player left";
    case NetNews::Lost:
        return "lost the other player: no answer for " +
               std::to_string(q2::net::kSilenceMs / 1000) + " s";
    case NetNews::Stalled:
        return "lost the other player: their game has not moved on for " +
               std::to_string(q2::net::kLongestWaitMs / 1000) + " s";
    case NetNews::StoodStill:
        return "this machine stood still for " + number +
               " s (asleep or stopped), longer than the other player waits: the match ended";
    case NetNews::Unanswered:
        return "the other player stopped answering";
    case NetNews::Uncorrectable:
        return "the match could not be corrected (no saved state to go back to) and ended";
    case NetNews::Apart:
        return "the two games diverged at frame " + number +
               (text.empty() ? std::string() : " (" + text + ")");
    case NetNews::NoAnswer:
        return "no answer from " + text +
               "; if you are on the same network, choose the host from the list";
    case NetNews::OtherVersion:
        return "the other player's game is another version";
    case NetNews::Busy:
        return "that player is already in a match";
    case NetNews::OtherBuild:
        return "the other player's game computes differently (another build)";
    case NetNews::GaveUp:
        return "gave up the network match";
    default:
        return {};
    }
}

NetNews NewsOfEnd(const q2::net::Session& s, bool played, const QString& peer,
                  const std::string& recording) {
    using q2::net::Session;
    NetNews news;
    switch (s.end()) {
    case Session::End::Left:
        news.kind = NetNews::Left;
        break;
    case Session::End::Silent:
        news.kind = NetNews::Lost;
        break;
    case Session::End::Stalled:
        news.kind = NetNews::Stalled;
        break;
    case Session::End::Unanswered:
        news.kind = NetNews::Unanswered;
        break;
    case Session::End::StoodStill:
        news = {NetNews::StoodStill, {}, (s.stoodStillMs() + 500) / 1000, {}};
        break;
    case Session::End::Uncorrectable:
        news.kind = NetNews::Uncorrectable;
        break;
    case Session::End::Apart:
        news = {NetNews::Apart, {}, s.apartFrame(), QString::fromStdString(recording)};
        break;
    case Session::End::NoAnswer:
        news = {NetNews::NoAnswer, {}, 0, peer};
        break;
    case Session::End::Refused:
        news.kind = s.refusal() == q2::net::Refusal::Busy       ? NetNews::Busy
                    : s.refusal() == q2::net::Refusal::Computes ? NetNews::OtherBuild
                                                                : NetNews::OtherVersion;
        break;
    case Session::End::Cancelled:
        if (!played)
            news.kind = NetNews::GaveUp;
        break;
    default:
        break;
    }
    return news;
}

} // namespace app
