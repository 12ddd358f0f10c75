#include "transcript.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <system_error>
#include <utility>

namespace picture {

namespace {

// The texts of graph-reversal, each as it stands on its line, without the
// line feeds around it.
constexpr std::string_view bannerTitle = "Directed Graphs - Graph Reversal (Solution) ";
constexpr std::string_view bannerExample = "You can copy/paste example: 5 0 1 1 2 2 3 3 4 -1 -1";
constexpr std::string_view question = " How many nodes do you want in your graph(ex: 5)? ";
constexpr std::string_view noteStart = "NOTE: All vertex IDs must be from zero to ";
constexpr std::string_view noteEnd = " (inclusive)";
constexpr std::string_view refusalStart = "The number of nodes must be from 0 to 100000000, not ";
constexpr std::string_view abortEnd = ". Abort.";
constexpr std::string_view noMemoryStart = "Not enough memory for a graph of ";
constexpr std::string_view noMemoryToReverseStart = "Not enough memory to reverse a graph of ";
constexpr std::string_view nodesEnd = " nodes. Abort.";
constexpr std::string_view invitation =
    "Enter pairs of ids, or any negative pair of values when done entering pairs";
constexpr std::string_view promptStart = "Enter 2 vertex IDs (an edge pair), each between 0 and ";
constexpr std::string_view promptEnd = " (separated by a space, then return): ";
constexpr std::string_view retry = "That's not an integer - please try again: ";
constexpr std::string_view boundsStart = "AddEdge: edge ";
constexpr std::string_view boundsMiddle = "is out of bounds 0, ";
constexpr std::string_view duplicateStart = "addAdj(): duplicate adjacency ";
constexpr std::string_view duplicateMiddle = " already exists for ";
constexpr std::string_view duplicateEnd = ". Ignorning add for ";
constexpr std::string_view header = "Adjacencies: All Vertices and their respective adj lists:";
constexpr std::string_view ready = "Ready to reverse the graph";
constexpr std::string_view arrow = "-> ";
constexpr std::string_view separator = ", ";

// The program refuses any larger count.
constexpr int maxVertexCount = 100000000;

// A line may hold a prompt and some twenty thousand retry texts, or a list of
// every vertex, each id written with its ", " in at most 12 bytes.
constexpr std::size_t minLineLimit = 1 << 20;
constexpr std::size_t lineBytesPerVertex = 12;

// Room for any int in decimal: "-2147483648".
using NumberText = std::array<char, 11>;

std::string_view decimal(int value, NumberText& text) {
    const char* const end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return {text.data(), static_cast<std::size_t>(end - text.data())};
}

std::string decimal(int value) {
    NumberText text{};
    return std::string(decimal(value, text));
}

std::string join(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (const std::string_view piece : pieces) text.append(piece);
    return text;
}

// Whether a sign and digits are written as the program writes a number: no
// leading zero, and no "-0".
bool canonical(std::string_view number) {
    const std::string_view digits = number.substr(number.front() == '-' ? 1 : 0);
    return digits.front() != '0' || number == "0";
}

// One line, taken from the front. A line without its line feed is the last
// of a text cut short, and may stop anywhere: taking what the text stops
// inside succeeds and marks the line `ended`; after that every taking
// succeeds and takes nothing, so its values are not to be used.
class Scanner {
    std::string_view rest;
    bool cut;
    bool stopped = false;

public:
    Scanner(std::string_view line, bool unterminated) : rest(line), cut(unterminated) {}

    bool atEnd() const { return rest.empty(); }

    bool ended() const { return stopped; }

    bool take(std::string_view literal) {
        if (stopped) return true;
        if (rest.substr(0, literal.size()) == literal) {
            rest.remove_prefix(literal.size());
            return true;
        }
        return cut && literal.substr(0, rest.size()) == rest && stop();
    }

    // Takes `value` as the program writes it.
    bool take(int value) {
        NumberText text{};
        return take(decimal(value, text));
    }

    // Takes `literal` as many times as it stands here.
    void skipAll(std::string_view literal) {
        while (!atEnd() && take(literal)) {
        }
    }

    // Takes an int as the program writes one.
    bool takeNumber(int& value) {
        if (stopped) return true;
        const std::size_t sign = rest.substr(0, 1) == "-" ? 1 : 0;
        const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
        const std::size_t length = static_cast<std::size_t>(
            std::find_if_not(rest.begin() + sign, rest.end(), isDigit) - rest.begin());
        // Digits up to a cut may be the start of a longer number.
        if (cut && length == rest.size()) return (length == sign || valid(length, value)) && stop();
        if (length == sign || !valid(length, value)) return false;
        rest.remove_prefix(length);
        return true;
    }

private:
    // Whether the first `length` characters are an int as the program writes one.
    bool valid(std::size_t length, int& value) const {
        const std::string_view number = rest.substr(0, length);
        const char* const last = number.data() + number.size();
        const auto [end, error] = std::from_chars(number.data(), last, value);
        return error == std::errc() && end == last && canonical(number);
    }

    bool stop() {
        rest = {};
        stopped = true;
        return true;
    }
};

std::string pairCount(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " pair" : " pairs");
}

struct Edge {
    int from;
    int to;
};

// The adjacencies of `lists` in the order in which the reversed listing
// shows them: by head, and for one head by tail.
std::vector<Edge> reversalOrder(const Lists& lists) {
    std::vector<Edge> edges;
    for (std::size_t v = 0; v < lists.size(); ++v)
        std::transform(lists[v].begin(), lists[v].end(), std::back_inserter(edges), [v](int to) {
            return Edge{static_cast<int>(v), to};
        });
    std::stable_sort(edges.begin(), edges.end(),
                     [](const Edge& a, const Edge& b) { return a.to < b.to; });
    return edges;
}

// Follows a transcript line by line and keeps only the lists of the graph as
// the listings show them. Each read... function returns true to go on, and
// false once the reading has stopped, with `result` saying how.
class Reader {
    std::istream& in;
    Dialogue& dialogue;
    Reading result;
    std::string line;                 // one buffer for every line
    std::array<char, 65536> chunk{};  // what the stream hands over at a time
    int lineNumber = 0;
    bool overlong = false;      // the line is longer than the program writes
    bool unterminated = false;  // the line has no line feed: the text is cut there
    bool graphKnown = false;    // from the invitation on, a cut leaves a transcript cut short
    bool inReversal = false;    // from the reversed listing's header on
    // One list per vertex whose line has been read: a text can only claim a
    // count of vertices, but shows their lines one by one.
    Lists lists;
    std::string prompt;     // with the graph's upper bound
    std::string boundsEnd;  // the end of the bounds message, with the same bound

public:
    Reader(std::istream& input, Dialogue& target) : in(input), dialogue(target) {}

    Reading read() {
        dialogue = Dialogue{};
        if (readOpening() && readPairs() && readReversal()) {
            dialogue.reversed = true;
            result.ok = true;
        }
        return result;
    }

private:
    int vertexCount() const { return dialogue.vertexCount; }

    // The longest line the program writes for this graph: a list that holds
    // every vertex, or a prompt followed by many retries.
    std::size_t maxLineLength() const {
        return minLineLimit + lineBytesPerVertex * static_cast<std::size_t>(vertexCount());
    }

    // The next line into `line`; false at the end of the text, or at a line
    // longer than any the program writes, which is then `overlong`: a text
    // without line feeds cannot take all memory.
    bool fetch() {
        line.clear();
        for (;;) {
            in.getline(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            const auto count = static_cast<std::size_t>(in.gcount());
            if (in.bad() || (count == 0 && line.empty() && in.eof())) return false;
            if (line.empty() && lineNumber < INT_MAX) ++lineNumber;
            const bool filled = in.fail() && !in.eof();  // the chunk, without a line feed
            unterminated = in.eof();
            // A line feed, when read, is counted but not stored.
            line.append(chunk.data(), count - (filled || unterminated ? 0 : 1));
            if (line.size() > maxLineLength()) {
                overlong = true;
                return false;
            }
            if (!filled) return true;
            in.clear();
        }
    }

    Scanner scan() const { return Scanner(line, unterminated); }

    bool fail(std::string problem) {
        result.ok = false;
        result.line = std::max(lineNumber, 1);
        result.problem = std::move(problem);
        return false;
    }

    // A true transcript, of a dialogue that never had a graph.
    bool failWithoutGraph(std::string problem) {
        fail(std::move(problem));
        result.noGraph = true;
        return false;
    }

    // The text ends on this line, or after it, where `expected` should stand:
    // before the graph is known nothing can be drawn, and after that the
    // dialogue holds the pairs whose listings are complete.
    bool endsHere(std::string_view expected) {
        if (overlong)
            return fail(join({"a line of at most ", std::to_string(maxLineLength()),
                              " bytes, the longest graph-reversal writes for this graph"}));
        if (!graphKnown) return fail(join({expected, "; the transcript ends here"}));
        result.ok = true;
        result.note = join({inReversal ? "the transcript ends inside the reversed listing"
                                       : "the transcript ends before the reversal",
                            ", after ", pairCount(dialogue.pairs.size())});
        return false;
    }

    // Whether the line, taken to its end, has the shape expected; a cut stops
    // the reading where it falls.
    bool checked(const Scanner& s, bool shaped, std::string_view expected) {
        if (s.ended()) return endsHere(expected);
        return (shaped && s.atEnd()) || fail(std::string(expected));
    }

    // The program ends every line with a line feed: a line without one is cut.
    bool lineEnds() { return !unterminated || endsHere("a line feed at the end of the line"); }

    // The next line, which must be `text` alone.
    bool readLine(std::string_view text, std::string_view expected) {
        if (!fetch()) return endsHere(expected);
        Scanner s = scan();
        const bool shaped = s.take(text);
        return checked(s, shaped, expected) && lineEnds();
    }

    // True when the text ends here, as it must after the last line the
    // program writes.
    bool readEnd(std::string_view after) {
        if (!fetch()) return !overlong || endsHere("");
        return fail(join({"the end of the transcript after ", after}));
    }

    bool readOpening() {
        const std::string_view banner = "the banner of graph-reversal";
        return readLine(bannerTitle, banner) && readLine(bannerExample, banner) && readCount() &&
               readInvitation();
    }

    // The question for the count and, on its line, the note of the count or
    // the refusal of it.
    bool readCount() {
        const std::string_view questionExpected =
            R"(the question for the vertex count, " How many nodes do you want in your graph(ex: 5)? ")";
        const std::string_view noteExpected =
            "the note of the vertex count, \"NOTE: All vertex IDs must be from zero to N-1 "
            "(inclusive)\"";
        if (!fetch()) return endsHere(questionExpected);
        Scanner s = scan();
        if (!s.take(question)) return fail(std::string(questionExpected));
        if (!s.atEnd() && s.take(refusalStart)) return readRefusal(s);
        int last = 0;
        const bool shaped = s.take(noteStart) && s.takeNumber(last) && s.take(noteEnd);
        if (!checked(s, shaped, noteExpected) || !lineEnds()) return false;
        if (last < -1 || last >= maxVertexCount)
            return fail("a note of ids from zero to at least -1 and at most 99999999, not to " +
                        decimal(last));
        dialogue.vertexCount = last + 1;
        return true;
    }

    // A refused count ends the program: there is no graph.
    bool readRefusal(Scanner& s) {
        int count = 0;
        const bool shaped = s.takeNumber(count) && s.take(abortEnd);
        if (!checked(s, shaped,
                     R"(the refusal of the count, "The number of nodes must be )"
                     R"(from 0 to 100000000, not N. Abort.")"))
            return false;
        if (count >= 0 && count <= maxVertexCount)
            return fail("a refusal only of a count outside 0 to 100000000, not of " +
                        decimal(count));
        return readEnd("the refusal of the count") &&
               failWithoutGraph("the program refused the count " + decimal(count) +
                                ": the transcript holds no graph");
    }

    // The invitation, which the program writes once it holds the graph, or
    // the message that it has no memory for one.
    bool readInvitation() {
        const std::string_view expected = "the invitation to enter pairs";
        if (!fetch()) return endsHere(expected);
        Scanner s = scan();
        if (s.take(noMemoryStart)) return readNoMemory(s);
        const bool shaped = s.take(invitation);
        if (!checked(s, shaped, expected) || !lineEnds()) return false;
        graphKnown = true;
        const std::string bound = decimal(vertexCount() - 1);
        prompt = join({promptStart, bound, promptEnd});
        boundsEnd = join({boundsMiddle, bound, abortEnd});
        return true;
    }

    bool readNoMemory(Scanner& s) {
        const std::string count = decimal(vertexCount());
        const bool shaped = s.take(vertexCount()) && s.take(nodesEnd);
        if (!checked(s, shaped,
                     join({"the message that there is no memory for a graph of ", count,
                           " nodes, or the invitation to enter pairs"})))
            return false;
        return readEnd("the message that there is no memory for the graph") &&
               failWithoutGraph(join({"the program had no memory for a graph of ", count,
                                      " vertices: the transcript holds no graph"}));
    }

    // Pairs up to the announcement of the reversal.
    bool readPairs() {
        for (;;) {
            if (!readLine("", "the blank line before the prompt for a pair")) return false;
            Pair pair{Pair::Outcome::added, 0, 0};
            bool rejected = false;
            if (!readPromptLine(pair, rejected)) return false;
            if (rejected) {
                if (!readLine("", "the blank line before the listing's header") ||
                    !readLine(header, "the adjacency listing's header"))
                    return false;
            } else {
                if (!fetch()) return endsHere("the adjacency listing's header");
                if (line.empty()) return readAnnouncement();
                Scanner s = scan();
                const bool shaped = s.take(header);
                if (!checked(
                        s, shaped,
                        "the adjacency listing's header, or the announcement of the reversal") ||
                    !lineEnds())
                    return false;
            }
            if (!readListing(pair, rejected)) return false;
            dialogue.pairs.push_back(pair);
        }
    }

    // The prompt, any retry texts, and the rejection message that may stand
    // on the prompt's line.
    bool readPromptLine(Pair& pair, bool& rejected) {
        if (!fetch()) return endsHere("the prompt for a pair");
        Scanner s = scan();
        if (!s.take(prompt)) return fail(join({R"(the prompt for a pair, ")", prompt, "\""}));
        s.skipAll(retry);
        rejected = !s.atEnd();
        if (!rejected) return lineEnds();
        if (s.take(boundsStart)) return readBoundsMessage(s, pair);
        if (s.take(duplicateStart)) return readDuplicateMessage(s, pair);
        return fail("the end of the prompt's line, a retry text or a rejection message");
    }

    bool readBoundsMessage(Scanner& s, Pair& pair) {
        int from = 0;
        int to = 0;
        const bool shaped =
            s.takeNumber(from) && s.take(separator) && s.takeNumber(to) && s.take(boundsEnd);
        if (!checked(s, shaped,
                     join({R"(the bounds message, "AddEdge: edge A, B)", boundsEnd, "\""})))
            return false;
        // The program ends the pairs at a negative id, before any test of it.
        if (from < 0 || to < 0 || (from < vertexCount() && to < vertexCount()))
            return fail(join({"no bounds message, as ", decimal(from), " and ", decimal(to),
                              " are both vertices or end the pairs"}));
        pair = {Pair::Outcome::outOfBounds, from, to};
        return lineEnds();
    }

    bool readDuplicateMessage(Scanner& s, Pair& pair) {
        int to = 0;
        int from = 0;
        int again = 0;
        const bool shaped = s.takeNumber(to) && s.take(duplicateMiddle) && s.takeNumber(from) &&
                            s.take(duplicateEnd) && s.takeNumber(again);
        if (!checked(s, shaped && again == to,
                     R"(the duplicate message, "addAdj(): duplicate adjacency B already exists )"
                     R"(for A. Ignorning add for B")"))
            return false;
        if (!holds(from, to))
            return fail(join({"no duplicate message, as ", decimal(to),
                              " is not in the list of vertex ", decimal(from)}));
        pair = {Pair::Outcome::duplicate, from, to};
        return lineEnds();
    }

    bool holds(int from, int to) const {
        if (from < 0 || static_cast<std::size_t>(from) >= lists.size()) return false;
        const std::vector<int>& list = lists[static_cast<std::size_t>(from)];
        return std::find(list.begin(), list.end(), to) != list.end();
    }

    // The listing after a pair: the lists as they stood, but that a pair
    // without a message appends one entry to one of them. `pair` gets that
    // entry.
    bool readListing(Pair& pair, bool rejected) {
        int grown = -1;  // the vertex whose list gained the entry
        int entry = -1;
        for (int v = 0; v < vertexCount(); ++v) {
            if (!fetch()) return endsHere("the rest of the listing");
            if (static_cast<std::size_t>(v) == lists.size()) lists.emplace_back();
            int added = -1;
            if (!readVertexLine(v, rejected, grown, added)) return false;
            if (added >= 0) {
                grown = v;
                entry = added;
            }
        }
        if (rejected) return true;
        if (grown < 0)
            return fail(
                "a listing in which one line gains an entry, as no message rejected the pair");
        lists[static_cast<std::size_t>(grown)].push_back(entry);
        pair = {Pair::Outcome::added, grown, entry};
        return true;
    }

    // The line of vertex v: its list as it stood, followed by one new entry,
    // `added`, only when no message rejected the pair and no other line has
    // gained it (`grown` below 0).
    bool readVertexLine(int v, bool rejected, int grown, int& added) {
        const std::vector<int>& list = lists[static_cast<std::size_t>(v)];
        Scanner s = scan();
        if (!s.take(v) || !s.take(arrow))
            return fail(
                join({"the list of vertex ", decimal(v), R"(, ")", decimal(v), "-> ...\""}));
        bool kept = true;
        for (const int id : list) kept = kept && s.take(id) && s.take(separator);
        if (s.ended()) return endsHere("the rest of the listing");
        if (kept && s.atEnd()) return lineEnds();
        const std::string asItStood = "the list of vertex " + decimal(v) + " as it stood";
        if (!kept) return fail(asItStood + ", as a pair only ever appends to a list");
        if (rejected) return fail(asItStood + ", as the pair was rejected");
        if (grown >= 0)
            return fail(join({asItStood, ", as the pair's entry went to vertex ", decimal(grown)}));
        return readNewEntry(s, v, added);
    }

    bool readNewEntry(Scanner& s, int v, int& added) {
        int entry = 0;
        const bool shaped = s.takeNumber(entry) && s.take(separator);
        if (!checked(s, shaped,
                     join({"the list of vertex ", decimal(v),
                           " as it stood, and at most one new entry after it"})))
            return false;
        if (entry < 0 || entry >= vertexCount())
            return fail(join({"a new entry from 0 to ", decimal(vertexCount() - 1),
                              " in the list of vertex ", decimal(v)}));
        if (holds(v, entry))
            return fail(join(
                {"a new entry in the list of vertex ", decimal(v), ", not one it already holds"}));
        added = entry;
        return lineEnds();
    }

    // The two blank lines and the announcement, after the prompt's line.
    bool readAnnouncement() {
        const std::string_view expected = R"(the announcement of the reversal, "Ready to reverse )"
                                          R"(the graph")";
        return readLine("", expected) && readLine(ready, expected);
    }

    // The reversed listing, or the message that there is no memory for it.
    bool readReversal() {
        const std::string_view expected = "the reversed listing";
        if (!fetch()) return endsHere(expected);
        if (!line.empty()) return readNoMemoryToReverse();
        if (!readLine(header, "the reversed listing's header")) return false;
        inReversal = true;
        const std::vector<Edge> edges = reversalOrder(lists);
        auto next = edges.begin();
        for (int v = 0; v < vertexCount(); ++v) {
            if (!fetch()) return endsHere(expected);
            Scanner s = scan();
            bool shaped = s.take(v) && s.take(arrow);
            for (; next != edges.end() && next->to == v; ++next)
                shaped = shaped && s.take(next->from) && s.take(separator);
            if (!checked(s, shaped,
                         join({"the reversed list of vertex ", decimal(v),
                               ": the vertices whose lists hold it, in ascending order"})) ||
                !lineEnds())
                return false;
        }
        return readEnd("the reversed listing");
    }

    // The steps are drawn without the reversal, and the note says why.
    bool readNoMemoryToReverse() {
        Scanner s = scan();
        const bool shaped =
            s.take(noMemoryToReverseStart) && s.take(vertexCount()) && s.take(nodesEnd);
        if (!checked(s, shaped,
                     "the reversed listing, or the message that there is no memory for it") ||
            !lineEnds() || !readEnd("the message that there is no memory for the reversal"))
            return false;
        result.ok = true;
        result.note = "the program had no memory to reverse the graph, after " +
                      pairCount(dialogue.pairs.size());
        return false;
    }
};

}  // namespace

Reading readTranscript(std::istream& in, Dialogue& dialogue) { return Reader(in, dialogue).read(); }

int addedCount(const Dialogue& dialogue) {
    return static_cast<int>(
        std::count_if(dialogue.pairs.begin(), dialogue.pairs.end(),
                      [](const Pair& pair) { return pair.outcome == Pair::Outcome::added; }));
}

Lists listsAfter(const Dialogue& dialogue, std::size_t pairCount) {
    Lists lists(static_cast<std::size_t>(dialogue.vertexCount));
    const std::size_t count = std::min(pairCount, dialogue.pairs.size());
    for (std::size_t k = 0; k < count; ++k) {
        const Pair& pair = dialogue.pairs[k];
        if (pair.outcome == Pair::Outcome::added)
            lists[static_cast<std::size_t>(pair.from)].push_back(pair.to);
    }
    return lists;
}

Lists reversed(const Lists& lists) {
    Lists result(lists.size());
    for (std::size_t v = 0; v < lists.size(); ++v)
        for (const int to : lists[v])
            result[static_cast<std::size_t>(to)].push_back(static_cast<int>(v));
    return result;
}

std::string listingText(const Lists& lists) {
    std::string text = join({"\n", header, "\n"});
    NumberText number{};
    for (std::size_t v = 0; v < lists.size(); ++v) {
        text.append(decimal(static_cast<int>(v), number)).append(arrow);
        for (const int id : lists[v]) text.append(decimal(id, number)).append(separator);
        text += '\n';
    }
    return text;
}

std::string messageText(const Pair& pair, int vertexCount) {
    switch (pair.outcome) {
        case Pair::Outcome::outOfBounds:
            return join({boundsStart, decimal(pair.from), separator, decimal(pair.to), boundsMiddle,
                         decimal(vertexCount - 1), abortEnd});
        case Pair::Outcome::duplicate:
            return join({duplicateStart, decimal(pair.to), duplicateMiddle, decimal(pair.from),
                         duplicateEnd, decimal(pair.to)});
        case Pair::Outcome::added:
            break;
    }
    return {};
}

}  // namespace picture
