/*
 * Decodes outside text one UTF-8 character at a time and rebuilds it as one displayable line.
 * PlainText walks the input, Utf8At gives each character's value and length, and Invisible picks
 * out those that become a space. The ends are trimmed last, after the byte limit has been applied.
 */
#include "common/Text.h"

namespace q2 {

namespace {

// The code point at `s[i]` and its length; 0 length for a byte that starts none.
std::size_t Utf8At(std::string_view s, std::size_t i, char32_t& cp) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size())
        return 0;
    cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and what lies past Unicode are no characters.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return 0;
    return n;
}

bool Invisible(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0xAD || (cp >= 0x200B && cp <= 0x200F) ||
           (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF ||
           (cp >= 0xFFF9 && cp <= 0xFFFB);
}

} // namespace

std::string PlainText(std::string_view text, std::size_t maxBytes) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        // Length 0 means one "?" and a step of a single byte, so a three-byte character cut after
        // two bytes gives two of them.
        std::size_t n = Utf8At(text, i, cp);
        std::string_view piece = n ? text.substr(i, n) : std::string_view("?");
        if (n && Invisible(cp))
            piece = " ";
        // The limit counts bytes written, not read. A piece that does not fit ends the text, so no
        // character is split.
        if (out.size() + piece.size() > maxBytes)
            break;
        out += piece;
        i += n ? n : 1;
    }
    const auto first = out.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

} // namespace q2
