/*
 * Turns a room's code into a key and a topic, then seals and opens words with that key.
 * DeriveRoomKey comes first: it also initialises libsodium, which the other two functions use
 * without checking. A sealed word is laid out as nonce, tag, ciphertext, and OpenWord relies on
 * exactly that order.
 */
#include "adapters/net/RoomKey.h"

#include "net/Room.h"

#include <sodium.h>

namespace qtv {

namespace {

// Both sides hash the code with the same salt: the code is all they share.
constexpr char kSalt[] = "quendle2 room v1"; // crypto_pwhash_SALTBYTES (16) bytes
static_assert(sizeof kSalt - 1 == crypto_pwhash_SALTBYTES);

bool SodiumReady() {
    static const bool ready = sodium_init() >= 0; // once, whichever thread asks first
    return ready;
}

} // namespace

std::optional<RoomKey> DeriveRoomKey(const std::string& code) {
    if (!SodiumReady())
        return std::nullopt;
    RoomKey k;
    // Salt, limits and algorithm all shape the result, so changing one on one side alone gives
    // another key and topic, and the two never meet.
    if (crypto_pwhash(k.key.data(), k.key.size(), code.data(), code.size(),
                      reinterpret_cast<const unsigned char*>(kSalt),
                      crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    // The topic from the key, one way: the broker sees it, and it tells nothing of the key.
    unsigned char t[16];
    static constexpr unsigned char kTopic[] = "topic";
    crypto_generichash(t, sizeof t, kTopic, sizeof kTopic - 1, k.key.data(), k.key.size());
    // 16 bytes become 32 digits, plus the terminating zero that sodium_bin2hex writes.
    char hex[2 * sizeof t + 1];
    sodium_bin2hex(hex, sizeof hex, t, sizeof t);
    k.topic = std::string("quendle2/") + hex;
    return k;
}

std::string SealWord(const RoomKey& k, std::string_view plain) {
    std::string out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    // The key stays the same for every word, so each needs a fresh nonce; it travels in front,
    // unencrypted.
    randombytes_buf(o, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(o + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), o,
                          k.key.data());
    return out;
}

std::optional<std::string> OpenWord(const RoomKey& k, std::string_view sealed) {
    constexpr std::size_t kOver = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Checked before the subtraction below, which would wrap: with 24 + 16 bytes of overhead, 39
    // bytes are refused and 40 open as an empty word.
    if (sealed.size() < kOver || sealed.size() > kOver + q2::net::kMaxRoomWord)
        return std::nullopt;
    std::string plain(sealed.size() - kOver, '\0');
    const auto* s = reinterpret_cast<const unsigned char*>(sealed.data());
    if (crypto_secretbox_open_easy(
            reinterpret_cast<unsigned char*>(plain.data()), s + crypto_secretbox_NONCEBYTES,
            sealed.size() - crypto_secretbox_NONCEBYTES, s, k.key.data()) != 0)
        return std::nullopt;
    return plain;
}

} // namespace qtv
