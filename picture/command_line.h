// The command line of graph-picture, read into the options of one run.
#ifndef PICTURE_COMMAND_LINE_H
#define PICTURE_COMMAND_LINE_H

#include <string>

#include "formats.h"

namespace picture {

extern const char* const usage;

struct Options {
    Format format{};           // from -f, else from the extension of -o, else svg
    std::string output;        // "" (or "-" given): standard output
    std::string input;         // "" (or "-" given): standard input
    int dpi = 0;               // from -r; 0 leaves the drawing's own
    Paper paper = Paper::own;  // from --paper, for a pdf or slides alone
    bool live = false;         // --live: copy standard input through and serve its page
    int port = 0;              // from --port, for --live; 0 lets the system choose
    bool help = false;
};

// Reads the options and the transcript's name from the command line, as
// getopt_long does: options may stand anywhere before "--", which ends them.
// Returns the usage error, in one line, or "".
std::string readCommandLine(int argc, char** argv, Options& options);

}  // namespace picture

#endif
