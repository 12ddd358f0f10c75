#include "names.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace picture {

namespace {

// How many bytes the UTF-8 character that `lead` starts has, or 0 when no
// character starts with it.
std::size_t lengthFrom(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xc2) return 0;
    if (lead < 0xe0) return 2;
    if (lead < 0xf0) return 3;
    return lead < 0xf5 ? 4 : 0;
}

// The length of the UTF-8 character that starts at `at`, or 0 when the
// bytes there are not one; `code` is its code point.
std::size_t utf8Character(const std::string& text, std::size_t at, char32_t& code) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lengthFrom(lead);
    if (length == 0 || at + length > text.size()) return 0;
    code = length == 1 ? lead : lead & (0x7fU >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xc0U) != 0x80) return 0;
        code = (code << 6U) | (next & 0x3fU);
    }
    // Overlong forms, surrogates and code points past Unicode's last.
    const std::array<char32_t, 5> least{0, 0, 0x80, 0x800, 0x10000};
    if (code < least.at(length) || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff) return 0;
    return length;
}

// Whether a terminal acts on `code` rather than showing it: C0 and C1
// controls, DEL, the marks and embeddings that reorder a line, and the
// separators that break it.
bool actedOn(char32_t code) {
    return code < 0x20 || (code >= 0x7f && code <= 0x9f) || code == 0x61c || code == 0x200e ||
           code == 0x200f || (code >= 0x2028 && code <= 0x202e) ||
           (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

std::string escapedForMessage(const std::string& name) {
    const char* const hex = "0123456789abcdef";
    std::string text;
    for (std::size_t at = 0; at < name.size();) {
        char32_t code = 0;
        const std::size_t length = utf8Character(name, at, code);
        const char c = name[at];
        if (c == '\\') {
            text += "\\\\";
        } else if (c == '\n') {
            text += "\\n";
        } else if (c == '\t') {
            text += "\\t";
        } else if (c == '\r') {
            text += "\\r";
        } else if (length == 0 || actedOn(code)) {
            for (std::size_t i = 0; i < std::max<std::size_t>(length, 1); ++i) {
                const auto byte = static_cast<unsigned char>(name[at + i]);
                text += std::string("\\x") + hex[byte >> 4] + hex[byte & 0xf];
            }
        } else {
            text.append(name, at, length);
        }
        at += std::max<std::size_t>(length, 1);
    }
    return text;
}

}  // namespace picture
