/*
 * Resolves one name at a time without blocking the caller: start() hands the name to a detached
 * thread, which queues its result back to answered() on the object's own thread. The timer and
 * that answer race, and whichever comes first calls stop(), which silences the other. The shared
 * State lets the thread outlive the object.
 */
#include "adapters/net/NameLookup.h"

#include <QHostAddress>

#include <thread>

#include <netdb.h>
#include <sys/socket.h>

namespace qtv {

namespace {

// A name lookup gives up after this long (a resolver can take 10 s or never answer).
constexpr int kLookupMs = 3000;

} // namespace

NameLookup::NameLookup() {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Copied, since stop() clears it, and called last, so that the callback may start another
        // lookup.
        std::function<void()> notFound = notFound_;
        stop();
        if (notFound)
            notFound();
    });
}

NameLookup::~NameLookup() {
    stop();
}

void NameLookup::start(const QString& name, std::function<void(const QString&)> found,
                       std::function<void()> notFound) {
    stop();
    found_ = std::move(found);
    notFound_ = std::move(notFound);
    state_ = std::make_shared<State>();
    state_->to = this;
    timer_.start(kLookupMs);
    // A lookup given up ends with the program.
    std::thread([state = state_, host = name.toStdString()] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* list = nullptr;
        QString address;
        if (getaddrinfo(host.c_str(), nullptr, &hints, &list) == 0 && list)
            address = QHostAddress(list->ai_addr).toString();
        if (list)
            freeaddrinfo(list);
        // Held across the post: stop(), which the destructor calls, takes the same lock, so the
        // object cannot go between the check and the post.
        std::lock_guard<std::mutex> lock(state->m);
        // (A later lookup's state is another: an old answer is not taken for it.)
        if (NameLookup* to = state->to)
            QMetaObject::invokeMethod(
                to,
                [to, state, address] {
                    // stop() or a new start() may have run while this call was queued.
                    if (to->state_ == state)
                        to->answered(address);
                },
                Qt::QueuedConnection);
    }).detach();
}

void NameLookup::answered(const QString& address) {
    std::function<void(const QString&)> found = found_;
    std::function<void()> notFound = notFound_;
    stop();
    // Empty when the resolver failed or gave no address Qt can read.
    if (address.isEmpty()) {
        if (notFound)
            notFound();
    } else if (found) {
        found(address);
    }
}

void NameLookup::stop() {
    timer_.stop();
    found_ = nullptr;
    notFound_ = nullptr;
    if (!state_)
        return;
    {
        std::lock_guard<std::mutex> lock(state_->m);
        state_->to = nullptr;
    }
    state_.reset();
}

} // namespace qtv
