// Runs graph-picture on transcripts that graph-reversal writes, and checks
// what it draws: the DOT read back through cgraph, the SVG through xmllint
// and its vertices' places, and its answers to bad input and bad places to
// write.
#include <graphviz/cgraph.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../files.h"
#include "../transcript_rules.h"

namespace {

struct Outcome {
    std::string out;
    std::string err;
    int status;
};

// A temporary directory for one test, removed with it: the test's files are
// in its "work" folder, and each run's standard streams beside that.
class Scratch {
    std::string dir = "/tmp/picture-XXXXXX";

public:
    Scratch() {
        if (mkdtemp(dir.data()) != nullptr) mkdir((dir + "/work").c_str(), 0700);
    }
    ~Scratch() { std::system(("rm -rf '" + dir + "'").c_str()); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    std::string path(const std::string& name) const { return dir + "/work/" + name; }

    // The names in the work folder, hidden ones included.
    std::set<std::string> names() const {
        std::set<std::string> found;
        std::istringstream list(run("ls -A '" + dir + "/work'").out);
        for (std::string name; std::getline(list, name);) found.insert(name);
        return found;
    }

    // Runs a shell command with `input` as its standard input.
    Outcome run(const std::string& command, const std::string& input = "") const {
        writeFile(dir + "/in", input);
        const int raw = std::system(
            (command + " < '" + dir + "/in' > '" + dir + "/out' 2> '" + dir + "/err'").c_str());
        return {readFile(dir + "/out"), readFile(dir + "/err"),
                WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
    }

    // What graph-reversal writes for `input`.
    std::string transcript(const std::string& input) const {
        return run("'" PROGRAM_PATH "'", input).out;
    }

    Outcome picture(const std::string& arguments, const std::string& input = "") const {
        return run("'" PICTURE_PATH "' " + arguments, input);
    }
};

using Edges = std::set<std::pair<int, int>>;

struct DotGraph {
    std::string name;
    std::set<int> vertices;
    Edges edges;
};

// Every graph in a DOT text, as cgraph reads it.
std::vector<DotGraph> readDot(const std::string& path) {
    std::vector<DotGraph> graphs;
    std::FILE* const in = std::fopen(path.c_str(), "r");
    if (in == nullptr) return graphs;
    for (Agraph_t* g = agread(in, nullptr); g != nullptr; g = agread(in, nullptr)) {
        DotGraph graph{agnameof(g), {}, {}};
        for (Agnode_t* n = agfstnode(g); n != nullptr; n = agnxtnode(g, n)) {
            graph.vertices.insert(std::stoi(agnameof(n)));
            for (Agedge_t* e = agfstout(g, n); e != nullptr; e = agnxtout(g, e))
                graph.edges.emplace(std::stoi(agnameof(agtail(e))), std::stoi(agnameof(aghead(e))));
        }
        graphs.push_back(graph);
        agclose(g);
    }
    static_cast<void>(std::fclose(in));  // read only: nothing to lose
    return graphs;
}

std::set<int> range(int n) {
    std::set<int> ids;
    for (int v = 0; v < n; ++v) ids.insert(v);
    return ids;
}

struct DotCase {
    const char* name;
    std::string input;  // to graph-reversal
    int vertexCount;
    Edges before;
    Edges after;
};

void PrintTo(const DotCase& c, std::ostream* os) { *os << c.name; }

class DotTest : public ::testing::TestWithParam<DotCase> {};

TEST_P(DotTest, ReadsBackAsTheGraphBeforeAndAfterTheReversal) {
    const DotCase& c = GetParam();
    const Scratch scratch;
    writeFile(scratch.path("t.txt"), scratch.transcript(c.input));
    const Outcome run =
        scratch.picture("-o '" + scratch.path("g.dot") + "' '" + scratch.path("t.txt") + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<DotGraph> graphs = readDot(scratch.path("g.dot"));
    ASSERT_EQ(graphs.size(), 2U);
    EXPECT_EQ(graphs[0].name, "before");
    EXPECT_EQ(graphs[0].vertices, range(c.vertexCount));
    EXPECT_EQ(graphs[0].edges, c.before);
    EXPECT_EQ(graphs[1].name, "after");
    EXPECT_EQ(graphs[1].vertices, range(c.vertexCount));
    EXPECT_EQ(graphs[1].edges, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Dot, DotTest,
    ::testing::Values(DotCase{"Example",
                              "5 0 1 1 2 2 3 3 4 -1 -1",
                              5,
                              {{0, 1}, {1, 2}, {2, 3}, {3, 4}},
                              {{1, 0}, {2, 1}, {3, 2}, {4, 3}}},
                      // Rejected pairs draw nothing; a self-loop stays one; vertex 3 has no edge.
                      DotCase{"RejectionsLoopsAndLoneVertices",
                              "4 2 2 0 9 0 1 0 1 1 0 -1 -1",
                              4,
                              {{2, 2}, {0, 1}, {1, 0}},
                              {{2, 2}, {1, 0}, {0, 1}}},
                      DotCase{"NoVertices", "0 0 0 -1 -1", 0, {}, {}}),
    [](const ::testing::TestParamInfo<DotCase>& info) { return info.param.name; });

TEST(Dot, ACutShortTranscriptHoldsOnlyTheGraphBefore) {
    const Scratch scratch;
    std::string text = scratch.transcript("3 0 1 1 2 -1 -1");
    text.erase(text.find("\n\n\nReady"));
    const Outcome run = scratch.picture("-f dot", text);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("before the reversal"), std::string::npos) << run.err;
    writeFile(scratch.path("g.dot"), run.out);
    const std::vector<DotGraph> graphs = readDot(scratch.path("g.dot"));
    ASSERT_EQ(graphs.size(), 1U);
    EXPECT_EQ(graphs[0].edges, (Edges{{0, 1}, {1, 2}}));
}

// The centre of every vertex drawn, by the id of its element ("b-v3").
std::map<std::string, std::pair<double, double>> centres(const std::string& svg) {
    std::map<std::string, std::pair<double, double>> found;
    const std::regex node(
        R"re(<g id="([ab])&#45;v(\d+)" class="node">\s*<title>[^<]*</title>\s*<ellipse[^>]* cx="([-\d.]+)" cy="([-\d.]+)")re");
    for (std::sregex_iterator m(svg.begin(), svg.end(), node), end; m != end; ++m)
        found[(*m)[1].str() + (*m)[2].str()] = {std::stod((*m)[3]), std::stod((*m)[4])};
    return found;
}

TEST(Svg, IsWellFormedWithBothTitlesAndEveryVertexAtOnePlaceInBoth) {
    const Scratch scratch;
    const Outcome run =
        scratch.picture("-f svg", scratch.transcript("5 0 1 1 2 2 3 3 4 2 2 -1 -1"));
    ASSERT_EQ(run.status, 0) << run.err;
    writeFile(scratch.path("g.svg"), run.out);
    EXPECT_EQ(scratch.run("'" XMLLINT_PATH "' --noout '" + scratch.path("g.svg") + "'").status, 0);
    EXPECT_NE(run.out.find(">Before</text>"), std::string::npos);
    EXPECT_NE(run.out.find(">Reversed</text>"), std::string::npos);

    const auto at = centres(run.out);
    ASSERT_EQ(at.size(), 10U);
    const double shift = at.at("a0").first - at.at("b0").first;
    EXPECT_GT(shift, 0) << "the after side stands right of the before side";
    for (int v = 0; v < 5; ++v) {
        const std::string id = std::to_string(v);
        EXPECT_DOUBLE_EQ(at.at("a" + id).first - at.at("b" + id).first, shift) << id;
        EXPECT_DOUBLE_EQ(at.at("a" + id).second, at.at("b" + id).second) << id;
    }
    // The self-loop 2 -> 2 is drawn on both sides.
    EXPECT_NE(run.out.find("<title>b&#45;2&#45;&gt;b&#45;2</title>"), std::string::npos);
    EXPECT_NE(run.out.find("<title>a&#45;2&#45;&gt;a&#45;2</title>"), std::string::npos);
}

// The page's drawing holds every vertex once and the route of every added
// pair, with no arrowhead of its own: the page puts one at either end, so
// that an edge and its reversal take the very same route.
TEST(Svg, ThePageDrawsEveryRouteOnceWithoutArrowheads) {
    const Scratch scratch;
    const Outcome run = scratch.picture("-f html", scratch.transcript("6 0 1 1 2 5 0 3 3 -1 -1"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(centres(run.out).size(), 6U);
    const std::regex route(R"re(<path id="b&#45;e(\d+)" class="edge" d="M[^"]+"/>)re");
    std::set<int> routes;
    for (std::sregex_iterator m(run.out.begin(), run.out.end(), route), end; m != end; ++m)
        routes.insert(std::stoi((*m)[1]));
    EXPECT_EQ(routes, (std::set<int>{0, 1, 2, 3}));
    const std::string drawing = run.out.substr(run.out.find("<div id=\"before-pane\""));
    const std::regex shape("<polygon");
    EXPECT_EQ(std::distance(std::sregex_iterator(drawing.begin(), drawing.end(), shape),
                            std::sregex_iterator()),
              1)
        << "the background alone";
}

// What graph-picture answers to bad input, bad arguments and bad places to
// write: a status, one line on standard error, and no file left behind.
struct Refusal {
    const char* name;
    std::string arguments;  // "OUT" stands for a path in the test's directory
    std::string input;      // standard input; "EXAMPLE" stands for the example's transcript
    int status;
    std::string message;  // a part of the one line on standard error
    std::string from{};   // when set, the first `from` in the input becomes `to`
    std::string to{};
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class RefusalTest : public ::testing::TestWithParam<Refusal> {};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
        text.replace(at, from.size(), to), at += to.size();
    return text;
}

TEST_P(RefusalTest, SaysWhyInOneLineAndLeavesNothingBehind) {
    const Refusal& c = GetParam();
    const Scratch scratch;
    const std::string example = scratch.transcript("5 0 1 1 2 2 3 3 4 -1 -1");
    const std::string kept = "a drawing made before\n";
    writeFile(scratch.path("kept.svg"), kept);

    std::string input = replaced(c.input, "EXAMPLE", example);
    if (!c.from.empty()) input.replace(input.find(c.from), c.from.size(), c.to);
    const Outcome run = scratch.picture(replaced(c.arguments, "OUT", scratch.path("")), input);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    if (c.status == 2) {  // a usage error: the reason, then the usage
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("\nusage: graph-picture"), std::string::npos) << run.err;
    } else {
        EXPECT_EQ(run.err.rfind("graph-picture: ", 0), 0U) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    }
    EXPECT_EQ(scratch.names(), std::set<std::string>{"kept.svg"});
    EXPECT_EQ(readFile(scratch.path("kept.svg")), kept);
}

// A transcript that ends right after the invitation: the program was
// stopped at its first prompt, with `last` the largest id.
std::string cutShort(int last) { return transcript::opening(last + 1); }

const std::string junk(
    "\x7f"
    "ELF\x02\x01\x01\0\0\0\xff\xfe\n\n",
    14);

INSTANTIATE_TEST_SUITE_P(
    Picture, RefusalTest,
    ::testing::Values(
        Refusal{"AnotherText", "-o OUTkept.svg", "#include <stdio.h>\nint main() {}\n", 1,
                ":1: not a transcript of graph-reversal: expected"},
        Refusal{"BinaryJunk", "-o OUTkept.svg", junk, 1, ":1: not a transcript"},
        // The second listing then shows the pair 1 3; the third still shows 1 2.
        Refusal{"AListingThatContradictsTheSteps", "-o OUTkept.svg", "EXAMPLE", 1,
                ":25: not a transcript", "1-> 2, \n", "1-> 3, \n"},
        Refusal{"ARefusedCount", "-o OUTkept.svg", transcript::refusal("-3"), 1,
                ":3: the program refused the count -3: the transcript holds no graph"},
        // Cut short after the invitation, a few bytes claim a million vertices and one more.
        Refusal{"TooManyVerticesForDot", "-f dot -o OUTkept.svg", cutShort(1000000), 1,
                "a dot file holds at most 1000000 vertices; this graph has 1000001 vertices"},
        Refusal{"NoSuchTranscript", "OUTmissing.txt", "", 1, "cannot read"},
        Refusal{"ADirectoryForATranscript", "OUT", "", 1, "cannot read"},
        // A note that the transcript is cut short is for a drawing made, not for a failure.
        Refusal{"CutShortAndNowhereToWrite", "-o OUTmissing/g.svg", cutShort(4), 1, "cannot write"},
        Refusal{"NoSuchDirectoryToWriteInto", "-o OUTmissing/g.svg", "EXAMPLE", 1, "cannot write"},
        Refusal{"ADirectoryInTheWay", "-o OUT", "EXAMPLE", 1, "cannot write"},
        Refusal{"UnknownFormat", "-f gif -o OUTkept.svg", "EXAMPLE", 2, "unknown format gif"},
        Refusal{"UnknownExtension", "-o OUTg.txt", "EXAMPLE", 2, "give one with -f"},
        Refusal{"UnknownOption", "-x", "EXAMPLE", 2, "unknown option -x"},
        Refusal{"OptionWithoutItsValue", "-o", "EXAMPLE", 2, "needs a value"},
        Refusal{"EmptyOutputName", "-o ''", "EXAMPLE", 2, "needs a file name"},
        Refusal{"TwoTranscripts", "OUTkept.svg OUTkept.svg", "", 2, "one transcript at most"},
        Refusal{"AnUnknownPaper", "-f pdf --paper a5 -o OUTkept.svg", "EXAMPLE", 2,
                "option --paper needs a4 or letter, not a5"},
        Refusal{"PaperForAnSvg", "--paper a4 -o OUTkept.svg", "EXAMPLE", 2,
                "option --paper is for a pdf or slides alone, not svg"},
        Refusal{"APaperOfSlidesForAPdf", "-f pdf --paper 4:3 -o OUTkept.svg", "EXAMPLE", 2,
                "option --paper needs a4 or letter, not 4:3"},
        Refusal{"AnUnknownPaperForSlides", "--paper a5 -o OUTg.slides.pdf", "EXAMPLE", 2,
                "option --paper needs 16:9, 4:3, a4 or letter, not a5"},
        Refusal{"TooManyVerticesForSlides", "-f slides -o OUTkept.svg", cutShort(200), 1,
                "slides show at most 200 vertices and 499 edges; this graph has 201 vertices: "
                "use -f html"},
        // The live view follows standard input, and serves and writes a page alone.
        Refusal{"LiveInAnotherFormat", "--live -f svg -o OUTkept.svg", "EXAMPLE", 2,
                "option --live shows a page; it takes no -f svg"},
        Refusal{"LiveOfATranscriptsFile", "--live OUTkept.svg", "", 2,
                "option --live follows standard input alone"},
        Refusal{"LiveAtAResolution", "--live -r 300", "EXAMPLE", 2,
                "option -r is for a png alone, not a live page"},
        Refusal{"LiveOnPaper", "--live --paper a4", "EXAMPLE", 2,
                "option --paper is for a pdf or slides alone, not a live page"},
        Refusal{"PortWithoutLive", "--port 8080 -o OUTkept.svg", "EXAMPLE", 2,
                "option --port is for --live alone"},
        Refusal{"PortZero", "--live --port 0", "EXAMPLE", 2,
                "option --port needs a port from 1 to 65535, not 0"},
        Refusal{"PortPastTheLast", "--live --port 65536", "EXAMPLE", 2,
                "option --port needs a port from 1 to 65535, not 65536"},
        Refusal{"PortThatIsNoNumber", "--live --port http", "EXAMPLE", 2,
                "option --port needs a port from 1 to 65535, not http"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });

TEST(Picture, ReplacesAnOutputFileWholeAndLeavesNothingAside) {
    const Scratch scratch;
    writeFile(scratch.path("g.svg"), "an older drawing\n");
    const Outcome run =
        scratch.picture("-o '" + scratch.path("g.svg") + "'", scratch.transcript("3 0 1 -1 -1"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(scratch.path("g.svg")).rfind("<?xml", 0), 0U);
    EXPECT_EQ(scratch.names(), (std::set<std::string>{"g.svg"}));
}

// Where a drawing goes, and in which format.
struct Destination {
    const char* name;
    std::string arguments;  // "OUT" stands for a path in the test's directory
    std::string file;       // the file written; "" for standard output
    std::string start;      // how the drawing starts
};

void PrintTo(const Destination& c, std::ostream* os) { *os << c.name; }

class DestinationTest : public ::testing::TestWithParam<Destination> {};

TEST_P(DestinationTest, WritesTheFormatAskedWhereAsked) {
    const Destination& c = GetParam();
    const Scratch scratch;
    const Outcome run = scratch.picture(replaced(c.arguments, "OUT", scratch.path("")),
                                        scratch.transcript("3 0 1 -1 -1"));
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string drawing = c.file.empty() ? run.out : readFile(scratch.path(c.file));
    EXPECT_EQ(drawing.rfind(c.start, 0), 0U) << drawing.substr(0, 80);
}

INSTANTIATE_TEST_SUITE_P(
    Picture, DestinationTest,
    ::testing::Values(
        Destination{"SvgWithoutAnything", "", "", "<?xml"},
        Destination{"TheOptionsFormat", "-f dot", "", "digraph before"},
        Destination{"TheExtensionsFormat", "-o OUTg.html", "g.html", "<!DOCTYPE html>"},
        Destination{"TheOptionOverTheExtension", "-f dot -o OUTg.svg", "g.svg", "digraph before"},
        Destination{"DashForStandardOutput", "-f dot -o -", "", "digraph before"},
        Destination{"ADevice", "-f dot -o /dev/stdout", "", "digraph before"},
        Destination{"AHiddenNameHasNoExtension", "-o OUT.hidden", ".hidden", "<?xml"}),
    [](const ::testing::TestParamInfo<Destination>& info) { return info.param.name; });

TEST(Picture, HelpGoesToStandardOutput) {
    const Scratch scratch;
    const Outcome run = scratch.picture("--help");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("usage: graph-picture [-f dot|svg|html|png|pdf|slides]", 0), 0U);
    EXPECT_EQ(run.err, "");
}

// A PNG's width and height, from its header.
std::pair<unsigned, unsigned> pngSize(const std::string& png) {
    const auto at = [&png](std::size_t i) {
        unsigned value = 0;
        for (std::size_t k = i; k < i + 4 && k < png.size(); ++k)
            value = value << 8U | static_cast<unsigned char>(png[k]);
        return value;
    };
    return {at(16), at(20)};
}

// Three times Graphviz's 72 dots an inch by default, so that a projected
// picture is sharp; -r chooses; a huge picture is held to its pixel budget.
TEST(Picture, APngHasTheResolutionAskedWithinItsBudget) {
    const Scratch scratch;
    const std::string example = scratch.transcript("5 0 1 1 2 2 3 3 4 -1 -1");
    const auto sharp = pngSize(scratch.picture("-f png", example).out);
    const auto plain = pngSize(scratch.picture("-f png -r 72", example).out);
    EXPECT_GE(sharp.first, 710U);
    EXPECT_GE(sharp.second, 1022U);
    EXPECT_NEAR(sharp.first, 3.0 * plain.first, 3);
    EXPECT_NEAR(sharp.second, 3.0 * plain.second, 3);
    // 2,000 vertices in a row of dot's grid, far wider than any budget at 1200.
    const auto huge =
        pngSize(scratch.picture("-f png -r 1200", scratch.transcript("2000 0 1 -1 -1")).out);
    EXPECT_LE(1.0 * huge.first * huge.second, 25.5e6);
    EXPECT_GT(1.0 * huge.first * huge.second, 20e6);
}

// The page behind a png's drawing is white, every pixel of it opaque: the
// png's colour type has no alpha (its bit 4).
TEST(Picture, APngIsWhiteBehindItsDrawing) {
    const Scratch scratch;
    const std::string png =
        scratch.picture("-f png", scratch.transcript("5 0 1 1 2 2 3 3 4 -1 -1")).out;
    ASSERT_GT(png.size(), 25U);
    EXPECT_EQ(png[25] & 4, 0) << static_cast<int>(png[25]);
}

#ifdef PDFINFO_PATH
// A pdf's page, as pdfinfo reads it: its width and height in points.
std::pair<double, double> pageSize(const Scratch& scratch, const std::string& pdf) {
    std::istringstream info(scratch.run("'" PDFINFO_PATH "' '" + pdf + "'").out);
    std::pair<double, double> size{0, 0};
    for (std::string line; std::getline(info, line);)
        if (line.rfind("Page size:", 0) == 0)
            std::istringstream(line.substr(10)) >> size.first >> line >> size.second;
    return size;
}

// Without --paper, a pdf is the drawing's own size; on a paper, it is the
// paper's, on its side for a picture wider than tall, which draws it larger.
TEST(Picture, APdfOnPaperTakesThePapersSize) {
    const Scratch scratch;
    const std::string pdf = scratch.path("g.pdf");
    const auto pageOf = [&](const std::string& option, const std::string& transcript) {
        const Outcome run = scratch.picture("-f pdf " + option + " -o '" + pdf + "'", transcript);
        EXPECT_EQ(run.status, 0) << run.err;
        return pageSize(scratch, pdf);
    };
    struct Paper {
        const char* option;
        double shortSide, longSide;
    };
    // A star of eight, both sides: wider than tall; one side alone, a
    // column of eight: taller than wide.
    for (const char* typed :
         {"9 0 1 0 2 0 3 0 4 0 5 0 6 0 7 0 8 -1 -1", "8 0 1 1 2 2 3 3 4 4 5 5 6 6 7"}) {
        SCOPED_TRACE(typed);
        const std::string transcript = scratch.transcript(typed);
        const auto [ownWidth, ownHeight] = pageOf("", transcript);
        EXPECT_GT(std::abs(ownWidth - 595) + std::abs(ownHeight - 842), 100) << "its own size";
        for (const Paper& paper : {Paper{"a4", 595.28, 841.89}, Paper{"letter", 612, 792}}) {
            SCOPED_TRACE(paper.option);
            const auto [width, height] = pageOf(std::string("--paper ") + paper.option, transcript);
            const bool wide = ownWidth > ownHeight;
            EXPECT_NEAR(width, wide ? paper.longSide : paper.shortSide, 1);
            EXPECT_NEAR(height, wide ? paper.shortSide : paper.longSide, 1);
        }
    }
}
#endif

#if defined(PDFINFO_PATH) && defined(PDFTOTEXT_PATH)
// A slide deck's pages: how many pdfinfo counts, and every one's size.
struct Deck {
    int pages = 0;
    std::set<std::pair<double, double>> sizes;
};

Deck deckOf(const Scratch& scratch, const std::string& pdf) {
    Deck deck;
    std::istringstream info(scratch.run("'" PDFINFO_PATH "' -f 1 -l 100000 '" + pdf + "'").out);
    const std::regex size(R"(^Page +\d+ size: +([\d.]+) x ([\d.]+))");
    std::smatch m;
    for (std::string line; std::getline(info, line);) {
        if (line.rfind("Pages:", 0) == 0) deck.pages = std::stoi(line.substr(6));
        if (std::regex_search(line, m, size)) deck.sizes.emplace(std::stod(m[1]), std::stod(m[2]));
    }
    return deck;
}

// Four vertices, a rejection of each kind, a loop and the reversal: step 0,
// 8 pairs, the reversal's start and its 5 edges.
const char* const mixedDialogue = "4 2 1 0 3 4 1 2 0 2 1 7 9 0 2 3 3 -1 -1";

// A page a step, each the size of the paper asked for, landscape, as a
// projector shows it; the extension .slides.pdf, in either case, asks for
// a deck, and .pdf for one picture.
TEST(Slides, APageAStepOnThePaperAskedFor) {
    const Scratch scratch;
    const std::string transcript = scratch.transcript(mixedDialogue);
    struct Paper {
        std::string arguments;
        double width, height;
    };
    for (const Paper& paper :
         {Paper{"-f slides", 960, 540}, Paper{"-f slides --paper 16:9", 960, 540},
          Paper{"--paper 4:3 -f slides", 720, 540}, Paper{"-f slides --paper a4", 841.89, 595.28},
          Paper{"-f slides --paper letter", 792, 612}}) {
        SCOPED_TRACE(paper.arguments);
        const std::string pdf = scratch.path("deck.pdf");
        const Outcome run = scratch.picture(paper.arguments + " -o '" + pdf + "'", transcript);
        ASSERT_EQ(run.status, 0) << run.err;
        const Deck deck = deckOf(scratch, pdf);
        EXPECT_EQ(deck.pages, 15);
        ASSERT_EQ(deck.sizes.size(), 1U) << "every page the same size";
        EXPECT_NEAR(deck.sizes.begin()->first, paper.width, 0.5);
        EXPECT_NEAR(deck.sizes.begin()->second, paper.height, 0.5);
    }
    for (const char* name : {"g.slides.pdf", "G.Slides.PDF", "g.pdf"}) {
        SCOPED_TRACE(name);
        const Outcome run =
            scratch.picture(std::string("-o '") + scratch.path(name) + "'", transcript);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(deckOf(scratch, scratch.path(name)).pages, std::string(name) == "g.pdf" ? 1 : 15);
    }
}

// Each page's words with their boxes, in the order the page draws them, as
// pdftotext reads them.
std::vector<std::vector<std::string>> wordsByPage(const Scratch& scratch, const std::string& pdf) {
    const std::string text = scratch.run("'" PDFTOTEXT_PATH "' -bbox -raw '" + pdf + "' -").out;
    std::vector<std::vector<std::string>> pages;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("<page ") != std::string::npos) pages.emplace_back();
        if (line.find("<word ") != std::string::npos && !pages.empty())
            pages.back().push_back(line.substr(line.find("<word ")));
    }
    return pages;
}

// The vertices' labels with their boxes: the words that follow the page's
// position, "Step k of n", which is drawn last before the drawing.
std::vector<std::string> labelsOf(const std::vector<std::string>& words) {
    std::size_t step = words.size();
    for (std::size_t i = 0; i < words.size(); ++i)
        if (words[i].find(">Step</word>") != std::string::npos) step = i;
    if (step + 4 > words.size()) return {};
    return {words.begin() + static_cast<std::ptrdiff_t>(step + 4), words.end()};
}

// `pairs` pairs of ids below `n`, drawn by MINSTD's generator as the
// benchmarks' dialogues are: a classroom's random graph.
std::string randomDialogue(int n, int pairs) {
    std::string typed = std::to_string(n);
    std::uint64_t x = 1;
    for (int i = 0; i < 2 * pairs; ++i) {
        x = x * 48271 % 2147483647;
        typed += ' ' + std::to_string(x % static_cast<std::uint64_t>(n));
    }
    return typed + " -1 -1";
}

// Every vertex has the same place and size on every page, however many
// edges a step draws: the first page draws none, the last all, turned. In a
// classroom's graph of 60 vertices some routes run outside the vertices'
// box, which then grows as they are drawn.
TEST(Slides, TheVerticesStandStillFromPageToPage) {
    const Scratch scratch;
    const std::string pdf = scratch.path("g.slides.pdf");
    for (const std::string& typed :
         {std::string(mixedDialogue),
          std::string(
              "12 0 1 1 2 2 3 3 4 4 5 5 6 6 7 7 8 8 9 9 10 10 11 11 0 0 5 3 8 6 11 9 2 -1 -1"),
          randomDialogue(60, 150)}) {
        SCOPED_TRACE(typed.substr(0, 40));
        const Outcome run = scratch.picture("-o '" + pdf + "'", scratch.transcript(typed));
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::vector<std::string>> pages = wordsByPage(scratch, pdf);
        ASSERT_GT(pages.size(), 2U);
        const std::vector<std::string> first = labelsOf(pages.front());
        ASSERT_EQ(first.size(), static_cast<std::size_t>(std::stoi(typed)));
        for (std::size_t k = 1; k < pages.size(); ++k)
            ASSERT_EQ(labelsOf(pages[k]), first) << "page " << k + 1;
    }
}

// A deck holds 1000 pages at most, one a step: two vertices and 998 pairs
// rejected make step 0, the pairs and the reversal's start, one more is
// refused in a line, and nothing is written.
TEST(Slides, ADeckOfMoreStepsThanItHoldsIsRefused) {
    const Scratch scratch;
    const auto rejected = [](int pairs) {
        std::string typed = "2";
        for (int i = 0; i < pairs; ++i) typed += " 5 5";
        return typed + " -1 -1";
    };
    const std::string pdf = scratch.path("g.slides.pdf");
    const Outcome held = scratch.picture("-o '" + pdf + "'", scratch.transcript(rejected(998)));
    ASSERT_EQ(held.status, 0) << held.err;
    EXPECT_EQ(deckOf(scratch, pdf).pages, 1000);
    const std::string over = scratch.path("over.slides.pdf");
    const Outcome refused = scratch.picture("-o '" + over + "'", scratch.transcript(rejected(999)));
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "graph-picture: standard input: a slide deck holds at most 1000 pages, one a step; "
              "this transcript has 1001 steps: use -f html\n");
    EXPECT_FALSE(std::ifstream(over).good());
}
#endif

// A large graph's picture by default is what a projector shows, two sides
// of 1024 pixels along its longer edge, not the most the budget holds.
TEST(Picture, ALargePngIsSizedForAProjectorUnlessAskedForMore) {
    const Scratch scratch;
    std::string ring = "60";
    for (int v = 0; v < 60; ++v)
        ring += " " + std::to_string(v) + " " + std::to_string((v + 7) % 60);
    const std::string transcript = scratch.transcript(ring + " -1 -1");
    const auto projected = pngSize(scratch.picture("-f png", transcript).out);
    EXPECT_NEAR(std::max(projected.first, projected.second), 2048, 2);
    const auto sharp = pngSize(scratch.picture("-f png -r 216", transcript).out);
    EXPECT_GT(1.0 * sharp.first * sharp.second, 4.0 * projected.first * projected.second);
}

class FailedWrite : public ::testing::TestWithParam<const char*> {};

// A dialogue whose drawing, in every format, is larger than the files the
// tests below allow.
const char* const manyPairs =
    "40 0 1 1 2 2 3 3 4 4 5 5 6 6 7 7 8 8 9 9 10 10 11 11 12 12 13 13 14 14 15 15 16 16 17 "
    "17 18 18 19 19 20 20 21 21 22 22 23 23 24 24 25 25 26 26 27 27 28 28 29 29 30 30 31 31 32 "
    "32 33 33 34 34 35 35 36 36 37 37 38 38 39 39 0 -1 -1";

TEST_P(FailedWrite, ToStandardOutputIsAFailure) {
    const Scratch scratch;
    const Outcome run =
        scratch.run(std::string("{ '" PICTURE_PATH "' -f ") + GetParam() + " > /dev/full; }",
                    scratch.transcript(manyPairs));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "graph-picture: cannot write standard output: No space left on device\n");
}

// A file that cannot grow past 512 bytes fails the write part way: the file that
// was there stays, and nothing is left aside.
TEST_P(FailedWrite, ToAFileLeavesTheFileThatWasThere) {
    const Scratch scratch;
    writeFile(scratch.path("g.out"), "a drawing made before\n");
    const Outcome run =
        scratch.run(std::string("ulimit -f 1; trap '' XFSZ; '" PICTURE_PATH "' -f ") + GetParam() +
                        " -o '" + scratch.path("g.out") + "'",
                    scratch.transcript(manyPairs));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot write " + scratch.path("g.out") + ": File too large"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(readFile(scratch.path("g.out")), "a drawing made before\n");
    EXPECT_EQ(scratch.names(), std::set<std::string>{"g.out"});
}

INSTANTIATE_TEST_SUITE_P(Picture, FailedWrite,
                         ::testing::Values("dot", "svg", "html", "png", "pdf", "slides"));

TEST(Picture, WritesThroughALinkAndKeepsTheModeOfTheFileThatWasThere) {
    const Scratch scratch;
    writeFile(scratch.path("target.svg"), "an older drawing\n");
    chmod(scratch.path("target.svg").c_str(), 0640);
    ASSERT_EQ(symlink("target.svg", scratch.path("link.svg").c_str()), 0);
    const Outcome run =
        scratch.picture("-o '" + scratch.path("link.svg") + "'", scratch.transcript("3 0 1 -1 -1"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(scratch.path("target.svg")).rfind("<?xml", 0), 0U);
    struct stat link {};
    struct stat target {};
    ASSERT_EQ(lstat(scratch.path("link.svg").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link itself stays a link";
    ASSERT_EQ(stat(scratch.path("target.svg").c_str(), &target), 0);
    EXPECT_EQ(target.st_mode & 07777, 0640U);
    EXPECT_EQ(scratch.names(), (std::set<std::string>{"link.svg", "target.svg"}));
}

// Above the limit only DOT is written; at it, a picture still is.
TEST(Picture, DrawsPicturesUpToTheLimitAndDotBeyondIt) {
    const Scratch scratch;
    const std::string atLimit = scratch.transcript("2000 0 1 -1 -1");
    const std::string aboveLimit = scratch.transcript("2001 0 1 -1 -1");
    EXPECT_EQ(scratch.picture("-f svg", atLimit).status, 0);
    for (const char* format : {"svg", "html", "png", "pdf"}) {
        const Outcome run = scratch.picture(std::string("-f ") + format, aboveLimit);
        EXPECT_EQ(run.status, 1) << format;
        EXPECT_NE(run.err.find("at most 2000 vertices"), std::string::npos) << run.err;
    }
    EXPECT_EQ(scratch.picture("-f dot", aboveLimit).status, 0);
}

// circo's router, on this Graphviz, dies of SIGSEGV on this graph of 13
// vertices and 24 edges: the attempt dies alone, and the drawing is still made.
const char* const crashesARouter =
    "13 0 3 0 4 0 7 1 0 1 3 1 5 1 7 2 0 2 5 2 12 3 8 4 1 4 7 6 1 6 3 7 2 7 8 7 12 8 1 8 12 "
    "11 5 12 6 12 8 12 11 -1 -1";

class RouterCrash : public ::testing::TestWithParam<const char*> {};

TEST_P(RouterCrash, StillGivesTheWholeDrawing) {
    const Scratch scratch;
    const Outcome run =
        scratch.picture(std::string("-f ") + GetParam(), scratch.transcript(crashesARouter));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "") << "another routing draws it as well";
    const std::string format = GetParam();
    if (format == "png" || format == "pdf" || format == "slides") {
        EXPECT_GT(run.out.size(), 1000U);
        return;
    }
    // Each of the 24 edges, before and after; the page draws the one after
    // from the one before.
    std::set<std::string> edges;
    const std::regex edge(R"re(<(?:g|path) id="([ab]&#45;e\d+)" class="edge")re");
    for (std::sregex_iterator m(run.out.begin(), run.out.end(), edge), end; m != end; ++m)
        edges.insert((*m)[1]);
    EXPECT_EQ(edges.size(), std::string(GetParam()) == "html" ? 24U : 48U);
}

INSTANTIATE_TEST_SUITE_P(Picture, RouterCrash,
                         ::testing::Values("svg", "html", "png", "pdf", "slides"));

// A connected graph of `n` vertices: a ring, and a chord from each vertex
// to the one `reach` further on.
std::string ringWithChords(int n, int reach) {
    std::string input = std::to_string(n);
    for (int v = 0; v < n; ++v)
        input += ' ' + std::to_string(v) + ' ' + std::to_string((v + 1) % n) + ' ' +
                 std::to_string(v) + ' ' + std::to_string((v + reach) % n);
    return input + " -1 -1";
}

// Whether every edge's path in an SVG runs straight: each of its points
// within half a point of the line from its first to its last.
bool edgesStraight(const std::string& svg) {
    const std::regex path(
        R"re(<g id="[ab]&#45;e\d+" class="edge">\n<title>[^<]*</title>\n<path [^>]* d="M([^"]*)")re");
    const std::regex number(R"(-?[\d.]+)");
    int paths = 0;
    for (std::sregex_iterator m(svg.begin(), svg.end(), path), end; m != end; ++m, ++paths) {
        const std::string d = (*m)[1];
        std::vector<double> v;
        for (std::sregex_iterator n(d.begin(), d.end(), number); n != end; ++n)
            v.push_back(std::stod(n->str()));
        const double x0 = v[0];
        const double y0 = v[1];
        const double x1 = v[v.size() - 2];
        const double y1 = v.back();
        const double length = std::hypot(x1 - x0, y1 - y0);
        for (std::size_t i = 2; i + 1 < v.size(); i += 2)
            if (std::abs((x1 - x0) * (y0 - v[i + 1]) - (x0 - v[i]) * (y1 - y0)) / length > 0.5)
                return false;
    }
    return paths > 0;
}

// A Graphviz of the core and layout plugins named, with their configuration
// written by dot where `configured`, in a folder of the scratch's.
std::string partialGraphviz(const Scratch& scratch, const std::string& name,
                            const std::vector<std::string>& plugins, bool configured) {
    std::string dir = scratch.path(name);
    std::string command = "mkdir '" + dir + "'";
    for (const std::string& plugin : plugins) {
        command += " && ln -s " GRAPHVIZ_PLUGINS "/libgvplugin_";
        command += plugin;
        command += ".so.6 '" + dir + "'";
    }
    if (configured) command += " && GVBINDIR='" + dir + "' '" DOT_PATH "' -c";
    EXPECT_EQ(scratch.run(command).status, 0) << command;
    return dir;
}

// Without the renderer asked for, the drawing is refused in one line, and
// nothing is written; the note on straight edges comes with straight edges
// alone, and only when they are.
TEST(Children, SayWhatThisGraphvizCannotDo) {
    const Scratch scratch;
    const std::string graph = scratch.transcript(ringWithChords(40, 7));
    const std::string layoutOnly =
        partialGraphviz(scratch, "layout", {"core", "dot_layout", "neato_layout"}, true);
    const std::string unconfigured =
        partialGraphviz(scratch, "bare", {"core", "dot_layout", "neato_layout"}, false);
    for (const std::string& dir : {layoutOnly, unconfigured})
        for (const char* format : {"png", "pdf", "slides"}) {
            SCOPED_TRACE(dir + " " + format);
            const std::string out = scratch.path(std::string("out.") + format);
            std::string command = "GVBINDIR='" + dir + "' '" PICTURE_PATH "' -f ";
            command += format;
            command += " -o '" + out + "'";
            const Outcome run = scratch.run(command, graph);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_NE(run.err.find("cannot render"), std::string::npos) << run.err;
            EXPECT_FALSE(std::ifstream(out).good());
        }
    const std::string note = "they are drawn straight";
    const Outcome routed = scratch.picture("-f svg", graph);
    EXPECT_EQ(routed.status, 0);
    EXPECT_EQ(routed.err, "");
    EXPECT_FALSE(edgesStraight(routed.out));
    // neato routes a graph of this size first, and dot only where that
    // routing has faults: without dot the edges are still routed, and no
    // note says that they are not.
    const std::string noDot = partialGraphviz(scratch, "nodot", {"core", "neato_layout"}, true);
    const Outcome withoutDot =
        scratch.run("GVBINDIR='" + noDot + "' '" PICTURE_PATH "' -f svg", graph);
    EXPECT_EQ(withoutDot.status, 0);
    EXPECT_EQ(withoutDot.err.find(note), std::string::npos) << withoutDot.err;
    EXPECT_FALSE(edgesStraight(withoutDot.out));
}

// The drawing of a transcript is the same on a stopped job, continued after
// longer than any routing takes. The job is stopped once its drawing child
// is seen, and the marker says that it was stopped while it drew.
TEST(Children, AStoppedJobDrawsTheSame) {
    const Scratch scratch;
    const std::string transcript = scratch.path("t.txt");
    const std::string marker = scratch.path("stopped");
    writeFile(transcript, scratch.transcript(ringWithChords(60, 11)));
    const Outcome alone = scratch.picture("-f svg '" + transcript + "'");
    ASSERT_EQ(alone.status, 0);
    const Outcome stopped = scratch.run(
        "(setsid '" PICTURE_PATH "' -f svg '" + transcript +
        "' & job=$!; for i in $(seq 1000); do "
        "[ -n \"$(cat /proc/$job/task/*/children 2>/dev/null)\" ] && break; sleep 0.01; done; "
        "kill -STOP -$job && [ -n \"$(cat /proc/$job/task/*/children 2>/dev/null)\" ] && "
        "echo while drawing > '" +
        marker + "'; sleep 6; kill -CONT -$job; wait $job)");
    EXPECT_EQ(stopped.status, 0);
    EXPECT_EQ(readFile(marker), "while drawing\n") << "the stop came after the drawing";
    EXPECT_EQ(stopped.err, alone.err);
    EXPECT_TRUE(stopped.out == alone.out) << "the drawing changed";
}

// graph-picture killed while Graphviz draws leaves none of its children
// running, nor theirs: they are stopped first, so that none can end by itself,
// and go on once it is dead, so that one stopped before it asked to die with
// its parent sees it gone.
TEST(Children, NoneOutlivesTheProgram) {
    const Scratch scratch;
    const std::string transcript = scratch.path("t.txt");
    writeFile(transcript, scratch.transcript(ringWithChords(60, 11)));
    const Outcome run = scratch.run(
        "('" PICTURE_PATH "' -f svg '" + transcript +
        "' > /dev/null & p=$!; for i in $(seq 1000); do "
        "kids=$(cat /proc/$p/task/*/children 2>/dev/null); grand=; "
        "for k in $kids; do grand=\"$grand $(cat /proc/$k/task/*/children 2>/dev/null)\"; done; "
        "[ -n \"$(echo $grand)\" ] && break; sleep 0.01; done; "
        "kill -STOP $kids $grand; kill -KILL $p; sleep 0.1; kill -CONT $kids $grand 2>/dev/null; "
        "sleep 0.5; echo $kids $grand | wc -w; "
        "for k in $kids $grand; do grep -qv ') Z' /proc/$k/stat 2>/dev/null && echo alive $k; "
        "done; kill -KILL $kids $grand 2>/dev/null; true)");
    EXPECT_EQ(run.status, 0);
    EXPECT_GE(std::stoi("0" + run.out), 2) << "a child and a routing of its";
    EXPECT_EQ(run.out.find("alive"), std::string::npos) << run.out;
}

#ifdef LIVE_MODULE_PATH
// The live view's server is a module that --live alone loads: a run that
// draws loads neither cpp-httplib nor the OpenSSL that it brings, as
// Graphviz's plugins are loaded, or as a library linked in would be.
TEST(LiveModule, IsLoadedByTheLiveViewAlone) {
    const Scratch scratch;
    const std::string transcript = scratch.path("t.txt");
    writeFile(transcript, scratch.transcript("3 0 1 1 2 -1 -1"));
    // Every object that the run and its children load, as the loader tells it.
    const Outcome run =
        scratch.run("(LD_DEBUG=files '" PICTURE_PATH "' -f svg -o '" + scratch.path("g.svg") +
                    "' '" + transcript + "' 2>&1 | grep -Eo 'file=[^ ;]*' | sort -u)");
    EXPECT_NE(run.out.find("libgvc"), std::string::npos) << "the loader told nothing: " << run.out;
    EXPECT_EQ(run.out.find("httplib"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("libssl"), std::string::npos) << run.out;
    // The names looked for are those that the module loads.
    const Outcome module = scratch.run("ldd '" LIVE_MODULE_PATH "'");
    EXPECT_NE(module.out.find("libcpp-httplib"), std::string::npos) << module.out;
    EXPECT_NE(module.out.find("libssl"), std::string::npos) << module.out;
}

// graph-picture copied without its module says so in one line when asked to
// go live, and draws as before.
TEST(LiveModule, WithoutItTheLiveViewSaysSoInOneLine) {
    const Scratch scratch;
    const std::string alone = scratch.path("graph-picture");
    ASSERT_EQ(scratch.run("cp '" PICTURE_PATH "' '" + alone + "'").status, 0);
    const std::string example = scratch.transcript("5 0 1 1 2 2 3 3 4 -1 -1");
    // Bounded, since a live run that starts serves until it is ended.
    const Outcome live = scratch.run("timeout 20 '" + alone + "' --live", example);
    EXPECT_EQ(live.status, 1);
    EXPECT_EQ(live.err.rfind("graph-picture: cannot load the live view's server: ", 0), 0U)
        << live.err;
    EXPECT_EQ(std::count(live.err.begin(), live.err.end(), '\n'), 1) << live.err;
    EXPECT_NE(live.err.find("live.so"), std::string::npos) << live.err;
    const Outcome svg = scratch.run("'" + alone + "' -f svg", example);
    EXPECT_EQ(svg.status, 0) << svg.err;
    EXPECT_EQ(svg.out.rfind("<?xml", 0), 0U);
}
#endif

// graph-picture waits for its drawing child, and the drawing child for the
// routings that it killed, before each ends, so that none is handed over to
// the process that takes in orphans, here the test itself: at 10 vertices
// most routings are killed, one of them crashes on this graph, and at 60
// the rows are passed over.
TEST(Children, NoneIsLeftOnceTheProgramHasEnded) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): prctl's only form
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const Scratch scratch;
    for (const std::string& graph :
         {std::string("10 0 1 1 2 2 3 3 4 4 5 5 6 6 7 7 8 8 9 9 0 0 5 -1 -1"),
          std::string(crashesARouter), ringWithChords(60, 11)})
        for (const char* format : {"svg", "html"}) {
            SCOPED_TRACE(graph.substr(0, 12) + " " + format);
            EXPECT_EQ(
                scratch.picture(std::string("-f ") + format, scratch.transcript(graph)).status, 0);
            errno = 0;
            EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a process was left";
            EXPECT_EQ(errno, ECHILD);
        }
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): prctl's only form
    static_cast<void>(prctl(PR_SET_CHILD_SUBREAPER, 0));
}

}  // namespace
