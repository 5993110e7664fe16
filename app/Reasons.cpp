/*
 * Turns a list of network failures into one line of text. Each failure's fault picks a row of a
 * table, the row's pattern is filled with the failure's number, range end and words, and the
 * pieces are joined in list order. Both public functions share that path and differ in the
 * language of the pattern and in how they join; an empty list gives an empty string.
 */
#include "app/Reasons.h"

#include "frontends/qt/Language.h"

namespace app {

namespace {

using q2::net::Fault;

// %1: the number, %2: the last of a range, %3: the library's words. The screen's text is the
// Japanese, translated by the view as every text is; the output line's is the English.
struct Said {
    Fault fault;
    const char* english;
    const char* japanese;
};

// The Other row has to stay first: Told falls back on it for a fault without a row, and its bare
// %3 then shows the library's words alone. The order of the remaining rows is free as long as each
// fault has one row; with two, the later would win.
const Said kSaid[] = {
    {Fault::Other, "%3", "%3"},
    {Fault::NoUpnpRouter, "no UPnP router answered", "UPnP のルーターが応答しません"},
    {Fault::UpnpNotConnected, "the UPnP router is not connected",
     "UPnP のルーターがインターネットにつながっていません"},
    {Fault::UpnpNoOutsideAddress, "UPnP: the router gives no outside address",
     "UPnP: ルーターが外側のアドレスを教えません"},
    {Fault::UpnpRefused, "UPnP: %3", "UPnP: %3"},
    {Fault::UpnpPortsTaken, "UPnP: the router's ports %1 to %2 are taken",
     "UPnP: ルーターのポート %1〜%2 はすべて使われています"},
    {Fault::NatPmpNoGateway, "NAT-PMP: no default gateway",
     "NAT-PMP: デフォルトゲートウェイがありません"},
    {Fault::NatPmpNoPublicAddress,
     "the NAT-PMP router has no public outside address (it may be behind another NAT)",
     "NAT-PMP のルーターに公開の外側アドレスがありません (別の NAT の内側かもしれません)"},
    {Fault::NoNatPmpRouter, "no NAT-PMP router answered", "NAT-PMP のルーターが応答しません"},
    {Fault::NatPmpRefused, "NAT-PMP: the router refused (%1)",
     "NAT-PMP: ルーターが断りました (%1)"},
    {Fault::ConnectionRefused, "connection refused", "接続を拒否されました"},
    {Fault::ConnectionLost, "the connection was lost", "接続が切れました"},
    {Fault::TimedOut, "timed out", "時間切れです"},
    {Fault::NoRoute, "no route to it", "そこへの経路がありません"},
    {Fault::ConnectFailed, "the connection failed (error %1)", "接続できませんでした (エラー %1)"},
    {Fault::CannotConnect, "cannot connect", "接続できません"},
    {Fault::NoAnswerWithin, "no answer within %1 s", "%1 秒以内に応答がありません"},
    {Fault::NoRoomKey, "the room's key cannot be made", "部屋の鍵を作れません"},
    {Fault::NoDirectPath, "no direct path between the two routers; a TURN relay is needed: --turn",
     "二つのルーターのあいだに直接の経路がありません、TURN 中継が必要です (--turn)"},
    {Fault::NoPathEvenRelayed, "no path, not even through the relay",
     "中継サーバーを通しても経路がありません"},
    {Fault::StunSilent, "the STUN server did not answer", "STUN サーバーが応答しませんでした"},
    {Fault::CannotGather, "cannot gather this machine's addresses",
     "このマシンのアドレスを集められません"},
    {Fault::RemoteUnreadable, "the other side's addresses cannot be read",
     "相手のアドレスを読めません"},
    {Fault::PathStopped, "the path stopped working", "経路が使えなくなりました"},
    {Fault::AddressInUse, "the address is already in use", "そのアドレスはすでに使われています"},
    {Fault::PermissionDenied, "permission denied", "許可がありません"},
    {Fault::AddressNotAvailable, "the address is not available on this machine",
     "そのアドレスはこのマシンにありません"},
    {Fault::OutOfResources, "out of resources (too many open files?)",
     "資源が足りません (開いているファイルが多すぎるかもしれません)"},
    {Fault::Unsupported, "this system does not support the operation",
     "このシステムはその操作に対応していません"},
    {Fault::SocketError, "socket error %1", "ソケットのエラー %1"},
};

// For example, UpnpPortsTaken with number 5000 and through 5009 gives "UPnP: the router's ports
// 5000 to 5009 are taken" in English. A value whose placeholder the pattern lacks is dropped.
QString Told(const q2::net::Failure& f, bool english) {
    const Said* said = &kSaid[0];
    for (const Said& s : kSaid)
        if (s.fault == f.fault)
            said = &s;
    // Anything a library says is shown as text, never read as a pattern.
    QString t = english ? QString::fromUtf8(said->english) : qtv::Tr(said->japanese);
    t.replace(QStringLiteral("%1"), QString::number(f.number));
    t.replace(QStringLiteral("%2"), QString::number(f.through));
    // The words go in last, so a "%1" or "%2" inside them stays as written; put in earlier, they
    // would be altered by the number replacements.
    t.replace(QStringLiteral("%3"), QString::fromStdString(f.words));
    return t;
}

} // namespace

// Follows the current language twice: through Tr for each text and here for the separator between
// them.
QString Reason(const q2::net::Why& why) {
    QStringList parts;
    for (const q2::net::Failure& f : why)
        parts << Told(f, false);
    return parts.join(qtv::CurrentLanguage() == qtv::Language::English ? QStringLiteral("; ")
                                                                       : QStringLiteral("、"));
}

std::string EnglishReason(const q2::net::Why& why) {
    std::string t;
    // The separator depends on the text so far, not on the position: a first failure that yields
    // no text leaves no leading "; ".
    for (const q2::net::Failure& f : why)
        t += (t.empty() ? "" : "; ") + Told(f, true).toStdString();
    return t;
}

} // namespace app
