// The step-through page in a real browser: graph-reversal writes the
// transcripts, graph-picture makes their pages, and headless Chromium opens
// them at a step and hands back the document as its script left it. What it
// shows is compared with the transcript itself: the listing of the step, the
// line it changed, the edges drawn, the caption and the message. Any message
// on the browser's console (a script error, a blocked script or style) fails.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../files.h"

namespace {

int run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the transcript says of one step: its listing without the blank line
// that the program writes before it, and for a pair step the pair and
// whether it was added.
struct Step {
    std::string listing;
    std::vector<std::string> lines;  // the vertices' lines of the listing
    std::string message;             // of a rejected pair, as the program wrote it
    int retries = 0;                 // the retry texts before it
    int from = -1;
    int to = -1;
};

const std::string header = "Adjacencies: All Vertices and their respective adj lists:";
const std::string retryText = "That's not an integer - please try again: ";

// The program's lines for a step: its retry texts, then `last` if any.
std::string programLines(int retries, const std::string& last) {
    std::string lines;
    for (int r = 0; r < retries; ++r) lines += (r > 0 ? "\n" : "") + retryText;
    if (!last.empty()) lines += (lines.empty() ? "" : "\n") + last;
    return lines;
}

// The plain words on `retries` retry texts, after which the program `then`;
// "" for none.
std::string retryNote(int retries, const std::string& then) {
    if (retries == 0) return "";
    const std::string times = retries == 1 ? "" : " (" + std::to_string(retries) + " times)";
    return "Not a whole number" + times + ": the program dropped the rest of the line, then " +
           then + ".";
}

// The steps of a transcript: the empty graph, every pair, then the reversal.
std::vector<Step> stepsOf(const std::string& transcript) {
    std::istringstream in(transcript);
    std::vector<std::string> text;
    for (std::string line; std::getline(in, line);) text.push_back(line);
    int n = 0;
    const std::regex note("NOTE: All vertex IDs must be from zero to (-?\\d+)");
    std::smatch match;
    for (const std::string& line : text)
        if (std::regex_search(line, match, note)) n = std::stoi(match[1].str()) + 1;

    std::vector<Step> steps(1);
    steps[0].listing = header + "\n";
    for (int v = 0; v < n; ++v) {
        steps[0].lines.push_back(std::to_string(v) + "-> ");
        steps[0].listing += steps[0].lines.back() + "\n";
    }
    std::string message;
    int retries = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        for (std::size_t found = text[at].find(retryText); found != std::string::npos;
             found = text[at].find(retryText, found + 1))
            ++retries;
        // A message may stand on the prompt's line.
        for (const char* start : {"AddEdge: ", "addAdj(): "}) {
            const std::size_t found = text[at].find(start);
            if (found != std::string::npos) message = text[at].substr(found);
        }
        if (text[at] != header) continue;
        Step step;
        step.listing = header + "\n";
        for (int v = 1; v <= n; ++v) {
            step.lines.push_back(text[at + v]);
            step.listing += text[at + v] + "\n";
        }
        step.message = message;
        step.retries = retries;
        message.clear();
        retries = 0;
        steps.push_back(step);
    }
    // Which pair each step took, for its caption.
    const std::regex bounds("^AddEdge: edge (\\d+), (\\d+)is");
    const std::regex duplicate(
        "^addAdj\\(\\): duplicate adjacency (\\d+) already exists for (\\d+)");
    for (std::size_t k = 1; k + 1 < steps.size(); ++k) {
        Step& step = steps[k];
        if (std::regex_search(step.message, match, bounds)) {
            step.from = std::stoi(match[1].str());
            step.to = std::stoi(match[2].str());
        } else if (std::regex_search(step.message, match, duplicate)) {
            step.to = std::stoi(match[1].str());
            step.from = std::stoi(match[2].str());
        }
        if (!step.message.empty()) continue;
        for (int v = 0; v < n; ++v) {
            const std::string& line = step.lines[v];
            if (line == steps[k - 1].lines[v]) continue;
            step.from = v;
            step.to = std::stoi(line.substr(line.rfind(' ', line.size() - 3) + 1));
        }
    }
    return steps;
}

// Markup as the browser serialises it, back to text.
std::string unescape(std::string text) {
    text = std::regex_replace(text, std::regex("<[^>]*>"), "");
    text = std::regex_replace(text, std::regex("&gt;"), ">");
    text = std::regex_replace(text, std::regex("&lt;"), "<");
    return std::regex_replace(text, std::regex("&amp;"), "&");
}

// The start tag of the element with `id`, and everything up to `closing`.
std::string element(const std::string& dom, const std::string& id, const std::string& closing) {
    const std::size_t start = dom.rfind('<', dom.find(" id=\"" + id + "\""));
    if (start == std::string::npos) return "";
    return dom.substr(start, dom.find(closing, start) - start);
}

std::string startTag(const std::string& markup) { return markup.substr(0, markup.find('>') + 1); }

bool hasClass(const std::string& tag, const std::string& name) {
    return std::regex_search(tag, std::regex("class=\"([^\"]* )?" + name + "( [^\"]*)?\""));
}

// The vertex of `pane` whose centre is nearest the point (x, y).
std::string nearestVertex(const std::string& pane, double x, double y) {
    const std::regex vertex(
        R"re(<g id="[ab]-v(\d+)" class="node">[\s\S]*?<ellipse[^>]* cx="([-\d.]+)" cy="([-\d.]+)")re");
    std::string nearest;
    double least = INFINITY;
    for (auto it = std::sregex_iterator(pane.begin(), pane.end(), vertex);
         it != std::sregex_iterator(); ++it) {
        const double d = std::hypot(std::stod((*it)[2]) - x, std::stod((*it)[3]) - y);
        if (d < least) std::tie(least, nearest) = std::make_tuple(d, (*it)[1].str());
    }
    return nearest;
}

// The edge drawn by the path `edge` as "from->to": the vertices nearest
// where its route starts and where it ends, the other way round for an edge
// that the reversal turned, whose arrowhead the page puts at its start.
std::string edgeBetween(const std::string& pane, const std::string& edge, bool turned) {
    std::smatch route;
    const std::regex ends(R"re( d="M([-\d.]+),([-\d.]+)[^"]*?([-\d.]+),([-\d.]+)")re");
    if (!std::regex_search(edge, route, ends)) return "";
    const std::string start = nearestVertex(pane, std::stod(route[1]), std::stod(route[2]));
    const std::string end = nearestVertex(pane, std::stod(route[3]), std::stod(route[4]));
    return turned ? end + "->" + start : start + "->" + end;
}

// The page as the browser shows it at one step.
struct Shown {
    std::string caption;
    std::string message;
    std::string note;
    std::string listing;               // the graph's
    std::string reversedListing;       // the reversal's, built so far
    std::vector<std::string> changed;  // the lines marked as changed
    bool reversal = false;             // the drawing of the reversal, not the one before
    std::string title;
    std::set<int> edges;          // the pairs whose edges are drawn, turned in the reversal
    std::set<int> toTurn;         // the pairs whose edges the reversal's drawing has still to turn
    std::set<int> existingEdges;  // the pairs whose edges a duplicate marks
    std::set<int> newEdges;       // the pairs whose edges stand out
    std::string newEdge;          // the edge that stands out, as "from->to"
};

Shown shownBy(const std::string& dom) {
    Shown shown;
    shown.caption = unescape(element(dom, "caption", "</h1>"));
    shown.message = unescape(element(dom, "message", "</p>"));
    const std::string listing = element(dom, "graph-listing", "</pre>");
    shown.listing = unescape(listing);
    shown.reversedListing = unescape(element(dom, "reversed-lines", "</pre>"));
    const std::size_t title = dom.find("<title>") + 7;
    shown.title = unescape(dom.substr(title, dom.find("</title>") - title));
    shown.note = unescape(element(dom, "note", "</p>"));
    const std::regex line("<span class=\"(line[^\"]*)\">([^\n]*)\n</span>");
    for (auto it = std::sregex_iterator(listing.begin(), listing.end(), line);
         it != std::sregex_iterator(); ++it)
        if (hasClass("class=\"" + (*it)[1].str() + "\"", "changed"))
            shown.changed.push_back(unescape((*it)[2].str()));

    const std::string before = element(dom, "before-pane", "id=\"after-pane\"");
    const std::string after = element(dom, "after-pane", "</main>");
    shown.reversal = hasClass(startTag(before), "off") && !hasClass(startTag(after), "off");
    const std::string& pane = shown.reversal ? after : before;
    // An edge is drawn unless it, or the block of edges it stands in, is
    // off. The reversal's drawing has two: the edges turned ("a-e<k>") and
    // those still to turn ("t-e<k>").
    const std::regex tag("<(?:g|path)(?: id=\"(([abt])-e(\\d+))\")? class=\"([^\"]*)\"");
    bool blockOff = false;
    for (auto it = std::sregex_iterator(pane.begin(), pane.end(), tag);
         it != std::sregex_iterator(); ++it) {
        const std::string classes = "class=\"" + (*it)[4].str() + "\"";
        if (hasClass(classes, "block")) blockOff = hasClass(classes, "off");
        if (!hasClass(classes, "edge") || !(*it)[1].matched) continue;
        const int k = std::stoi((*it)[3].str());
        const bool stillToTurn = (*it)[2] == "t";
        if (!blockOff && !hasClass(classes, "off"))
            (stillToTurn ? shown.toTurn : shown.edges).insert(k);
        if (hasClass(classes, "existing")) shown.existingEdges.insert(k);
        if (hasClass(classes, "new")) {
            shown.newEdges.insert(k);
            shown.newEdge = edgeBetween(pane, element(pane, (*it)[1].str(), ">"), shown.reversal);
        }
    }
    return shown;
}

// Starts headless Chromium, on a profile of its own, with `arguments`;
// returns what it wrote to standard output and sets `console` to every
// message of the page's console.
std::string chromium(const std::string& dir, const std::string& arguments, std::string& console) {
    static int starts = 0;
    const std::string profile = dir + "/profile" + std::to_string(++starts);
    const std::string out = profile + ".out";
    const std::string err = profile + ".err";
    const std::string command =
        std::string("timeout 60 '" CHROMIUM_PATH "' --headless --disable-gpu --no-first-run ") +
        (geteuid() == 0 ? "--no-sandbox " : "") +
        "--disable-background-networking --disable-component-update --disable-sync "
        "--enable-logging=stderr --v=0 --user-data-dir=" +
        profile + " " + arguments + " > " + out + " 2> " + err;
    EXPECT_EQ(run(command), 0) << command;
    console.clear();
    std::istringstream log(readFile(err));
    for (std::string line; std::getline(log, line);)
        if (line.find(":CONSOLE") != std::string::npos) console += line + "\n";
    return readFile(out);
}

// A transcript of graph-reversal given `input`, its page, and its steps.
struct Dialogue {
    std::string transcript;
    std::string page;
    std::vector<Step> steps;
};

// The pages of two dialogues, made once for every test and removed at the end.
struct Pages {
    std::string dir = "/tmp/page-test-XXXXXX";
    Dialogue small;
    Dialogue blocks;
    std::string cutPage;  // of the small dialogue, its transcript cut before the reversal

    Pages() {
        if (mkdtemp(dir.data()) == nullptr) return;
        // Added pairs, a self-loop, a rejection of each kind, a retry (which
        // drops the rest of its line).
        small = make("small", "5 0 1 1 2 2 3 7 2 3 4 0 1\nx\n4 4 1 0 -1 -1\n");
        // Enough pairs for several blocks of edges, many of them duplicates.
        std::string input = "12";
        unsigned x = 1;
        for (int k = 0; k < 2 * 200; ++k) {
            x = x * 1103515245U + 12345U;
            input += " " + std::to_string((x >> 16) % 12);
        }
        blocks = make("blocks", input + " -1 -1\n");

        const std::string whole = readFile(small.transcript);
        const std::string cut = dir + "/cut.txt";
        cutPage = dir + "/cut.html";
        std::ofstream(cut) << whole.substr(0, whole.find("\n\n\nReady to reverse the graph"));
        EXPECT_EQ(run("'" PICTURE_PATH "' -f html -o " + cutPage + " " + cut + " 2>/dev/null"), 0);
    }
    ~Pages() { run("rm -rf " + dir); }
    Pages(const Pages&) = delete;
    Pages& operator=(const Pages&) = delete;

    Dialogue make(const std::string& name, const std::string& input) const {
        Dialogue d;
        const std::string in = dir + "/" + name + ".in";
        d.transcript = dir + "/" + name + ".txt";
        d.page = dir + "/" + name + ".html";
        std::ofstream(in) << input;
        EXPECT_EQ(run("'" PROGRAM_PATH "' < " + in + " > " + d.transcript), 0);
        EXPECT_EQ(run("'" PICTURE_PATH "' -f html -o " + d.page + " " + d.transcript), 0);
        d.steps = stepsOf(readFile(d.transcript));
        return d;
    }
};

const Pages& pages() {
    static const Pages made;
    return made;
}

struct StepCase {
    const char* name;
    bool blocks;       // the dialogue of many pairs, else the small one
    const char* hash;  // the address's fragment
    int step;          // the step that it opens; -1: the last
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

// The edges of a listing's lines as the reversal takes them: sources
// ascending, each list in its own order.
std::vector<std::pair<int, int>> walkOf(const std::vector<std::string>& lines) {
    std::vector<std::pair<int, int>> walk;
    for (std::size_t u = 0; u < lines.size(); ++u) {
        std::istringstream entries(lines[u].substr(lines[u].find("-> ") + 3));
        for (std::string entry; std::getline(entries, entry, ',');)
            if (entry.find_first_not_of(' ') != std::string::npos)
                walk.emplace_back(static_cast<int>(u), std::stoi(entry));
    }
    return walk;
}

// A rejected pair is explained under the program's message: which id is not
// a vertex, or which pair added the edge already there, whose edge is marked.
void expectRejectionExplained(const Shown& shown, const Dialogue& d, int k) {
    const Step& step = d.steps[k];
    const int n = static_cast<int>(step.lines.size());
    std::set<int> existing;
    std::string note;
    if (step.message.rfind("AddEdge", 0) == 0) {
        std::vector<int> bad;
        if (step.from >= n) bad.push_back(step.from);
        if (step.to >= n && step.to != step.from) bad.push_back(step.to);
        note = bad.size() == 1 ? std::to_string(bad[0]) + " is not a vertex"
                               : std::to_string(bad[0]) + " and " + std::to_string(bad[1]) +
                                     " are not vertices";
        note += ": the vertices are 0 to " + std::to_string(n - 1) +
                ". The program goes on despite its \"Abort.\": it drops the pair.";
    } else if (!step.message.empty()) {
        int first = 1;
        while (d.steps[first].from != step.from || d.steps[first].to != step.to) ++first;
        existing.insert(first - 1);
        note = "The edge " + std::to_string(step.from) + " -> " + std::to_string(step.to) +
               " is already there: pair " + std::to_string(first) + " added it. It is marked.";
    }
    const std::string retried =
        retryNote(step.retries, "read " + std::to_string(step.from) + " and " +
                                    std::to_string(step.to) + " as this pair");
    EXPECT_EQ(shown.note, retried.empty() || note.empty() ? retried + note : retried + " " + note);
    EXPECT_EQ(shown.existingEdges, existing);
}

// The pair steps: what the transcript says of each, against the page.
void expectPairStep(const Shown& shown, const Dialogue& d, int k) {
    const int pairCount = static_cast<int>(d.steps.size()) - 2;
    const Step& step = d.steps[k];
    EXPECT_EQ(shown.listing, step.listing);
    EXPECT_FALSE(shown.reversal);
    EXPECT_TRUE(shown.toTurn.empty());
    // The lines that differ from the step before are the ones marked; a
    // duplicate marks the line that holds the edge already there.
    std::vector<std::string> changed;
    if (k > 0)
        for (std::size_t v = 0; v < step.lines.size(); ++v)
            if (step.lines[v] != d.steps[k - 1].lines[v]) changed.push_back(step.lines[v]);
    if (step.message.rfind("addAdj", 0) == 0) changed.push_back(step.lines[step.from]);
    EXPECT_EQ(shown.changed, changed);

    std::set<int> edges;
    for (int p = 0; p < k; ++p)
        if (d.steps[p + 1].message.empty()) edges.insert(p);
    EXPECT_EQ(shown.edges, edges);
    if (k == 0) {
        EXPECT_EQ(shown.caption,
                  "Start: " + std::to_string(step.lines.size()) + " vertices, no edges");
        EXPECT_TRUE(shown.newEdges.empty());
        return;
    }
    const std::string pair = "Pair " + std::to_string(k) + " of " + std::to_string(pairCount) +
                             ": " + std::to_string(step.from);
    const bool added = step.message.empty();
    EXPECT_EQ(shown.caption, pair + (added ? " -> " : " ") + std::to_string(step.to) +
                                 (added ? " added" : " rejected"));
    EXPECT_EQ(shown.newEdges, added ? std::set<int>{k - 1} : std::set<int>{});
    if (added) {
        EXPECT_EQ(shown.newEdge, std::to_string(step.from) + "->" + std::to_string(step.to));
    }
    EXPECT_EQ(shown.message, programLines(step.retries, step.message));
    expectRejectionExplained(shown, d, k);
}

// The steps of the reversal: its start, with the reversed graph empty, and
// its end, with the transcript's reversed listing.
void expectReversalStep(const Shown& shown, const Dialogue& d, bool last) {
    const int pairCount = static_cast<int>(d.steps.size()) - 2;
    const Step& graph = d.steps[pairCount];
    const auto walk = walkOf(graph.lines);
    EXPECT_EQ(shown.listing, graph.listing);
    std::set<int> edges;
    for (int p = 0; p < pairCount; ++p)
        if (d.steps[p + 1].message.empty()) edges.insert(p);
    EXPECT_TRUE(shown.reversal);
    const int retriesAtEnd = d.steps.back().retries;
    EXPECT_EQ(shown.message, last ? "" : programLines(retriesAtEnd, "Ready to reverse the graph"));
    if (!last) {
        std::string empty = header + "\n";
        for (std::size_t v = 0; v < graph.lines.size(); ++v) empty += std::to_string(v) + "-> \n";
        EXPECT_EQ(shown.reversedListing, empty);
        EXPECT_EQ(shown.toTurn, edges);
        EXPECT_TRUE(shown.edges.empty());
        EXPECT_EQ(shown.caption, "Reversal: the reversed graph starts empty");
        const std::string retried =
            retryNote(retriesAtEnd, "read the negative pair that ends the pairs");
        EXPECT_EQ(shown.note, (retried.empty() ? "" : retried + " ") + "Its " +
                                  std::to_string(walk.size()) +
                                  " edges are turned one by one, from the lowest source up.");
        EXPECT_TRUE(shown.changed.empty());
        EXPECT_TRUE(shown.newEdges.empty());
        return;
    }
    EXPECT_EQ(shown.reversedListing, d.steps.back().listing);
    EXPECT_EQ(shown.edges, edges);
    EXPECT_TRUE(shown.toTurn.empty());
    const auto [u, v] = walk.back();
    const std::string e = std::to_string(walk.size());
    EXPECT_EQ(shown.caption, "Reversal, edge " + e + " of " + e + ": " + std::to_string(u) +
                                 " -> " + std::to_string(v) + " becomes " + std::to_string(v) +
                                 " -> " + std::to_string(u));
    EXPECT_EQ(shown.note, std::to_string(u) + " goes at the end of the list of " +
                              std::to_string(v) +
                              " in the reversed graph. The reversal is complete: every list is "
                              "in ascending order.");
    EXPECT_EQ(shown.changed, std::vector<std::string>{graph.lines[u]});
    EXPECT_EQ(shown.newEdge, std::to_string(v) + "->" + std::to_string(u));
}

class PageStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(PageStep, ShowsTheStepOfTheTranscript) {
    const StepCase& c = GetParam();
    const Dialogue& d = c.blocks ? pages().blocks : pages().small;
    const int pairCount = static_cast<int>(d.steps.size()) - 2;
    ASSERT_LT(c.step, static_cast<int>(d.steps.size())) << "too few steps in " << d.transcript;
    std::string console;
    const Shown shown =
        shownBy(chromium(pages().dir, "--dump-dom 'file://" + d.page + c.hash + "'", console));
    EXPECT_EQ(console, "") << "the page's console";
    if (c.step <= pairCount && c.step >= 0)
        expectPairStep(shown, d, c.step);
    else
        expectReversalStep(shown, d, c.step == -1);
}

// The small dialogue has 8 pairs and 6 edges: the reversal starts at step
// 9 and ends at step 15.
INSTANTIATE_TEST_SUITE_P(
    Steps, PageStep,
    ::testing::Values(
        StepCase{"EmptyGraph", false, "#step=0", 0}, StepCase{"AddedPair", false, "#step=3", 3},
        StepCase{"OutOfBoundsPair", false, "#step=4", 4},
        StepCase{"DuplicatePair", false, "#step=6", 6}, StepCase{"SelfLoop", false, "#step=7", 7},
        StepCase{"LastPair", false, "#step=8", 8}, StepCase{"ReversalStarts", false, "#step=9", 9},
        StepCase{"ReversalEnds", false, "#step=15", -1},
        StepCase{"StepPastTheEndIsTheLast", false, "#step=99", -1},
        StepCase{"StepOfManyDigitsIsTheLast", false, "#step=123456789012345678901", -1},
        StepCase{"MalformedStepIsTheFirst", false, "#step=-2", 0},
        StepCase{"NoStepIsTheFirst", false, "", 0},
        StepCase{"WithinALaterBlock", true, "#step=131", 131},
        StepCase{"ManyPairsReversalStarts", true, "#step=201", 201},
        StepCase{"ManyPairsReversalEnds", true, "#step=99999", -1}));

// A transcript cut short ends at its last pair, and says so.
TEST(Page, CutShortTranscriptEndsAtItsLastPair) {
    std::string console;
    const Shown shown = shownBy(
        chromium(pages().dir, "--dump-dom 'file://" + pages().cutPage + "#step=99'", console));
    EXPECT_EQ(console, "");
    EXPECT_EQ(shown.caption, "Pair 8 of 8: 1 -> 0 added");
    EXPECT_EQ(shown.note, "The transcript ends before the reversal.");
    EXPECT_FALSE(shown.reversal);
    EXPECT_EQ(shown.listing, pages().small.steps[8].listing);
}

// The transcript reaches the page as numbers alone, and the page holds no
// script but its own, allowed by the policy and nothing else: the dialogue
// is data.
TEST(Page, HoldsOnlyItsOwnScriptAndNumbers) {
    const std::string page = readFile(pages().small.page);
    const std::regex data(
        "<script type=\"application/json\" id=\"dialogue\">"
        "\\{\"name\":\"[^\"<>&]*small.txt\",\"header\":\"Adjacencies: All Vertices and their "
        "respective adj "
        "lists:\",\"retry\":\"That's not an integer - please try again: \","
        "\"ready\":\"Ready to reverse the graph\",\"retries\":\\[(\\[\\d+,\\d+\\],?)*\\],"
        "\"vertexCount\":5,\"pairsPerBlock\":\\d+,\"pairs\":\\[(\\[0,\\d+,\\d+\\],?|"
        "\\[[12],\\d+,\\d+,\"(AddEdge|addAdj)[ -~]*\"\\],?){8}\\],\"reversed\":true\\}"
        "</script>");
    EXPECT_TRUE(std::regex_search(page, data));
    // The page's own script, and a block of data that no browser runs.
    const std::regex script("<script[^>]*>");
    std::vector<std::string> scripts;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), script);
         it != std::sregex_iterator(); ++it)
        scripts.push_back(it->str());
    EXPECT_EQ(scripts, (std::vector<std::string>{
                           "<script type=\"application/json\" id=\"dialogue\">", "<script>"}));
    EXPECT_TRUE(std::regex_search(
        page, std::regex("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
                         "'none'; style-src 'sha256-[A-Za-z0-9+/]{43}='; script-src "
                         "'sha256-[A-Za-z0-9+/]{43}='; base-uri 'none'; form-action 'none'\">")));
    EXPECT_FALSE(std::regex_search(page, std::regex("\\son[a-z]+=|javascript:|<iframe|<object|"
                                                    "<embed|href=\"http|src=")));
}

// The transcript's name is the title's, as text: a name can hold what
// looks like markup, and none of it reaches the page as markup.
TEST(Page, NameOfTheTranscriptIsTextInTheTitle) {
    const std::string name = pages().dir + "/<b>a&amp; \"b\" <i>\\u0041.txt";
    const std::string page = pages().dir + "/named.html";
    std::filesystem::copy_file(pages().small.transcript, name);
    ASSERT_EQ(run("'" PICTURE_PATH "' -f html -o " + page + " '" + name + "'"), 0);
    EXPECT_EQ(readFile(page).find("<b>"), std::string::npos);
    std::string console;
    const Shown shown =
        shownBy(chromium(pages().dir, "--dump-dom 'file://" + page + "#step=3'", console));
    EXPECT_EQ(console, "");
    EXPECT_EQ(shown.title, name + ", step 3 of 15: graph reversal");
    ASSERT_EQ(run("'" PICTURE_PATH "' -f html -o " + page + " < " + pages().small.transcript), 0);
    EXPECT_EQ(shownBy(chromium(pages().dir, "--dump-dom 'file://" + page + "'", console)).title,
              "standard input, step 0 of 15: graph reversal");
}

// Text that only looks like a transcript, with markup where a number or a
// message stands, gives no page at all.
TEST(Page, CraftedTranscriptGivesNoPage) {
    const std::string transcript = readFile(pages().small.transcript);
    const std::vector<std::pair<std::string, std::string>> crafts = {
        {"2is out of bounds", "2<script>alert(1)</script>is out of bounds"},
        {"0-> 1, \n", "0-> 1, </script><script>alert(1)</script>\n"},
        {"NOTE: All vertex IDs must be from zero to 4",
         "NOTE: All vertex IDs must be from zero to 4<b>"},
    };
    const std::string in = pages().dir + "/crafted.txt";
    const std::string out = pages().dir + "/crafted.html";
    const std::string command = "'" PICTURE_PATH "' -f html -o " + out + " " + in + " 2>/dev/null";
    for (const auto& [from, to] : crafts) {
        std::string crafted = transcript;
        crafted.replace(crafted.find(from), from.size(), to);
        std::ofstream(in, std::ios::binary) << crafted;
        EXPECT_EQ(run(command), 1) << to;
        EXPECT_FALSE(std::filesystem::exists(out)) << "a page was written for: " << to;
    }
}

// For a person to look at: the reversal of the small dialogue.
TEST(Page, ScreenshotOfTheReversal) {
    // Into the test's build directory, where ctest runs it.
    const std::string png = (std::filesystem::current_path() / "page_reversal.png").string();
    std::filesystem::remove(png);
    std::string console;
    chromium(pages().dir,
             "--screenshot=" + png + " --window-size=1280,800 'file://" + pages().small.page +
                 "#step=9'",
             console);
    EXPECT_EQ(console, "");
    ASSERT_TRUE(std::filesystem::exists(png)) << png;
    EXPECT_GT(std::filesystem::file_size(png), 0U);
    std::cout << "screenshot of the reversal: " << png << "\n";
}

}  // namespace
