// The small dialog the settings menu opens: host a network match on a port, or join one at
// an address.
#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace qtv {

struct NetChoice {
    bool host = true;
    quint16 port = 0;
    QString address; // join: "host", "host:port", "[IPv6]:port"
};

// The player's choice, or nothing when cancelled. `port` is the default shown for hosting.
std::optional<NetChoice> AskNetworkMatch(QWidget* parent, quint16 port, const QString& lastAddress);

} // namespace qtv
