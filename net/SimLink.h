// A network between two endpoints in virtual time, for tests and the bench: every datagram
// takes a one-way delay with seeded jitter, and may be lost, duplicated or held back past
// later ones. Nothing leaves the process.
#pragma once

#include "net/Link.h"

#include <cstdint>
#include <map>
#include <queue>
#include <vector>

namespace q2::net {

struct Faults {
    double oneWayMs = 1;  // the mean one-way delay
    double jitterMs = 0;  // each datagram's delay is the mean +- up to this
    double loss = 0;      // chance a datagram is lost
    double duplicate = 0; // chance it arrives twice
    double reorder = 0;   // chance it is held back by up to two jitters more
};

class SimNet {
  public:
    SimNet(std::uint64_t seed, Faults faults);
    // The endpoints "a", "b" and "c" (a third player); any other address can be written to
    // as a stranger, and what is sent there is only counted.
    Link& a() { return ends_[0]; }
    Link& b() { return ends_[1]; }
    Link& c() { return ends_[2]; }
    static constexpr const char* kA = "sim:a";
    static constexpr const char* kB = "sim:b";
    static constexpr const char* kC = "sim:c";
    struct Tally {
        std::uint64_t packets = 0, bytes = 0;
    };
    // What was sent to each address that is no endpoint.
    std::map<Address, Tally> elsewhere;
    // Datagrams due by now can be received.
    void setNow(std::int64_t ms) { now_ = ms; }
    // A datagram that arrives at `to` (kA, kB or kC) now, from `from`.
    void inject(const Address& from, const Address& to, std::string bytes);
    Faults faults;

  private:
    struct Flight {
        std::int64_t at;
        std::uint64_t order;
        int to;
        Datagram d;
        bool operator>(const Flight& o) const { return at != o.at ? at > o.at : order > o.order; }
    };
    class End : public Link {
      public:
        SimNet* net = nullptr;
        int index = 0;
        void send(const Address& to, std::string_view bytes) override;
        std::optional<Datagram> receive() override;
    };
    double uniform();
    void post(int from, const Address& to, std::string_view bytes);
    std::uint64_t rng_;
    std::int64_t now_ = 0;
    std::uint64_t order_ = 0;
    End ends_[3];
    std::priority_queue<Flight, std::vector<Flight>, std::greater<>> inFlight_[3];
};

} // namespace q2::net
