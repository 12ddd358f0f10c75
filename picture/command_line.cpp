#include "command_line.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "names.h"

namespace picture {

const char* const usage =
    "usage: graph-picture [-f dot|svg|html|png|pdf|slides] [-r DPI] [--paper PAPER] [-o FILE]\n"
    "                     [--] [TRANSCRIPT]\n"
    "       graph-picture --live [--port N] [-o FILE]\n"
    "Draws a transcript of graph-reversal, read from TRANSCRIPT or standard input.\n"
    "The format comes from -f, else from the extension of FILE, else svg;\n"
    "slides is a PDF of one page a step, FILE.slides.pdf;\n"
    "-r gives a png's resolution in dots per inch, from 36 to 1200;\n"
    "--paper prints a pdf on a4 or letter, the drawing fitted within its margins,\n"
    "and slides on 16:9 (their own), 4:3, a4 or letter.\n"
    "--live copies standard input to standard output as it comes and serves its\n"
    "page at the address it gives, on 127.0.0.1 at port N or one that is free;\n"
    "-o then writes the page of the whole session to FILE at the end of input.\n";

namespace {

const int minDpi = 36;
const int maxDpi = 1200;

// The values getopt_long gives the long options alone: no character, so never
// taken for one.
const int helpOption = 256;
const int paperOption = 257;
const int liveOption = 258;
const int portOption = 259;

// The port --port gives, from 1 to 65535; 0 when it gives none.
int portOf(const std::string& text) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const int port = std::stoi(text);
    return port <= 65535 ? port : 0;
}

// The extension of the last name in `path`: "" when it has none. A slide
// deck's is two, ".slides.pdf", whatever the case of its letters.
std::string extensionOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string deck = ".slides.pdf";
    if (path.size() > nameStart + deck.size()) {
        std::string end = path.substr(path.size() - deck.size());
        std::transform(end.begin(), end.end(), end.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (end == deck) return path.substr(path.size() - deck.size() + 1);
    }
    const std::size_t dot = path.rfind('.');
    // A name that starts with its only dot is hidden, not extended.
    if (dot == std::string::npos || dot <= nameStart) return "";
    return path.substr(dot + 1);
}

// The resolution `text` gives, from minDpi to maxDpi; 0 when it gives none.
int dpiOf(const std::string& text) {
    if (text.empty() || text.size() > 4 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const int dpi = std::stoi(text);
    return dpi >= minDpi && dpi <= maxDpi ? dpi : 0;
}

// The names that -f and --paper give, which are read once the format is known.
struct Names {
    std::string format;
    std::string paper;
};

// Takes option `option`, with its value `value`, into `options`, or into
// `names`. Returns the usage error, or "".
std::string takeOption(int option, const std::string& value, Options& options, Names& names) {
    switch (option) {
        case 'f':
            names.format = value;
            return "";
        case 'o':
            if (value.empty()) return "option -o needs a file name, or - for standard output";
            options.output = value == "-" ? "" : value;
            return "";
        case 'r':
            options.dpi = dpiOf(value);
            return options.dpi != 0 ? ""
                                    : "option -r needs a resolution from " +
                                          std::to_string(minDpi) + " to " + std::to_string(maxDpi) +
                                          " dots per inch, not " + escapedForMessage(value);
        case paperOption:
            names.paper = value;
            return "";
        case liveOption:
            options.live = true;
            return "";
        case portOption:
            options.port = portOf(value);
            return options.port != 0 ? ""
                                     : "option --port needs a port from 1 to 65535, not " +
                                           escapedForMessage(value);
        default:  // helpOption
            options.help = true;
            return "";
    }
}

// Why getopt_long stopped at argv[optind - 1]: the option that it returned
// as '?' (unknown) or ':' (without its value).
std::string optionProblem(int returned, char** argv) {
    // A short option is known by its character; a long one only by its word.
    const bool shortOption = optopt > 0 && optopt < helpOption;
    const std::string name = shortOption ? std::string("-") + static_cast<char>(optopt)
                                         : escapedForMessage(argv[optind - 1]);
    return returned == ':' ? "option " + name + " needs a value" : "unknown option " + name;
}

// A live run serves a page of standard input, and writes one to -o.
std::string settleLive(const Names& names, bool transcriptNamed, Options& options) {
    if (!options.live) return options.port != 0 ? "option --port is for --live alone" : "";
    if (!names.format.empty() && names.format != "html")
        return "option --live shows a page; it takes no -f " + escapedForMessage(names.format);
    if (transcriptNamed)
        return "option --live follows standard input alone, not a transcript's file";
    if (options.dpi != 0) return "option -r is for a png alone, not a live page";
    if (!names.paper.empty()) return "option --paper is for a pdf or slides alone, not a live page";
    options.format = *formatNamed("html");
    return "";
}

// The format from -f, else from the extension of the output's name, else svg.
std::string settleFormat(const std::string& formatName, Options& options) {
    if (!formatName.empty()) {
        const std::optional<Format> named = formatNamed(formatName);
        if (!named) return "unknown format " + escapedForMessage(formatName);
        options.format = *named;
        return "";
    }
    const std::string extension = extensionOf(options.output);
    const std::optional<Format> extended =
        extension.empty() ? formatNamed("svg") : formatOfExtension(extension);
    if (!extended)
        return "no format is named ." + escapedForMessage(extension) + "; give one with -f";
    options.format = *extended;
    return "";
}

// The paper that --paper names `name` ("" when it was not given), once the
// format is known, since a pdf and slides take papers of their own.
std::string settlePaper(const std::string& name, Options& options) {
    if (name.empty()) return "";
    const std::string format = options.format.name;
    if (format != "pdf" && format != "slides")
        return "option --paper is for a pdf or slides alone, not " + format;
    const std::optional<Paper> paper = paperNamed(name, options.format);
    if (!paper)
        return std::string("option --paper needs ") + paperNames(options.format) + ", not " +
               escapedForMessage(name);
    options.paper = *paper;
    return "";
}

}  // namespace

std::string readCommandLine(int argc, char** argv, Options& options) {
    const std::array<option, 5> longOptions{{{"help", no_argument, nullptr, helpOption},
                                             {"paper", required_argument, nullptr, paperOption},
                                             {"live", no_argument, nullptr, liveOption},
                                             {"port", required_argument, nullptr, portOption},
                                             {nullptr, 0, nullptr, 0}}};
    opterr = 0;  // its problems are said here, in this program's words
    Names names;
    for (;;) {
        const int returned = getopt_long(argc, argv, ":f:o:r:", longOptions.data(), nullptr);
        if (returned == -1) break;
        if (returned == '?' || returned == ':') return optionProblem(returned, argv);
        std::string problem = takeOption(returned, optarg != nullptr ? optarg : "", options, names);
        if (!problem.empty()) return problem;
    }
    if (argc - optind > 1) return "one transcript at most";
    if (argc - optind == 1) {
        const std::string input = argv[optind];
        if (input.empty()) return "an empty transcript name; - for standard input";
        options.input = input == "-" ? "" : input;
    }
    if (options.live || options.port != 0) {
        std::string problem = settleLive(names, !options.input.empty(), options);
        if (!problem.empty() || options.live) return problem;
    }
    std::string problem = settleFormat(names.format, options);
    return problem.empty() ? settlePaper(names.paper, options) : problem;
}

}  // namespace picture
