// A name looked up (a host's for a joiner, a STUN or TURN server's): the system's resolver blocks,
// and may for longer than anyone waits (10 s, or never), so it runs on a thread of its own that is
// never waited for, and the answer is given up after a while. A lookup given up or stopped tells
// nothing.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>

namespace qtv {

class NameLookup : public QObject {
    Q_OBJECT
  public:
    NameLookup();
    ~NameLookup() override;
    // Looks `name` up; `found` runs on this thread with its first address, or `notFound`
    // when it has none or the resolver took longer than the lookup waits.
    void start(const QString& name, std::function<void(const QString& address)> found,
               std::function<void()> notFound);
    // Gives the lookup up: neither runs.
    void stop();
    bool active() const { return state_ != nullptr; }

  private:
    // Shared with the thread, which tells `to` under the lock; giving up clears it.
    struct State {
        std::mutex m;
        NameLookup* to = nullptr;
    };
    void answered(const QString& address);
    std::shared_ptr<State> state_;
    QTimer timer_;
    std::function<void(const QString&)> found_;
    std::function<void()> notFound_;
};

} // namespace qtv
