/*
 * Turns room codes, room words and relayed packets into text or bytes and back. A code is 40 bits
 * written as eight symbols, and parsing brings what was typed to that one spelling. The two binary
 * forms each open with their own four-byte mark and a version, followed by fields in a fixed
 * order, so every encoder and its decoder must change together. Encoders cut or pass on what they
 * are given, while decoders check each field and return nothing at the first that does not fit.
 */
#include "net/Room.h"

#include "common/Bytes.h"
#include "net/Wire.h"

#include <algorithm>

namespace q2::net {

namespace {

// 32 symbols, five bits each. I, L, O and U are left out; `SymbolValue` reads the first three as
// the digits they resemble and refuses U.
constexpr char kAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr char kRoomMagic[4] = {'Q', '2', 'R', 'M'};
constexpr char kRelayMagic[4] = {'Q', '2', 'R', 'P'};

// The value of a typed symbol, or -1.
int SymbolValue(char c) {
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    if (c == 'O')
        c = '0';
    if (c == 'I' || c == 'L')
        c = '1';
    // Stops at 32 so that the string's closing zero cannot match a zero character.
    for (int v = 0; v < 32; ++v)
        if (kAlphabet[v] == c)
            return v;
    return -1;
}

} // namespace

// Writes the low 40 bits, highest five first, and ignores the bits above. The hyphen follows the
// fourth symbol: 33 is 1 * 32 + 1 and gives 0000-0011.
std::string RoomCodeOf(std::uint64_t bits) {
    std::string s;
    for (int i = 7; i >= 0; --i) {
        s.push_back(kAlphabet[(bits >> (5 * i)) & 31]);
        if (i == 4)
            s.push_back('-');
    }
    return s;
}

std::optional<std::string> ParseRoomCode(std::string_view typed) {
    while (!typed.empty() && typed.front() == ' ')
        typed.remove_prefix(1);
    while (!typed.empty() && typed.back() == ' ')
        typed.remove_suffix(1);
    // Always with its hyphen: eight letters alone could be a machine's name.
    if (typed.size() != 9 || typed[4] != '-')
        return std::nullopt;
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        if (i == 4)
            continue;
        const int v = SymbolValue(typed[i]);
        if (v < 0)
            return std::nullopt;
        bits = bits << 5 | static_cast<std::uint64_t>(v);
    }
    // Written anew from the bits, so all spellings of a code compare equal: "oil0-abcd" comes back
    // as "0110-ABCD".
    return RoomCodeOf(bits);
}

// What exceeds a limit is cut without notice: extra addresses are left out and long texts
// shortened. An address must not be empty, for `DecodeRoomWord` refuses a length of 0.
std::string EncodeRoomWord(const RoomWord& w) {
    std::string out(kRoomMagic, 4);
    ByteWriter b(out);
    b.u8(kRoomVersion);
    b.u8(w.kind);
    b.little(w.room, 8);
    const std::size_t n = std::min(w.addresses.size(), kMaxRoomAddresses);
    b.u8(static_cast<std::uint8_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view a = std::string_view(w.addresses[i]).substr(0, kMaxRoomAddress);
        b.u8(static_cast<std::uint8_t>(a.size()));
        b.append(a);
    }
    const std::string_view ice = std::string_view(w.ice).substr(0, kMaxRoomIce);
    b.varint(ice.size());
    b.append(ice);
    b.little(w.joiner, 8);
    const std::string_view sdp = std::string_view(w.sdp).substr(0, kMaxRoomSdp);
    b.varint(sdp.size());
    b.append(sdp);
    // Rounds the size up to a multiple of the pad: an exact multiple stays as it is, one byte more
    // takes a whole further pad.
    out.resize((out.size() + kRoomWordPad - 1) / kRoomWordPad * kRoomWordPad, '\0');
    return out;
}

// Looks no further than the fifth byte, so a word of another version, which `DecodeRoomWord`
// refuses, can still be told from bytes that are no room word.
std::optional<std::uint8_t> RoomWordVersion(std::string_view bytes) {
    if (bytes.size() < 5 || bytes.substr(0, 4) != std::string_view(kRoomMagic, 4))
        return std::nullopt;
    return static_cast<std::uint8_t>(bytes[4]);
}

namespace {

// A side's description: lines of printable ASCII, at most `most` bytes; its agent reads it,
// nothing else does.
bool Lines(ByteReader& r, std::size_t most, std::string& out) {
    std::uint64_t size = 0;
    std::string_view text;
    if (!r.varint(size) || size > most || !r.take(size, text))
        return false;
    // Bytes from 128 up fail either way: they are negative where `char` is signed and above '~'
    // where it is not. Tabs are refused too, and an empty text passes.
    for (char c : text)
        if ((c < ' ' && c != '\n' && c != '\r') || c > '~')
            return false;
    out = std::string(text);
    return true;
}

} // namespace

std::optional<RoomWord> DecodeRoomWord(std::string_view bytes) {
    if (bytes.size() > kMaxRoomWord || bytes.substr(0, 4) != std::string_view(kRoomMagic, 4))
        return std::nullopt;
    ByteReader r(bytes, 4);
    std::uint8_t version = 0, kind = 0, n = 0;
    RoomWord w;
    // The reads run left to right in the encoder's order, and `kind` is checked as a number before
    // the cast below makes it a `Kind`.
    if (!r.u8(version) || version != kRoomVersion || !r.u8(kind) || kind < RoomWord::Offer ||
        kind > RoomWord::Heard || !r.little(w.room, 8) || !r.u8(n) || n > kMaxRoomAddresses)
        return std::nullopt;
    w.kind = static_cast<RoomWord::Kind>(kind);
    for (std::uint8_t i = 0; i < n; ++i) {
        std::uint8_t len = 0;
        std::string_view a;
        if (!r.u8(len) || len == 0 || len > kMaxRoomAddress || !r.take(len, a))
            return std::nullopt;
        // An address is printable ASCII only: it is shown and parsed, never trusted further.
        for (char c : a)
            if (c <= ' ' || c > '~')
                return std::nullopt;
        w.addresses.emplace_back(a);
    }
    if (!Lines(r, kMaxRoomIce, w.ice) || !r.little(w.joiner, 8) || !Lines(r, kMaxRoomSdp, w.sdp))
        return std::nullopt;
    // Zeros only, up to the pad's size: nothing else may ride along.
    std::string_view pad;
    if (!r.take(r.left(), pad) || bytes.size() % kRoomWordPad != 0 ||
        pad.find_first_not_of('\0') != std::string_view::npos)
        return std::nullopt;
    return w;
}

// The packet has no length field: it runs to the end of the bytes, so the carrier must keep each
// message whole and add nothing after it.
std::string EncodeRelayed(const RelayedPacket& p) {
    std::string out(kRelayMagic, 4);
    ByteWriter b(out);
    b.u8(kRoomVersion);
    b.little(p.room, 8);
    b.little(p.joiner, 8);
    b.append(p.bytes);
    return out;
}

std::optional<RelayedPacket> DecodeRelayed(std::string_view bytes) {
    // The head is 21 bytes: the mark, the version and two numbers of eight bytes.
    if (bytes.size() > 4 + 1 + 16 + kMaxPacket ||
        bytes.substr(0, 4) != std::string_view(kRelayMagic, 4))
        return std::nullopt;
    ByteReader r(bytes, 4);
    std::uint8_t version = 0;
    RelayedPacket p;
    std::string_view rest;
    // A head with no packet behind it is refused.
    if (!r.u8(version) || version != kRoomVersion || !r.little(p.room, 8) ||
        !r.little(p.joiner, 8) || !r.take(r.left(), rest) || rest.empty())
        return std::nullopt;
    p.bytes = std::string(rest);
    return p;
}

} // namespace q2::net
