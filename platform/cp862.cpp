/*
 * Converts between CP862 bytes and UTF-8 by way of a code point, both directions sharing one glyph
 * table. The trip is not always reversible: 00h is shown as a space and comes back as 20h.
 */
#include "platform/cp862.h"

namespace qm {

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string Cp862ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) AppendUtf8(out, kCp862ToUnicode[b]);
    return out;
}

std::string Utf8ToCp862(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        std::size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        // The mask keeps the lead byte's payload bits. For D7 90 the length is 2, D7h & 1Fh = 17h,
        // and adding 10h gives U+05D0, CP862 byte 80h.
        char32_t cp = len == 1 ? b : (b & (0x3F >> (len - 1)));
        // A sequence cut off by the end fails here, before the loop could read past it; so does a
        // stray continuation byte.
        bool ok = i + len <= s.size() && (len == 1 ? b < 0x80 : true);
        for (std::size_t k = 1; ok && k < len; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Only one byte is skipped, so D7 41 becomes "?A" and the A survives.
        if (!ok) { out += '?'; ++i; continue; }
        int cb = UnicodeToCp862(cp);
        out += cb < 0 ? '?' : static_cast<char>(cb);
        i += len;
    }
    return out;
}

}  // namespace qm
