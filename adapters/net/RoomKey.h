// A room's secrets, all from its code, and the sealing of every word said in it (libsodium): the
// broker, or anyone reading everything on it, can neither read a word nor forge one.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qtv {

// A room's secrets, all from its code: the key that seals every word and the topic the two
// sides meet on (no code can be read back from it).
struct RoomKey {
    std::array<unsigned char, 32> key{};
    std::string topic; // "quendle2/" and 32 hexadecimal digits
};
// Slow on purpose (about a tenth of a second and 64 MiB); nothing when memory is short.
std::optional<RoomKey> DeriveRoomKey(const std::string& code);
std::string SealWord(const RoomKey& k, std::string_view plain);
// Nothing unless it was sealed with this key, whole.
std::optional<std::string> OpenWord(const RoomKey& k, std::string_view sealed);

} // namespace qtv
