// Whole files read and written, for the tests that run the programs through
// the shell and look at what they wrote.
#ifndef TESTS_FILES_H
#define TESTS_FILES_H

#include <fstream>
#include <sstream>
#include <string>

inline std::string readFile(const std::string& path) {
    const std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

#endif
