// libFuzzer target: bytes become a session at the window (keys, mouse, clicks, menu items,
// passwords of any text, answers and time), with every promise checked after every tick.
#include "tests/soak/Driver.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    soak::Driver d(data[0]);
    std::size_t i = 1;
    while (i + 1 < size && d.failure().empty()) {
        std::uint8_t op = data[i], arg = data[i + 1];
        i += 2;
        if (op == 0xFF && i < size) {
            // A password of any bytes: a length, then the text.
            std::size_t n = std::min<std::size_t>(arg, size - i);
            d.typePassword(std::string(reinterpret_cast<const char*>(data + i), n), (n & 1) == 0);
            i += n;
            continue;
        }
        d.act(op, arg);
    }
    if (!d.failure().empty()) {
        std::fprintf(stderr, "broken promise: %s\n", d.failure().c_str());
        std::abort();
    }
    return 0;
}
