/*
 * Turns one piece of network news into words twice over: a screen text in the player's language
 * and an English line for the program's output. A constant table pairs a kind of news with two
 * functions, and the public functions at the end find the row and call one of them, so nothing is
 * remembered between calls. The helpers before the table name sides and paths and build the longer
 * texts. Which fields of the news are read depends on its kind, so whoever makes the news must
 * fill in what that row's functions use.
 */
#include "app/NetNews.h"

#include "app/Reasons.h"

#include "frontends/qt/Language.h"

namespace app {

namespace {

// Any side but White is named as red; there is no third answer for an unset side.
QString SideName(q2::net::Side s) {
    return s == q2::net::Side::White ? qtv::Tr("白") : qtv::Tr("赤");
}

// Plain English that never passes through Tr, so the output line reads the same whatever language
// the screen uses.
const char* SideWord(q2::net::Side s) {
    return s == q2::net::Side::White ? "white" : "red";
}

// The cases here and in PathWord must stay in step, or the screen and the output line would name
// different paths for the same match.
QString PathName(NetNews::Path p) {
    switch (p) {
    case NetNews::Path::Direct:
        return qtv::Tr("直接");
    case NetNews::Path::ThroughNat:
        return qtv::Tr("NAT 越し");
    case NetNews::Path::Rendezvous:
        return qtv::Tr("ランデブー経由の中継");
    case NetNews::Path::Channel:
        return qtv::Tr("ページのデータチャネル");
    // Plain lands here too and would read as a relay server, which is why PlayingText tests for
    // Plain before it asks for a name.
    default:
        return qtv::Tr("中継サーバー経由");
    }
}

const char* PathWord(NetNews::Path p) {
    switch (p) {
    case NetNews::Path::Direct:
        return "direct";
    case NetNews::Path::ThroughNat:
        return "through NAT";
    case NetNews::Path::Rendezvous:
        return "relayed through the rendezvous";
    case NetNews::Path::Channel:
        return "over a page's data channel";
    default:
        return "relayed";
    }
}

} // namespace

namespace {

// Milliseconds as a line may show them: the number and its unit never apart.
QString Ms(long long ms) {
    // U+00A0 is the no-break space: a line that wraps cannot leave "48" at its end and put "ms" on
    // the next.
    return QString::number(ms) + QChar(0x00A0) + QStringLiteral("ms");
}

// Addresses to give out, or none found.
QString Given(const NetNews& n) {
    // The leading space and the brackets belong to this text, so callers append it directly and an
    // empty address leaves no stray "()" behind.
    return n.address.isEmpty() ? QString() : QStringLiteral(" (") + n.address + QStringLiteral(")");
}

// The output line ends in "addresses: ", so an empty address needs words here where the screen
// just drops the brackets.
std::string GivenWord(const NetNews& n) {
    return n.address.isEmpty() ? std::string("none found") : n.address.toStdString();
}

// toStdString gives UTF-8, so text outside ASCII, such as a recording's name, reaches the output
// line whole.
std::string Str(const QString& s) {
    return s.toStdString();
}

QString RouterOpenedText(const NetNews& n) {
    // Both addresses go in with one arg call, which fills %1 and %2 in a single pass. With two
    // chained calls, a "%2" inside the first address would be taken for the second's place.
    QString t = n.nearby.isEmpty() ? qtv::Tr("相手に伝えるアドレス: %1").arg(n.address)
                                   : qtv::Tr("相手に伝えるアドレス: %1 (同じネットワークからは %2)")
                                         .arg(n.address, n.nearby);
    if (n.kind == NetNews::RouterAgain)
        t = qtv::Tr("ルーターが転送をなくしていたので、転送し直しました。") + t;
    return t;
}

std::string RouterOpenedLine(const NetNews& n) {
    // The router's port may not be ours: another host of the home holds ours there.
    const std::string text = Str(n.address);
    // What follows the last colon is the router's port: "HOST:7002" gives "7002". Searching from
    // the end passes over colons inside the host part. With no colon, rfind gives npos, npos + 1
    // wraps to 0, and the whole text is taken.
    const std::string outside = text.substr(text.rfind(':') + 1);
    const std::string port = std::to_string(n.port);
    // The ports are compared as text. With n.port 7001, an address ending in ":7001" gets the
    // short wording; one ending in ":7002" says the router forwards its port 7002 to this
    // machine's port 7001.
    std::string t = "give the other player: " + text +
                    (outside == port ? " (the router forwards UDP port " + port + ")"
                                     : " (the router forwards its UDP port " + outside +
                                           " to this machine's port " + port + ")");
    if (!n.nearby.isEmpty())
        t += "; on this network: " + Str(n.nearby);
    // The finished sentence is put behind the prefix, so it must be complete, the nearby address
    // included, before this step.
    if (n.kind == NetNews::RouterAgain)
        t = "the router had dropped the port's forwarding (did it restart?) and forwards it "
            "again: " +
            t;
    return t;
}

// Serves both Playing and PlayingOn, so the side, delay and path are shown again when a match
// resumes; the output line for PlayingOn gives just the side.
QString PlayingText(const NetNews& n) {
    QString t = qtv::Tr("あなた: %1　入力遅延 %2 フレーム (%3)")
                    .arg(SideName(n.side))
                    .arg(n.delay)
                    .arg(Ms(n.delay * q2::net::kFrameMs));
    // A Plain path adds nothing: the text ends at the delay and the round trip is not shown.
    if (n.path != NetNews::Path::Plain)
        t += qtv::Tr("　経路: %1、往復 %2").arg(PathName(n.path), Ms(n.roundTripMs));
    return t;
}

// Tells more than the screen does: the other player's address, and whether the match runs in
// lockstep or rolls back.
std::string PlayingLine(const NetNews& n) {
    // The std::string at the front makes every + after it a string append; two bare literals or
    // char pointers cannot be added.
    return std::string("playing ") + SideWord(n.side) + " against " + Str(n.address) +
           (n.path != NetNews::Path::Plain ? std::string(" ") + PathWord(n.path) + " (round trip " +
                                                 std::to_string(n.roundTripMs) + " ms)"
                                           : std::string()) +
           ", input delay " + std::to_string(n.delay) + " frames (" +
           std::to_string(n.delay * q2::net::kFrameMs) + " ms), " +
           (n.lockstep ? "lockstep" : "rolling back");
}

QString ApartText(const NetNews& n) {
    // Frames count from 0, so frame + 1 is how many have passed by the end of this one: frame 0
    // shows one frame's length, not 0.00. The cast to double comes before the division, which
    // keeps the two decimals. The inner text is built first and then set into the outer sentence.
    QString t = qtv::Tr("二つのゲームが %1 でずれました")
                    .arg(qtv::Tr("フレーム %1 (%2 秒)")
                             .arg(n.frame)
                             .arg(static_cast<double>((n.frame + 1) * q2::net::kFrameMs) / 1000.0,
                                  0, 'f', 2));
    if (!n.recording.isEmpty())
        t += QStringLiteral(" — ") + n.recording;
    return t;
}

QString RouterRefusedText(const NetNews& n) {
    // With a room the router matters only to a player who joins by address.
    if (!n.room.isEmpty())
        return qtv::Tr("部屋コードで参加できます。(アドレスで参加する相手のためのルーターの"
                       "転送はできませんでした: %1)")
            .arg(Reason(n.why));
    // Without a room the refusal matters to everyone outside, so it comes first. The output line
    // has this wording alone, with or without a room.
    return qtv::Tr("ルーターはポートを開けませんでした: %1 (LAN では不要です)").arg(Reason(n.why));
}

// A port above 0 marks a host that still waits; otherwise only the failed connection is told. The
// arg calls must keep their order: the first fills %1 and %2, then the port takes the lowest place
// left, %3, and the nearby address %4.
QString LobbyUnreachableText(const NetNews& n) {
    // A host waits on without a room: where it is reached stays in sight.
    if (n.port > 0)
        return qtv::Tr("ランデブー %1 に接続できません: %2 — 部屋コードなしで、ポート %3 "
                       "で待っています (%4)")
            .arg(n.server, Reason(n.why))
            .arg(n.port)
            .arg(n.nearby);
    return qtv::Tr("ランデブー %1 に接続できません: %2").arg(n.server, Reason(n.why));
}

// Makes the same test on the port as the screen's text, but leaves out the nearby address.
std::string LobbyUnreachableLine(const NetNews& n) {
    std::string t = "cannot reach the rendezvous " + Str(n.server) + ": " + EnglishReason(n.why);
    if (n.port > 0)
        t += " (no room code; still waiting on port " + std::to_string(n.port) + ")";
    return t;
}

// All three wordings end alike, since the search for a path goes on without the relay.
QString NoRelayText(const NetNews& n) {
    switch (n.relay) {
    case NetNews::Relay::Refused:
        return qtv::Tr("中継サーバー %1 がユーザー名かパスワードを受け付けません。"
                       "中継なしで経路を探します")
            .arg(n.address);
    case NetNews::Relay::Silent:
        return qtv::Tr("中継サーバー %1 が応答しません。中継なしで経路を探します").arg(n.address);
    // Any other outcome names both possible causes, because the news does not say which one it
    // was.
    default:
        return qtv::Tr("中継サーバー %1 がアドレスをくれません "
                       "(ユーザー名かパスワードが違うか、届きません)。"
                       "中継なしで経路を探します")
            .arg(n.address);
    }
}

// Chooses between the same three cases as NoRelayText; a new Relay value worded there needs its
// own branch here.
std::string NoRelayLine(const NetNews& n) {
    return "the relay " + Str(n.address) +
           (n.relay == NetNews::Relay::Refused  ? " refused the user or password"
            : n.relay == NetNews::Relay::Silent ? " does not answer"
                                                : " gave no address (it refused the user or "
                                                  "password, or cannot be reached)") +
           "; looking for a path without it";
}

// Each kind's two texts: the screen's, in the player's language, and the output line's.
struct Telling {
    // What TellingOf searches by. A kind should stand in one row only: a second row for it would
    // never be reached.
    NetNews::Kind kind;
    // A plain function pointer: the lambdas below convert to it because they capture nothing, so
    // all a text needs must come from the news or from constants.
    QString (*screen)(const NetNews&);
    // A lambda converts only if its return type is exactly this one, which is why rows that return
    // a lone literal wrap it in std::string.
    std::string (*line)(const NetNews&);
};

using N = const NetNews&;
// The order of rows carries no meaning. A new kind needs a row here: without one the code still
// compiles, but Told answers false and both texts come out empty.
const Telling kTellings[] = {
    {NetNews::Waiting,
     [](N n) { return qtv::Tr("ポート %1 で相手を待っています").arg(n.port) + Given(n); },
     [](N n) {
         return "waiting for the other player on port " + std::to_string(n.port) +
                " (UDP); addresses: " + GivenWord(n);
     }},
    {NetNews::WaitingAgain,
     [](N n) {
         return qtv::Tr("相手の応答が途絶えました。ポート %1 で待ち直しています").arg(n.port) +
                Given(n);
     },
     [](N n) {
         return "the joiner went quiet before the start; waiting again on port " +
                std::to_string(n.port) + " (UDP); addresses: " + GivenWord(n);
     }},
    {NetNews::CannotWait,
     [](N n) { return qtv::Tr("ポート %1 で待てません: %2").arg(n.port).arg(Reason(n.why)); },
     [](N n) {
         // The same n.why is worded twice: Reason for the screen, EnglishReason for the output.
         return "cannot wait on port " + std::to_string(n.port) + ": " + EnglishReason(n.why);
     }},
    {NetNews::CannotOpen,
     [](N n) { return qtv::Tr("ネットワークを使えません: %1").arg(Reason(n.why)); },
     [](N n) { return "cannot use the network: " + EnglishReason(n.why); }},
    {NetNews::NotAnAddress,
     [](N n) { return qtv::Tr("アドレスが正しくありません: %1").arg(n.typed); },
     [](N n) { return "not an address: " + Str(n.typed); }},
    {NetNews::Connecting, [](N n) { return qtv::Tr("%1 に接続しています…").arg(n.typed); },
     [](N n) { return "connecting to " + Str(n.typed); }},
    {NetNews::LookingForRoom, [](N n) { return qtv::Tr("部屋 %1 を探しています…").arg(n.code); },
     [](N n) { return "looking for room " + Str(n.code); }},
    {NetNews::CannotFind, [](N n) { return qtv::Tr("%1 が見つかりません").arg(n.typed); },
     [](N n) { return "cannot find " + Str(n.typed); }},
    {NetNews::Playing, PlayingText, PlayingLine},
    {NetNews::PlayingOn, PlayingText,
     [](N n) { return std::string("playing on as ") + SideWord(n.side); }},
    {NetNews::Late, [](N n) { return qtv::Tr("%1を待っています…").arg(SideName(n.side)); },
     [](N n) { return std::string("waiting for ") + SideWord(n.side); }},
    {NetNews::PausedBy, [](N n) { return qtv::Tr("%1が一時停止しました").arg(SideName(n.side)); },
     [](N n) { return std::string("paused by ") + SideWord(n.side); }},
    {NetNews::Away,
     [](N n) {
         // Here n.side is the player kept waiting, not the one who looked away; in Playing it is
         // the player's own side.
         return qtv::Tr("対戦は止まらずに続いています: %1が待っています").arg(SideName(n.side));
     },
     [](N n) {
         return std::string("the window is in the background; the match goes on and ") +
                SideWord(n.side) + " is waiting";
     }},
    {NetNews::Left, [](N) { return qtv::Tr("相手が去りました"); },
     [](N) { return std::string("the other player left"); }},
    {NetNews::Lost,
     [](N) {
         // The seconds come from the constant, not from the news, so the text follows a change of
         // the limit. The division is between integers: 2500 ms would read as 2 seconds.
         return qtv::Tr("相手を見失いました: %1 秒間応答がありません")
             .arg(q2::net::kSilenceMs / 1000);
     },
     [](N) {
         return "lost the other player: no answer for " +
                std::to_string(q2::net::kSilenceMs / 1000) + " s";
     }},
    {NetNews::Stalled,
     [](N) {
         // A different limit from Lost: this one is about a game that does not advance, not about
         // missing answers.
         return qtv::Tr("相手を見失いました: 相手のゲームが %1 秒間進みません")
             .arg(q2::net::kLongestWaitMs / 1000);
     },
     [](N) {
         return "lost the other player: their game has not moved on for " +
                std::to_string(q2::net::kLongestWaitMs / 1000) + " s";
     }},
    {NetNews::Unanswered, [](N) { return qtv::Tr("相手が応答しなくなりました"); },
     [](N) { return std::string("the other player stopped answering"); }},
    {NetNews::Uncorrectable,
     [](N) { return qtv::Tr("対戦を修正できなくなったため、終了しました"); },
     [](N) {
         return std::string(
             "the match could not be corrected (no saved state to go back to) and ended");
     }},
    {NetNews::Apart, ApartText,
     [](N n) {
         // Gives the bare frame number, counted from 0, without the seconds that ApartText works
         // out.
         return "the two games diverged at frame " + std::to_string(n.frame) +
                (n.recording.isEmpty() ? std::string() : " (" + Str(n.recording) + ")");
     }},
    {NetNews::StoodStill,
     [](N n) {
         // The length is taken from the news, as it differs each time, unlike the fixed limits
         // told by Lost and Stalled.
         return qtv::Tr("このマシンが %1 秒間止まっていたため、対戦は終わりました").arg(n.seconds);
     },
     [](N n) {
         return "this machine stood still for " + std::to_string(n.seconds) +
                " s (asleep or stopped), longer than the other player waits: the match ended";
     }},
    {NetNews::NoAnswer,
     // A router without loopback does not answer its own outside address from inside.
     [](N n) {
         return qtv::Tr("%1 "
                        "から応答がありません。同じネットワークにいるなら、一覧からホストを選んで"
                        "ください")
             .arg(n.typed);
     },
     [](N n) {
         return "no answer from " + Str(n.typed) +
                "; if you are on the same network, choose the host from the list";
     }},
    {NetNews::OtherVersion, [](N) { return qtv::Tr("相手のゲームは別のバージョンです"); },
     [](N) { return std::string("the other player's game is another version"); }},
    {NetNews::Busy, [](N) { return qtv::Tr("相手はすでに対戦中です"); },
     [](N) { return std::string("that player is already in a match"); }},
    {NetNews::OtherBuild, [](N) { return qtv::Tr("相手のゲームは計算が異なります (別のビルド)"); },
     [](N) { return std::string("the other player's game computes differently (another build)"); }},
    {NetNews::GaveUp, [](N) { return QString(); },
     [](N) { return std::string("gave up the network match"); }},
    {NetNews::RouterOpened, RouterOpenedText, RouterOpenedLine},
    {NetNews::RouterAgain, RouterOpenedText, RouterOpenedLine},
    {NetNews::RouterRefused, RouterRefusedText,
     [](N n) {
         return "the router did not open the port: " + EnglishReason(n.why) +
                "; on a LAN nothing is needed";
     }},
    {NetNews::RouterLost,
     [](N n) {
         return qtv::Tr("ルーターが転送をなくし、転送し直せません: %1 "
                        "(外からはこのホストに届きません)")
             .arg(Reason(n.why));
     },
     [](N n) {
         return "the router dropped the port's forwarding and will not make it again: " +
                EnglishReason(n.why) + "; players outside cannot reach this host";
     }},
    {NetNews::RouterBehindNat,
     [](N) {
         return qtv::Tr(
             "ルーターがさらに別の NAT の内側にあります (プロバイダーの共有アドレスなど): "
             "外からはこのホストに届きません。相手にホストしてもらうか、部屋コードで対戦してくだ"
             "さい (--lobby)");
     },
     [](N) {
         return std::string(
             "your router is behind another NAT (the provider's shared address, or a private "
             "one): players outside cannot reach this host; let the other player host, or play "
             "by room code (--lobby)");
     }},
    {NetNews::RoomOpened,
     [](N) { return qtv::Tr("部屋を開きました: 上の部屋コードを相手に伝えてください"); },
     [](N n) { return "room code: " + Str(n.code); }},
    {NetNews::LobbyUnreachable, LobbyUnreachableText, LobbyUnreachableLine},
    {NetNews::LobbyLost,
     [](N n) {
         return qtv::
             Tr("ランデブー %1 との接続が切れました: %2 — 戻り次第、同じ部屋コードで開き直します")
                 .arg(n.server, Reason(n.why));
     },
     [](N n) {
         return "lost the rendezvous " + Str(n.server) + ": " + EnglishReason(n.why) +
                "; the room reopens under the same code when it is back";
     }},
    {NetNews::RoomReopened,
     [](N) { return qtv::Tr("部屋を開き直しました: 上の部屋コードはそのまま使えます"); },
     [](N n) { return "the room " + Str(n.code) + " is open again"; }},
    {NetNews::NoSuchRoom,
     [](N n) {
         return qtv::Tr("部屋 %1 はありません (コードの間違いか、使用済みです)").arg(n.code);
     },
     [](N n) {
         return "there is no room " + Str(n.code) + " (a wrong code, or one already used)";
     }},
    {NetNews::NoLobby,
     [](N) { return qtv::Tr("部屋コードで参加するにはランデブーの設定が必要です (--lobby)"); },
     [](N) { return std::string("joining by room code needs a rendezvous: --lobby mqtt://HOST"); }},
    {NetNews::PathOpened,
     [](N n) { return qtv::Tr("相手への経路: %1 (%2)").arg(PathName(n.path), n.address); },
     [](N n) {
         // PathWord returns a char pointer, so the literal before it has to become a std::string
         // first or the + would not compile.
         return std::string("the path to the other player: ") + PathWord(n.path) + " (" +
                Str(n.address) + ")";
     }},
    {NetNews::NoPath,
     [](N n) { return qtv::Tr("相手への経路がありません: %1").arg(Reason(n.why)); },
     [](N n) { return "no path to the other player: " + EnglishReason(n.why); }},
    {NetNews::ThroughRendezvous,
     [](N n) {
         // Not an end: the reason is told in passing and the match goes on over the rendezvous,
         // whereas NoPath gives the reason alone.
         return qtv::Tr("相手への経路がありません (%1)。ランデブー経由で対戦します")
             .arg(Reason(n.why));
     },
     [](N n) {
         return "no path to the other player (" + EnglishReason(n.why) +
                "); the match goes through the rendezvous instead";
     }},
    {NetNews::NoRelay, NoRelayText, NoRelayLine},
    {NetNews::NoStun,
     [](N n) {
         return qtv::Tr("STUN サーバー %1 が応答しません (このマシンのルーターの外側のアドレスが"
                        "わかりません)")
             .arg(n.address);
     },
     [](N n) {
         return "the STUN server " + Str(n.address) +
                " did not answer: this machine's address outside its router is unknown";
     }},
};

// Walks the table from the top and returns the first match. The pointer leads into the constant
// table, so it stays valid and nobody frees it; callers must check for null.
const Telling* TellingOf(NetNews::Kind k) {
    for (const Telling& t : kTellings)
        if (t.kind == k)
            return &t;
    return nullptr; // None
}

} // namespace

// Asks whether a kind has a row, not whether its text is non-empty: GaveUp is told, with an output
// line, though its screen text is empty.
bool Told(NetNews::Kind k) {
    return TellingOf(k) != nullptr;
}

QString ScreenText(const NetNews& n) {
    const Telling* t = TellingOf(n.kind);
    QString text = t ? t->screen(n) : QString();
    // Earlier news that still matters goes in front: "A" before "B" shows as "A — B". OutputLine
    // does not repeat it.
    if (!n.before.isEmpty())
        text = n.before + QStringLiteral(" — ") + text;
    return text;
}

std::string OutputLine(const NetNews& n) {
    const Telling* t = TellingOf(n.kind);
    // A kind without a row gives an empty string, so a caller that prints lines should ask Told
    // first or test for empty.
    return t ? t->line(n) : std::string();
}

} // namespace app
