// Writes the file named by its argument to standard output through std::cout,
// unsynchronised with stdio, flushing after every line: what the console
// stream itself costs for each line, with no lines to compose.
#include <cstddef>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::ios::sync_with_stdio(false);
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t newline = text.find('\n', at);
        const std::size_t end = newline == std::string::npos ? text.size() : newline + 1;
        std::cout.write(text.data() + at, static_cast<std::streamsize>(end - at)).flush();
        at = end;
    }
    return std::cout.good() ? 0 : 1;
}
