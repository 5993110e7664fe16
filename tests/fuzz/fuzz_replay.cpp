// libFuzzer target: any bytes as a recording, checked headless. No file may crash, hang or
// allocate without bound. Inputs whose first byte is even get a valid header in front, so the
// fuzzer spends its time on the records.
#include "app/CheckReplay.h"
#include "replay/Format.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes;
    if (size > 0 && data[0] % 2 == 0) {
        q2::replay::Writer w({q2::replay::GameVersion(), q2::replay::AssetHash(), data[0]},
                             [&](std::string_view b) { bytes.append(b); });
        ++data;
        --size;
    }
    bytes.append(reinterpret_cast<const char*>(data), size);
    std::string line;
    app::CheckReplay(bytes, line);
    return 0;
}
