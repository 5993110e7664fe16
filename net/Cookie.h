// The host's proof that a joiner receives at the address it writes from: a keyed hash of that
// address, the joiner's nonce and the time, which only the host can make and the joiner can
// only echo if the host's answer reached it. Nothing is kept per stranger.
#pragma once

#include <cstdint>
#include <string_view>

namespace q2::net {

// SipHash-2-4 of `bytes` under the 128-bit key (k0, k1).
std::uint64_t SipHash24(std::uint64_t k0, std::uint64_t k1, std::string_view bytes);

// A cookie is good for the period it was made in and the next one.
constexpr std::int64_t kCookiePeriodMs = 4000;

struct CookieJar {
    std::uint64_t k0 = 0, k1 = 0;
    std::uint64_t make(std::string_view address, std::uint64_t nonce, std::int64_t nowMs) const;
    bool good(std::string_view address, std::uint64_t nonce, std::uint64_t cookie,
              std::int64_t nowMs) const;

  private:
    std::uint64_t forPeriod(std::string_view address, std::uint64_t nonce,
                            std::int64_t period) const;
};

} // namespace q2::net
