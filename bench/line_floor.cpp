// Writes the file named by its argument to standard output, one line per
// write(2) call: what any program that hands each line to the system at once
// must pay at least.
#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t newline = text.find('\n', at);
        const std::size_t end = newline == std::string::npos ? text.size() : newline + 1;
        if (write(STDOUT_FILENO, text.data() + at, end - at) != static_cast<ssize_t>(end - at))
            return 1;
        at = end;
    }
    return 0;
}
