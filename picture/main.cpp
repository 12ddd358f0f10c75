// graph-picture: draws what graph-reversal wrote. It reads a transcript, from
// a file or standard input, and writes DOT, a picture of the graph before and
// after its reversal, or a page that steps through the whole dialogue.
// Diagnostics go to standard error, one line each, as a filter's do. Every
// step says why it failed in that line, or "" when it did not.
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <new>
#include <string>

#include "command_line.h"
#include "drawing.h"
#include "formats.h"
#include "lesson.h"
#include "names.h"
#include "output.h"
#include "readings.h"
#include "transcript.h"
#ifdef GRAPH_PICTURE_LIVE
#include "live/session.h"
#endif

namespace {

void report(const std::string& message) { std::cerr << "graph-picture: " << message << std::endl; }

int fail(const std::string& problem) {
    report(problem);
    return 1;
}

// The transcript's name as the page's title shows it, where markup and
// control characters are the page's to escape.
std::string titleOf(const std::string& input) { return input.empty() ? "standard input" : input; }

using picture::nameOf;

std::string cannotRead(const std::string& input, int cause) {
    return "cannot read " + nameOf(input) + ": " + std::strerror(cause);
}

std::string openTranscript(const std::string& path, std::ifstream& file) {
    struct stat there {};
    if (stat(path.c_str(), &there) != 0) return cannotRead(path, errno);
    if (S_ISDIR(there.st_mode)) return cannotRead(path, EISDIR);
    file.open(path, std::ios::binary);
    return file ? "" : cannotRead(path, errno);
}

// Refuses an output that would write over the transcript, before anything is read.
std::string overwriteProblem(const picture::Options& options) {
    if (!picture::writesOver(options.output, options.input)) return "";
    return "cannot write " +
           (options.output.empty() ? "standard output"
                                   : picture::escapedForMessage(options.output)) +
           ": it is the transcript being read";
}

// Why a deck of `dialogue` would hold too many pages, one a step, or "".
std::string deckProblem(const picture::Options& options, const picture::Dialogue& dialogue) {
    if (options.format.kind != picture::Format::Kind::slides) return "";
    const int steps = picture::Lesson(dialogue).lastStep() + 1;
    if (steps <= picture::maxSlides) return "";
    return nameOf(options.input) + ": a slide deck holds at most " +
           std::to_string(picture::maxSlides) + " pages, one a step; this transcript has " +
           std::to_string(steps) + " steps: use -f html";
}

// Reads the transcript that `options` names into `dialogue`, within the
// limits of the format asked for; `note` is the reader's, for a transcript
// cut short.
std::string readDialogue(const picture::Options& options, picture::Dialogue& dialogue,
                         std::string& note) {
    std::ifstream file;
    if (!options.input.empty()) {
        std::string problem = openTranscript(options.input, file);
        if (!problem.empty()) return problem;
    }
    std::istream& in = options.input.empty() ? std::cin : file;
    const picture::Reading reading = picture::readTranscript(
        in, dialogue, {options.format.maxVertices, options.format.maxEdges});
    if (in.bad()) return cannotRead(options.input, errno);
    return picture::readingProblem(reading, options.input, options.format, note);
}

// Reads, draws and writes, each step only once the one before succeeded.
int run(const picture::Options& options) {
    picture::Dialogue dialogue;
    std::string note;
    picture::Drawing drawing;
    std::string problem = overwriteProblem(options);
    if (problem.empty()) problem = readDialogue(options, dialogue, note);
    if (problem.empty()) problem = deckProblem(options, dialogue);
    if (problem.empty())
        problem = picture::draw(options.format, dialogue, titleOf(options.input),
                                {options.dpi, options.paper}, drawing);
    if (problem.empty()) problem = picture::writeOutput(options.output, drawing.bytes);
    if (!problem.empty()) return fail(problem);
    if (!note.empty()) report(nameOf(options.input) + ": " + note);
    if (!drawing.note.empty()) report(drawing.note);
    return 0;
}

// A live run, where this graph-picture was built with its server.
int live(const picture::Options& options) {
#ifdef GRAPH_PICTURE_LIVE
    const std::string problem = overwriteProblem(options);
    return problem.empty() ? picture::runLive(options) : fail(problem);
#else
    static_cast<void>(options);
    return fail("this graph-picture was built without the live view (--live)");
#endif
}

}  // namespace

int main(int argc, char** argv) {
    // A write past the file-size limit, of the drawing or of a message, then
    // fails with EFBIG, which is reported, instead of ending the program
    // with nothing said.
    static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
    std::ios::sync_with_stdio(false);
    try {
        picture::Options options;
        const std::string problem = picture::readCommandLine(argc, argv, options);
        if (!problem.empty()) {
            std::cerr << "graph-picture: " << problem << '\n' << picture::usage;
            return 2;
        }
        if (options.help) {
            std::cout << picture::usage;
            return 0;
        }
        if (options.live) return live(options);
        return run(options);
    } catch (const std::bad_alloc&) {
        // Said without a string of its own, which could not be had either.
        std::cerr << "graph-picture: out of memory; nothing was written" << std::endl;
        return 1;
    }
}
