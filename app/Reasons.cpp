#include "app/Reasons.h"

#include "frontends/qt/Language.h"

#include <QRegularExpression>

namespace app {

QString Reason(const QString& english) {
    if (qtv::CurrentLanguage() == qtv::Language::English)
        return english;
    struct Said {
        const char* english;
        const char* japanese;
    };
    static const Said kSaid[] = {
        {"no UPnP router answered", "UPnP のルーターが応答しません"},
        {"the UPnP router is not connected", "UPnP のルーターがインターネットにつながっていません"},
        {"the NAT-PMP router has no public outside address (it may be behind another NAT)",
         "NAT-PMP のルーターに公開の外側アドレスがありません (別の NAT の内側かもしれません)"},
        {"no NAT-PMP router answered", "NAT-PMP のルーターが応答しません"},
        {"NAT-PMP: no default gateway", "NAT-PMP: デフォルトゲートウェイがありません"},
        {"connection refused", "接続を拒否されました"},
        {"timed out", "時間切れです"},
        {"no route to it", "そこへの経路がありません"},
        {"the room's key cannot be made", "部屋の鍵を作れません"},
        {"cannot connect", "接続できません"},
        {"the connection was lost", "接続が切れました"},
        {"no direct path between the two routers",
         "二つのルーターのあいだに直接の経路がありません"},
        {"a TURN relay is needed: --turn", "TURN 中継が必要です (--turn)"},
        {"no path, not even through the relay", "中継サーバーを通しても経路がありません"},
        {"cannot gather this machine's addresses", "このマシンのアドレスを集められません"},
        {"the other side's addresses cannot be read", "相手のアドレスを読めません"},
        {"the path stopped working", "経路が使えなくなりました"},
        {"the STUN server did not answer", "STUN サーバーが応答しませんでした"},
    };
    static const QRegularExpression error(
        QStringLiteral("^the connection failed \\(error (\\d+)\\)$"));
    static const QRegularExpression within(QStringLiteral("^no answer within (\\d+) s$"));
    QStringList parts = english.split(QStringLiteral("; "));
    for (QString& part : parts) {
        const QString t = part.trimmed();
        for (const Said& s : kSaid)
            if (t == QLatin1String(s.english))
                part = QString::fromUtf8(s.japanese);
        if (const auto m = error.match(t); m.hasMatch())
            part = QString::fromUtf8("接続できませんでした (エラー %1)").arg(m.captured(1));
        if (const auto m = within.match(t); m.hasMatch())
            part = QString::fromUtf8("%1 秒以内に応答がありません").arg(m.captured(1));
    }
    return parts.join(QStringLiteral("、"));
}

} // namespace app
