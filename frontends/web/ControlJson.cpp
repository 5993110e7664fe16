/*
 * Writes a control as JSON by joining strings, with no state between calls. Fields common to all
 * kinds come first, then those of the control's own kind, and the brace closes last. Names,
 * captions and other free text pass through JsonString, which checks each UTF-8 sequence before
 * copying it; the remaining values are numbers, booleans, colours and fixed words that need no
 * escaping.
 */
#include "frontends/web/ControlJson.h"

#include <cstdint>
#include <cstdio>

namespace web {

namespace {

// The length of the UTF-8 sequence that starts at s[i], or 0 when none valid does (cut short,
// overlong, a surrogate or past U+10FFFF).
std::size_t Utf8Length(std::string_view s, std::size_t i) {
    // The caller must pass an i below s.size().
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80)
        return 1;
    // The lead byte's top bits give the length: 110 is two bytes, 1110 three, 11110 four. A stray
    // continuation byte (10) matches none and gives 0.
    const std::size_t n = (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    // Checked before the loop, which reads up to s[i + n - 1].
    if (n == 0 || i + n > s.size())
        return 0;
    // The mask keeps the lead byte's payload: five bits for n = 2, four for 3, three for 4. For E3
    // 81 82 the value grows from 3 to 0xC1 to 0x3042.
    std::uint32_t cp = b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // The smallest code point that needs n bytes, indexed by n. C0 80 decodes to 0, below 0x80,
    // and is refused as overlong.
    constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

std::string Colour(plat::Colour c) {
    // Exactly large enough: '#', six digits and the terminating zero. Red is the low byte, so
    // 0x0000FF gives "#ff0000", with the JSON quotes already around it.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return std::string("\"") + buf + "\"";
}

const char* KindName(plat::Kind k) {
    switch (k) {
    case plat::Kind::Window:
        return "window";
    case plat::Kind::PictureBox:
        return "picture";
    case plat::Kind::Label:
        return "label";
    case plat::Kind::Button:
        return "button";
    case plat::Kind::Frame:
        return "frame";
    case plat::Kind::OptionButton:
        return "option";
    case plat::Kind::TextBox:
        return "text";
    case plat::Kind::MenuItem:
        return "menu";
    }
    return "?";
}

const char* AlignName(plat::Align a) {
    return a == plat::Align::Centre ? "center" : a == plat::Align::Right ? "right" : "left";
}

} // namespace

std::string JsonString(std::string_view s) {
    std::string out = "\"";
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = Utf8Length(s, i);
        // Only one byte is skipped, so reading resumes at the very next one. A text ending in E3
        // 81 gives two replacement characters.
        if (n == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        const char c = s[i];
        // The test for n == 1 limits escaping to ASCII; longer sequences are copied whole below.
        if (n == 1 && (c == '"' || c == '\\')) {
            out += '\\';
            out += c;
        } else if (n == 1 && static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
            out += buf;
        } else {
            out.append(s.substr(i, n));
        }
        i += n;
    }
    return out + "\"";
}

std::string ControlJson(const plat::Control& c, int index, int parent) {
    auto flag = [](bool b) { return b ? "true" : "false"; };
    // Colour and JsonString bring their own quotes, while KindName and AlignName do not and get
    // them here. A negative back colour becomes null, which keeps it distinct from black,
    // "#000000".
    std::string j =
        "{\"i\":" + std::to_string(index) + ",\"p\":" + std::to_string(parent) + ",\"kind\":\"" +
        KindName(c.kind()) + "\",\"name\":" + JsonString(c.name()) +
        ",\"x\":" + std::to_string(c.pixelLeft()) + ",\"y\":" + std::to_string(c.pixelTop()) +
        ",\"w\":" + std::to_string(c.pixelWidth()) + ",\"h\":" + std::to_string(c.pixelHeight()) +
        ",\"visible\":" + flag(c.visible()) + ",\"enabled\":" + flag(c.enabled()) +
        ",\"reachable\":" + flag(c.reachable()) + ",\"caption\":" + JsonString(c.caption()) +
        ",\"fore\":" + Colour(c.foreColour()) + ",\"back\":" +
        (c.backColour() >= 0 ? Colour(static_cast<plat::Colour>(c.backColour()))
                             : std::string("null")) +
        ",\"font\":" + std::to_string(c.fontSize()) + ",\"bold\":" + flag(c.bold()) +
        ",\"align\":\"" + AlignName(c.align()) + "\",\"border\":" + flag(c.border()) +
        ",\"click\":" + flag(c.handles(plat::Event::Click)) +
        ",\"u\":" + std::to_string(c.unitsPerPixel());
    // The kind decides the cast, so it must match the object's real class. Each addition starts
    // with a comma because the common fields always precede it.
    switch (c.kind()) {
    case plat::Kind::OptionButton:
        j += std::string(",\"checked\":") + flag(static_cast<const plat::OptionButton&>(c).value());
        break;
    case plat::Kind::TextBox:
        j += ",\"text\":" + JsonString(static_cast<const plat::TextBox&>(c).text());
        break;
    case plat::Kind::MenuItem: {
        const auto& m = static_cast<const plat::MenuItem&>(c);
        // "runs" carries effectivelyEnabled(), whereas "enabled" above is the item's own enabled()
        // value.
        j += std::string(",\"checked\":") + flag(m.checked()) +
             ",\"shortcut\":" + JsonString(m.shortcut()) + ",\"separator\":" + flag(m.separator()) +
             ",\"runs\":" + flag(m.effectivelyEnabled());
        break;
    }
    case plat::Kind::Window:
        j += ",\"pointer\":" + std::to_string(static_cast<const plat::Window&>(c).mousePointer());
        break;
    default:
        break;
    }
    return j + "}";
}

} // namespace web
