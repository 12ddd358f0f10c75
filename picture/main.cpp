// graph-picture: draws what graph-reversal wrote. It reads a transcript, from
// a file or standard input, and writes DOT, a picture of the graph before and
// after its reversal, or a page that steps through the whole dialogue.
// Diagnostics go to standard error, one line each, as a filter's do.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "drawing.h"
#include "output.h"
#include "page.h"
#include "transcript.h"

namespace {

const char* const usage =
    "usage: graph-picture [-f dot|svg|html|png|pdf] [-o FILE] [-r DPI] [TRANSCRIPT]\n"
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
    std::string output;  // empty, or "-" on the command line: standard output
    std::string input;   // empty: standard input
    int dpi = 0;         // a PNG's dots an inch; 0: the default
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
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    // A name that starts with its only dot is hidden, not extended.
    if (dot == std::string::npos || dot <= nameStart) return "";
    std::string extension = path.substr(dot + 1);
    if (extension == "gv") return "dot";
    if (extension == "htm") return "html";
    return extension;
}

// Takes the value of option -f or -o into `options`.
bool takeValue(const std::string& option, const std::string& value, Options& options,
               std::string& problem) {
    if (option == "-f") {
        options.format = value;
        return true;
    }
    if (option == "-r") {
        const bool digits = !value.empty() && value.size() <= 4 &&
                            value.find_first_not_of("0123456789") == std::string::npos;
        options.dpi = digits ? std::stoi(value) : 0;
        if (options.dpi < 1 || options.dpi > 2400)
            problem = "option -r needs dots an inch, 1 to 2400";
        return problem.empty();
    }
    if (value.empty()) {
        problem = "option -o needs a file name, or - for standard output";
        return false;
    }
    options.output = value == "-" ? "" : value;
    return true;
}

// The format from -f, else from the extension of the output's name, else svg.
bool settleFormat(Options& options, std::string& problem) {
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

// Reads the command line into `options`; on a usage error, says why in `problem`.
bool parse(int argc, char** argv, Options& options, std::string& problem) {
    bool inputGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            options.help = true;
        } else if (arg == "-f" || arg == "-o" || arg == "-r") {
            if (i + 1 == argc) {
                problem = "option " + arg + " needs a value";
                return false;
            }
            if (!takeValue(arg, argv[++i], options, problem)) return false;
        } else if (arg.size() > 1 && arg[0] == '-') {
            problem = "unknown option " + arg;
            return false;
        } else if (inputGiven || arg.empty()) {
            problem = inputGiven ? "one transcript at most"
                                 : "an empty transcript name; - for standard input";
            return false;
        } else {
            options.input = arg == "-" ? "" : arg;
            inputGiven = true;
        }
    }
    return settleFormat(options, problem);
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
                         " vertices; this graph has " + std::to_string(vertices) + " vertices";
    return vertices <= maxPictureVertices && edges <= maxPictureEdges
               ? ""
               : "pictures and pages show at most " + std::to_string(maxPictureVertices) +
                     " vertices and " + std::to_string(maxPictureEdges) +
                     " edges; this graph has " + std::to_string(vertices) + " and " +
                     std::to_string(edges) + ": use -f dot";
}

// The drawing of `dialogue` in `format`, made whole in memory before any of
// it is written; empty, with `problem` saying why, when it cannot be made.
std::string draw(const std::string& format, const picture::Dialogue& dialogue, int dpi,
                 std::string& problem, std::string& note) {
    problem = "Graphviz could not lay out or render the graph";
    if (format == "dot") return picture::dotText(dialogue);
    const picture::Graphviz graphviz;
    if (!graphviz.ok()) return "";
    if (format != "html" && !graphviz.renders(format)) {
        problem = "this installation of Graphviz cannot render " + format;
        return "";
    }
    const picture::Layout layout = picture::layOut(graphviz, dialogue);
    if (!layout.ok) return "";
    note = layout.note;
    if (format != "html") return picture::renderPicture(graphviz, format, dialogue, layout, dpi);
    const std::string before =
        picture::svgElement(graphviz, dialogue, layout, picture::Side::before);
    const std::string after =
        dialogue.reversed ? picture::svgElement(graphviz, dialogue, layout, picture::Side::after)
                          : "";
    if (before.empty() || (dialogue.reversed && after.empty())) return "";
    std::ostringstream page;
    picture::writePage(page, dialogue, before, after);
    return page.str();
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
        if (std::filesystem::is_directory(options.input))
            return fail("cannot read " + name + ": " + std::strerror(EISDIR));
        file.open(options.input, std::ios::binary);
        if (!file) return fail("cannot read " + name + ": " + std::strerror(errno));
    }
    std::istream& in = options.input.empty() ? std::cin : file;
    picture::Dialogue dialogue;
    const picture::Reading reading = picture::readTranscript(in, dialogue);
    if (in.bad()) return fail("cannot read " + name + ": " + std::strerror(errno));
    if (!reading.ok) {
        const std::string where = name + ":" + std::to_string(reading.line) + ": ";
        return fail(where + (reading.noGraph ? reading.problem
                                             : "not a transcript of graph-reversal: expected " +
                                                   reading.problem));
    }
    const std::string tooLarge = sizeProblem(options.format, dialogue);
    if (!tooLarge.empty()) return fail(tooLarge);

    // Graphviz's messages are about its own work, not the user's input, and
    // span lines; a failure is reported here instead.
    agseterr(AGMAX);
    std::string note;
    const std::string drawing = draw(options.format, dialogue, options.dpi, problem, note);
    if (drawing.empty()) return fail(problem);
    problem = options.output.empty() ? picture::writeStandardOutput(drawing)
                                     : picture::writeFile(options.output, drawing);
    if (!problem.empty()) return fail(problem);
    if (!reading.note.empty())
        std::cerr << "graph-picture: " << name << ": " << reading.note << std::endl;
    if (!note.empty()) std::cerr << "graph-picture: " << note << std::endl;
    return 0;
}
