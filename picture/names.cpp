#include "names.h"

namespace picture {

std::string shown(const std::string& name) {
    const char* const hex = "0123456789abcdef";
    std::string text;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\')
            text += "\\\\";
        else if (c == '\n')
            text += "\\n";
        else if (c == '\t')
            text += "\\t";
        else if (c == '\r')
            text += "\\r";
        else if (byte < 0x20 || byte == 0x7f)
            text += std::string("\\x") + hex[byte >> 4] + hex[byte & 0xf];
        else
            text += c;
    }
    return text;
}

}  // namespace picture
