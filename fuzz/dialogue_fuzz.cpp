// Feeds arbitrary bytes to the program's dialogue as its standard input and
// checks the transcript that it writes against the rules every transcript
// keeps. A crash, a sanitizer report or a run that does not end is caught by
// the fuzzer itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "dialogue_main.h"
#include "transcript_rules.h"

namespace {

// Every pair lists every vertex: larger graphs only make each run slower,
// and the transcript tests cover the largest counts.
const int maxFuzzedVertexCount = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(data, data + size);
    std::istringstream countReader(input);
    int count = 0;
    if (countReader >> count && count > maxFuzzedVertexCount) return -1;  // not kept in the corpus

    std::istringstream in(input);
    std::ostringstream out;
    const int status = runDialogueOn(in.rdbuf(), out.rdbuf());

    const std::string fault = transcript::fault(out.str(), status);
    if (!fault.empty()) {
        std::cerr << "broken transcript (" << fault << "), status " << status << ":\n"
                  << out.str() << std::endl;
        std::abort();
    }
    return 0;
}
