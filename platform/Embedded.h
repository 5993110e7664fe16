// Files built into the binary (the window's bitmaps), looked up by file name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plat {

struct EmbeddedFile {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

// Returns an empty file for a name that was not embedded.
EmbeddedFile embeddedFile(std::string_view name);
// A hash of every embedded file, names and bytes: a recording made with other assets is
// told apart by it.
std::uint64_t embeddedHash();

} // namespace plat
