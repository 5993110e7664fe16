/*
 * Names the build and its assets for a recording's header, and decides when a state hash is due.
 */
#include "replay/Format.h"

#include "platform/Embedded.h"

#ifndef QUENDLE2_VERSION
#define QUENDLE2_VERSION "unknown"
#endif

namespace q2::replay {

std::string GameVersion() {
    return QUENDLE2_VERSION;
}

std::uint64_t AssetHash() {
    return plat::embeddedHash();
}

bool HashSchedule::due(std::int64_t now, bool& pixels) {
    if (now < next)
        return false;
    // The next multiple of 100 after now: 250 gives 300, 300 gives 400.
    next = (now / 100 + 1) * 100;
    pixels = now / 1000 != pixelSecond;
    if (pixels)
        pixelSecond = now / 1000;
    return true;
}

} // namespace q2::replay
