// graph-picture: draws what graph-reversal wrote. It reads a transcript, from
// a file or standard input, and writes DOT, a picture of the graph before and
// after its reversal, or a page that steps through the whole dialogue.
// Diagnostics go to standard error, one line each, as a filter's do.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "drawing.h"
#include "page.h"
#include "transcript.h"

namespace {

const char* const usage =
    "usage: graph-picture [-f dot|svg|html|png|pdf] [-o FILE] [TRANSCRIPT]\n"
    "Draws a transcript of graph-reversal, read from TRANSCRIPT or standard input.\n"
    "The format comes from -f, else from the extension of FILE, else svg.\n";

const std::array<const char*, 5> formats{"dot", "svg", "html", "png", "pdf"};

// Pictures are for reading: above these, only DOT is written.
const int maxPictureVertices = 2000;
const int maxPictureEdges = 20000;
// cgraph takes some 280 bytes a vertex: a million of them is a DOT file of
// 9 MB, written in seconds. A transcript cut short can claim a hundred times
// more in a few hundred bytes.
const int maxDotVertices = 1000000;

struct Options {
    std::string format;
    std::string output;  // empty: standard output
    std::string input;   // empty: standard input
    bool help = false;
};

bool isFormat(const std::string& name) {
    return std::any_of(formats.begin(), formats.end(),
                       [&name](const char* format) { return name == format; });
}

// The format named by the extension of `path`: "" when it has none, and the
// extension itself when it names no format.
std::string extensionOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = path.substr(dot + 1);
    if (extension == "gv") return "dot";
    if (extension == "htm") return "html";
    return extension;
}

// Reads the command line into `options`; on a usage error, says why in `problem`.
bool parse(int argc, char** argv, Options& options, std::string& problem) {
    bool inputGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            options.help = true;
        } else if (arg == "-f" || arg == "-o") {
            if (i + 1 == argc) {
                problem = "option " + arg + " needs a value";
                return false;
            }
            (arg == "-f" ? options.format : options.output) = argv[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            problem = "unknown option " + arg;
            return false;
        } else if (inputGiven) {
            problem = "one transcript at most";
            return false;
        } else {
            options.input = arg == "-" ? "" : arg;
            inputGiven = true;
        }
    }
    if (options.format.empty()) {
        const std::string extension = extensionOf(options.output);
        options.format = extension.empty() ? "svg" : extension;
        if (!isFormat(options.format)) {
            problem = "no format is named ." + extension + "; give one with -f";
            return false;
        }
    }
    if (!isFormat(options.format)) {
        problem = "unknown format " + options.format;
        return false;
    }
    return true;
}

int fail(const std::string& message) {
    std::cerr << "graph-picture: " << message << std::endl;
    return 1;
}

// Why `dialogue` is too large to be drawn in `format`; empty when it is not.
std::string sizeProblem(const std::string& format, const picture::Dialogue& dialogue) {
    const int vertices = dialogue.vertexCount;
    const int edges = picture::addedCount(dialogue);
    if (format == "dot")
        return vertices <= maxDotVertices
                   ? ""
                   : "a dot file holds at most " + std::to_string(maxDotVertices) +
                         " vertices; this graph has " + std::to_string(vertices);
    return vertices <= maxPictureVertices && edges <= maxPictureEdges
               ? ""
               : "pictures and pages show at most " + std::to_string(maxPictureVertices) +
                     " vertices and " + std::to_string(maxPictureEdges) +
                     " edges; this graph has " + std::to_string(vertices) + " and " +
                     std::to_string(edges) + ": use -f dot";
}

// Writes the drawing of `dialogue` in `format` to `out`. Returns false when
// it fails; a failed write also shows in the state of `out`, which tells it
// apart from a failure of Graphviz.
bool draw(std::FILE* out, const std::string& format, const picture::Dialogue& dialogue) {
    if (format == "dot") return picture::writeDot(out, dialogue);
    const picture::Graphviz graphviz;
    const picture::Layout layout = picture::layOut(graphviz, dialogue);
    if (!layout.ok) return false;
    if (format != "html") return picture::writePicture(graphviz, out, format, dialogue, layout);
    const std::string before =
        picture::svgElement(graphviz, dialogue, layout, picture::Side::before);
    const std::string after =
        dialogue.reversed ? picture::svgElement(graphviz, dialogue, layout, picture::Side::after)
                          : "";
    if (before.empty() || (dialogue.reversed && after.empty())) return false;
    std::ostringstream page;
    picture::writePage(page, dialogue, before, after);
    const std::string text = page.str();
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

const char* const graphvizFailed = "Graphviz could not lay out or render the graph";

// Writes the drawing to `path` whole or not at all: into a file beside it,
// renamed over it only once complete, so that a failure leaves any file that
// was there as it was.
int drawInto(const std::string& path, const std::string& format,
             const picture::Dialogue& dialogue) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string aside = path.substr(0, nameStart) + "." + path.substr(nameStart) + ".XXXXXX";
    const int fd = mkstemp(aside.data());
    std::FILE* const out = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (out == nullptr) {
        const int cause = errno;
        if (fd >= 0) {
            close(fd);
            static_cast<void>(std::remove(aside.c_str()));
        }
        return fail("cannot write " + path + ": " + std::strerror(cause));
    }
    // mkstemp makes the file private; it gets the mode of any new file instead.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);

    const bool drawn = draw(out, format, dialogue);
    const bool written = std::ferror(out) == 0;
    const bool closed = std::fclose(out) == 0;
    if (drawn && written && closed && std::rename(aside.c_str(), path.c_str()) == 0) return 0;
    const int cause = errno;
    static_cast<void>(std::remove(aside.c_str()));
    if (!drawn && written) return fail(graphvizFailed);
    return fail("cannot write " + path + ": " + std::strerror(cause));
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    Options options;
    std::string problem;
    if (!parse(argc, argv, options, problem)) {
        std::cerr << "graph-picture: " << problem << '\n' << usage;
        return 2;
    }
    if (options.help) {
        std::cout << usage;
        return 0;
    }

    const std::string name = options.input.empty() ? "standard input" : options.input;
    std::ifstream file;
    if (!options.input.empty()) {
        file.open(options.input, std::ios::binary);
        if (!file) return fail("cannot read " + name + ": " + std::strerror(errno));
    }
    picture::Dialogue dialogue;
    const picture::Reading reading =
        picture::readTranscript(options.input.empty() ? std::cin : file, dialogue);
    if (!reading.ok)
        return fail(name + ":" + std::to_string(reading.line) +
                    ": not a transcript of graph-reversal: expected " + reading.problem);
    const std::string tooLarge = sizeProblem(options.format, dialogue);
    if (!tooLarge.empty()) return fail(tooLarge);
    if (!reading.note.empty())
        std::cerr << "graph-picture: " << name << ": " << reading.note << std::endl;

    // Graphviz's messages are about its own work, not the user's input, and
    // span lines; a failure is reported here instead.
    agseterr(AGMAX);
    if (options.format != "dot" && options.format != "html") {
        const picture::Graphviz graphviz;
        if (!graphviz.renders(options.format))
            return fail("this installation of Graphviz cannot render " + options.format);
    }
    if (!options.output.empty()) return drawInto(options.output, options.format, dialogue);
    const bool drawn = draw(stdout, options.format, dialogue);
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)
        return fail("cannot write standard output");
    return drawn ? 0 : fail(graphvizFailed);
}
