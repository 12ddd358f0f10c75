// The program's own dialogue, built into the fuzz targets with its main
// renamed, run on streams of the target's choosing.
#ifndef FUZZ_DIALOGUE_MAIN_H
#define FUZZ_DIALOGUE_MAIN_H

#include <iostream>
#include <streambuf>

int dialogueMain();

// Runs the dialogue reading `in` and writing `out`, then gives the standard
// streams their own buffers back; returns its status.
inline int runDialogueOn(std::streambuf* in, std::streambuf* out) {
    std::streambuf* const standardIn = std::cin.rdbuf(in);
    std::streambuf* const standardOut = std::cout.rdbuf(out);
    std::cin.clear();
    std::cout.clear();
    const int status = dialogueMain();
    std::cin.rdbuf(standardIn);
    std::cout.rdbuf(standardOut);
    return status;
}

#endif
