#include "adapters/net/Background.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace qtv {

namespace {

struct Pending {
    std::mutex m;
    std::condition_variable done;
    std::size_t count = 0;
};

// Never destroyed: a thread still finishing after the program's end finds it there.
Pending& Left() {
    static Pending* p = new Pending;
    return *p;
}

} // namespace

void FinishInBackground(std::function<void()> work) {
    Pending& p = Left();
    {
        std::lock_guard<std::mutex> lock(p.m);
        ++p.count;
    }
    std::thread([work = std::move(work), &p]() mutable {
        work();
        work = nullptr; // what it held goes before it is counted done
        std::lock_guard<std::mutex> lock(p.m);
        --p.count;
        p.done.notify_all();
    }).detach();
}

bool FinishBackground(std::chrono::milliseconds bound) {
    Pending& p = Left();
    std::unique_lock<std::mutex> lock(p.m);
    return p.done.wait_for(lock, bound, [&p] { return p.count == 0; });
}

std::size_t BackgroundPending() {
    Pending& p = Left();
    std::lock_guard<std::mutex> lock(p.m);
    return p.count;
}

} // namespace qtv
