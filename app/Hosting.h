// What a host does besides waiting on its socket: announcing the match on this network (when
// listed) and asking the home router to forward its port (when asked to). Both end with it.
#pragma once

#include "app/NetNews.h"
#include "platform/qt/LanLink.h"
#include "platform/qt/RouterPort.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace app {

class Hosting : public QObject {
    Q_OBJECT
  public:
    // `say` tells the player what the router answered.
    Hosting(quint16 port, bool listed, const QString& name, bool useRouter,
            std::function<void(const NetNews&)> say);
    // A match is on (the announcement says so) or not.
    void setBusy(bool busy);

  private:
    std::unique_ptr<qtv::LanAnnouncer> announcer_;
    std::unique_ptr<qtv::RouterPort> router_;
    bool busy_ = false;
    std::function<void(const NetNews&)> say_;
    std::optional<NetNews> held_; // the router's last word while a match was on
};

} // namespace app
