// Numbers as graph-reversal writes them and as it reads them: the program
// writes an int in plain decimal, and reads one as std::cin >> does.
#ifndef PICTURE_NUMBERS_H
#define PICTURE_NUMBERS_H

#include <array>
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

namespace picture {

// Room for any int in decimal: "-2147483648".
using NumberText = std::array<char, 11>;

inline std::string_view decimal(int value, NumberText& text) {
    const char* const end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return {text.data(), static_cast<std::size_t>(end - text.data())};
}

inline std::string decimal(int value) {
    NumberText text{};
    return std::string(decimal(value, text));
}

// Whether a sign and digits are written as the program writes a number: no
// leading zero, and no "-0".
inline bool canonical(std::string_view number) {
    const std::string_view digits = number.substr(number.front() == '-' ? 1 : 0);
    return digits.front() != '0' || number == "0";
}

// The value of `text` when it is an int in decimal, leading zeros allowed,
// as the program reads one.
inline bool readsAsInt(std::string_view text, int& value) {
    const char* const last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value);
    return !text.empty() && error == std::errc() && end == last;
}

}  // namespace picture

#endif
