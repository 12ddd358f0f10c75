#include "transcript.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "line_input.h"
#include "listing.h"
#include "numbers.h"
#include "typed_input.h"

namespace picture {

namespace {

using namespace texts;

// A line may hold typed input, or a list of every vertex, each id written
// with its ", " in at most 12 bytes.
constexpr std::size_t minLineLimit = 1 << 20;
constexpr std::size_t lineBytesPerVertex = 12;

// The longest entry of a list, with its separator and line feed.
constexpr std::size_t maxEntryBytes = 14;

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Whether `line` begins as `text` does: a line that does is taken for the
// program's, never for typed input.
bool beginsLike(std::string_view line, std::string_view text) {
    const std::size_t distinctive = 10;
    return startsWith(line, text.substr(0, distinctive));
}

std::string pairCount(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " pair" : " pairs");
}

enum class Flow { goOn, stop };

// What a pair's prompt led to.
struct Step {
    Pair pair{Pair::Outcome::added, 0, 0};
    bool rejected = false;  // a message, then the listing as it stood
    bool reversal = false;  // the announcement of the reversal, instead of a listing
    int retries = 0;        // the retry texts before the answer
};

// The grammar of a transcript, followed line by line as the dialogue goes:
// the banner, the count and its note, the invitation, the pairs, each with
// its prompt, its answer and its listing, and the reversal. It keeps only
// the graph as the listings show it, with the text of the last listing.
// Each read... function says whether to go on; once one says stop, `result`
// says how.
class Reader {
    Lines lines;
    Dialogue& dialogue;
    const Limits limits;
    StepObserver* const observer;
    Reading result;
    bool graphKnown = false;  // from the invitation on, a cut leaves a transcript cut short
    bool inReversal = false;  // from the reversed listing's header on
    TypedInput typing;
    ListedGraph graph;
    std::string prompt;     // with the graph's upper bound
    std::string boundsEnd;  // the end of the bounds message, with the same bound

public:
    Reader(std::istream& in, Dialogue& target, const Limits& caps, StepObserver* told)
        : lines(in, minLineLimit, told != nullptr),
          dialogue(target),
          limits(caps),
          observer(told) {}

    Reading read() {
        dialogue = Dialogue{};
        lines.skip(byteOrderMark);
        if (readBanner() == Flow::goOn && readCount() == Flow::goOn &&
            readInvitation() == Flow::goOn && readPairs() == Flow::goOn)
            readReversal();
        return result;
    }

private:
    int vertexCount() const { return dialogue.vertexCount; }

    Flow stop(Reading::State state, std::string detail) {
        result.state = state;
        result.line = std::max(lines.lineNumber(), 1);
        result.detail = std::move(detail);
        return Flow::stop;
    }

    Flow fail(std::string expected) {
        return stop(Reading::State::notATranscript, std::move(expected));
    }

    // A step of the dialogue is complete.
    Flow stepRead() {
        if (observer != nullptr) observer->stepRead(dialogue);
        return Flow::goOn;
    }

    Flow failAt(int at, std::string expected) {
        fail(std::move(expected));
        result.line = at;
        return Flow::stop;
    }

    // The text ends on this line, or after it, where `expected` should stand:
    // before the graph is known nothing can be drawn, and after that the
    // dialogue holds the pairs whose listings are complete.
    Flow endsHere(std::string_view expected) {
        if (lines.overlong())
            return fail(join({"a line of at most ", std::to_string(lines.lineLimit()),
                              " bytes, the longest that graph-reversal writes for this graph or a "
                              "person types"}));
        if (!graphKnown) return fail(join({expected, "; the transcript ends here"}));
        return stop(Reading::State::cutShort,
                    join({inReversal ? "the transcript ends inside the reversed listing"
                                     : "the transcript ends before the reversal",
                          ", after ", pairCount(dialogue.pairs.size())}));
    }

    // Whether the line, taken to its end, has the shape expected; a cut stops
    // the reading where it falls.
    Flow checkShape(const Scanner& s, bool shaped, std::string_view expected) {
        if (s.atCut()) return endsHere(expected);
        return shaped && s.atLineEnd() ? Flow::goOn : fail(std::string(expected));
    }

    // The program ends every line with a line feed: a line without one is cut.
    Flow lineEnds() {
        return lines.isCut() ? endsHere("a line feed at the end of the line") : Flow::goOn;
    }

    Flow checkLine(const Scanner& s, bool shaped, std::string_view expected) {
        return checkShape(s, shaped, expected) == Flow::goOn ? lineEnds() : Flow::stop;
    }

    // The next line, which must be `text` alone.
    Flow readLine(std::string_view text, std::string_view expected) {
        if (!lines.fetch()) return endsHere(expected);
        Scanner s = lines.scan();
        const bool shaped = s.take(text);
        return checkLine(s, shaped, expected);
    }

    // The end of the text, where it must end after the last line the program
    // writes: one line more, the shell's prompt in a copy of a terminal, may
    // stand there.
    Flow readEnd(std::string_view after, Reading::State state, std::string detail) {
        const int last = lines.lineNumber();
        const bool more = lines.fetch() && lines.fetch();
        if (more || lines.overlong())
            return fail(join({"the end of the transcript after ", after}));
        lines.renumber(last);
        return stop(state, std::move(detail));
    }

    // The banner's two lines, after at most shellLines lines of the shell.
    Flow readBanner() {
        const std::string expected = join({"the banner of graph-reversal, within the first ",
                                           std::to_string(shellLines + 1), " lines"});
        for (int shell = 0; shell <= shellLines; ++shell) {
            if (!lines.fetch()) break;
            Scanner s = lines.scan();
            const bool shaped = s.take(bannerTitle);
            if (s.atCut()) return endsHere(expected);
            if (shaped && s.atLineEnd())
                return readLine(bannerExample, "the banner of graph-reversal");
        }
        if (lines.overlong()) return endsHere(expected);
        lines.renumber(1);
        return fail(expected);
    }

    // The question for the count, the count as typed, and the note of the
    // count or the refusal of it, on the question's line or after it.
    Flow readCount() {
        const std::string questionExpected =
            join({R"(the question for the vertex count, ")", question, "\""});
        if (!lines.fetch()) return endsHere(questionExpected);
        Scanner s = lines.scan();
        if (!s.take(question)) return fail(questionExpected);
        if (s.atCut()) return endsHere(questionExpected);
        typing.askCount();
        for (; !answersCount(s); s = lines.scan()) {
            recordTyped(s.remaining());
            if (lines.isCut() || !lines.fetch()) return endsHere("the note of the vertex count");
        }
        typing.answered();
        if (s.take(refusalStart)) return readRefusal(s);
        return readNote(s);
    }

    // Whether the program's answer to the count stands at the scanner: else
    // what stands there was typed.
    static bool answersCount(const Scanner& s) {
        return startsWith(s.remaining(), noteStart) || startsWith(s.remaining(), refusalStart);
    }

    // Records a line of typed input, on the current line.
    void recordTyped(std::string_view typed) { typing.type(typed, lines.lineNumber()); }

    // The count that the program read from what was typed must be the one
    // that it answers.
    Flow checkTypedCount(int count) {
        const std::vector<TypedId>& typed = typing.read();
        if (typed.empty() || typed.front().value == count) return Flow::goOn;
        const TypedId& typedCount = typed.front();
        return failAt(
            typedCount.line,
            join({"what the program writes for the count typed on this line, ",
                  typedCount.readsFailed ? "which it reads as " : "", decimal(typedCount.value)}));
    }

    Flow readNote(Scanner& s) {
        const std::string noteExpected =
            join({R"(the note of the vertex count, ")", noteStart, "N-1", noteEnd, "\""});
        int last = 0;
        const bool shaped = s.take(noteStart) && s.takeNumber(last) && s.take(noteEnd);
        if (checkLine(s, shaped, noteExpected) == Flow::stop) return Flow::stop;
        if (last < -1 || last >= maxVertexCount)
            return fail(join({"a note of ids from zero to at least -1 and at most ",
                              decimal(maxVertexCount - 1), ", not to ", decimal(last)}));
        if (checkTypedCount(last + 1) == Flow::stop) return Flow::stop;
        dialogue.vertexCount = last + 1;
        lines.limitTo(minLineLimit + lineBytesPerVertex * static_cast<std::size_t>(vertexCount()));
        if (vertexCount() > limits.maxVertices)
            return stop(Reading::State::tooLarge,
                        join({"this graph has ", decimal(vertexCount()), " vertices"}));
        return stepRead();
    }

    // A refused count ends the program: there is no graph.
    Flow readRefusal(Scanner& s) {
        const std::string maximum = decimal(maxVertexCount);
        int count = 0;
        const bool shaped =
            s.take(maximum) && s.take(refusalMiddle) && s.takeNumber(count) && s.take(abortEnd);
        if (checkLine(s, shaped,
                      join({R"(the refusal of the count, ")", refusalStart, maximum, refusalMiddle,
                            "N", abortEnd, "\""})) == Flow::stop)
            return Flow::stop;
        if (count >= 0 && count <= maxVertexCount)
            return fail(join(
                {"a refusal only of a count outside 0 to ", maximum, ", not of ", decimal(count)}));
        if (checkTypedCount(count) == Flow::stop) return Flow::stop;
        return readEnd("the refusal of the count", Reading::State::noGraph,
                       join({"the program refused the count ", decimal(count),
                             ": the transcript holds no graph"}));
    }

    // The invitation, which the program writes once it holds the graph, or
    // the message that it has no memory for one.
    Flow readInvitation() {
        const std::string_view expected = "the invitation to enter pairs";
        if (!lines.fetch()) return endsHere(expected);
        Scanner s = lines.scan();
        if (s.take(noMemoryStart)) return readNoMemory(s);
        const bool shaped = s.take(invitation);
        if (checkLine(s, shaped, expected) == Flow::stop) return Flow::stop;
        graphKnown = true;
        const std::string bound = decimal(vertexCount() - 1);
        prompt = join({promptStart, bound, promptEnd});
        boundsEnd = join({boundsMiddle, bound, abortEnd});
        return Flow::goOn;
    }

    Flow readNoMemory(Scanner& s) {
        const std::string count = decimal(vertexCount());
        const bool shaped = s.take(vertexCount()) && s.take(nodesEnd);
        if (checkLine(s, shaped,
                      join({"the message that there is no memory for a graph of ", count,
                            " nodes, or the invitation to enter pairs"})) == Flow::stop)
            return Flow::stop;
        return readEnd("the message that there is no memory for the graph", Reading::State::noGraph,
                       join({"the program had no memory for a graph of ", count,
                             " vertices: the transcript holds no graph"}));
    }

    // Pairs up to the announcement of the reversal.
    Flow readPairs() {
        for (;;) {
            Step step;
            if (readPair(step) == Flow::stop) return Flow::stop;
            if (step.reversal) {
                dialogue.retriesAtEnd = step.retries;
                return Flow::goOn;
            }
            step.pair.retries = step.retries;
            if (completePair(step.pair) == Flow::stop) return Flow::stop;
        }
    }

    // One pair: its prompt, the program's answer and the listing after it;
    // or the end of the pairs, where the announcement of the reversal stands
    // instead of a listing.
    Flow readPair(Step& step) {
        if (readLine("", "the blank line before the prompt for a pair") == Flow::stop)
            return Flow::stop;
        if (readPrompt(step) == Flow::stop) return Flow::stop;
        typing.answered();
        if (!step.reversal && readListing(step) == Flow::stop) return Flow::stop;
        return checkTypedPair(step);
    }

    // The pair that the program read from what was typed must be the one
    // that its answer is for.
    Flow checkTypedPair(const Step& step) {
        const std::vector<TypedId>& typed = typing.read();
        if (typed.size() != 2 || !typedPairDiffers(step, typed[0].value, typed[1].value))
            return Flow::goOn;
        const bool oneLine = typed[0].line == typed[1].line;
        return failAt(typed[1].line, join({"what the program writes for the pair typed ",
                                           oneLine ? "on" : "up to", " this line, ",
                                           decimal(typed[0].value), " ", decimal(typed[1].value)}));
    }

    // A pair whose listing is complete is a step of the dialogue.
    Flow completePair(const Pair& pair) {
        dialogue.pairs.push_back(pair);
        if (graph.edgeCount() > static_cast<std::size_t>(limits.maxEdges))
            return stop(Reading::State::tooLarge,
                        join({"this graph has more than ", decimal(limits.maxEdges), " edges"}));
        return stepRead();
    }

    // Whether the pair typed at the prompt is another than the one its
    // answer is for: a negative id ends the pairs before any test of them.
    static bool typedPairDiffers(const Step& step, int from, int to) {
        if (from < 0 || to < 0) return !step.reversal;
        return step.reversal || step.pair.from != from || step.pair.to != to;
    }

    // The prompt and what follows it up to the program's answer: any retry
    // texts, and in a copy of a terminal the input typed after each wait,
    // with its line break. The answer is a rejection message, the header of
    // the listing, or the announcement of the reversal.
    Flow readPrompt(Step& step) {
        const std::string expected = join({R"(the prompt for a pair, ")", prompt, "\""});
        bool prompted = false;
        std::size_t retries = 0;
        if (!lines.fetchPast(prompt, retry, prompted, retries)) return endsHere(expected);
        Scanner s = lines.scan();
        if (!prompted && !s.take(prompt)) return fail(expected);
        if (s.atCut()) return endsHere(expected);
        retries += s.skipAll(retry);
        if (s.atCut()) return endsHere("the rest of the prompt's line");
        typing.askPair();
        typing.retried(retries);
        step.retries += static_cast<int>(retries);
        if (startsMessage(s)) return readMessage(s, step);
        recordTyped(s.remaining());
        if (lineEnds() == Flow::stop) return Flow::stop;
        return readAnswer(step);
    }

    static bool startsMessage(const Scanner& s) {
        return startsWith(s.remaining(), boundsStart) ||
               startsWith(s.remaining(), duplicateStart) ||
               startsWith(s.remaining(), noMemoryToAddStart);
    }

    // The lines after a wait's line, up to the program's answer: typed lines,
    // retry texts with typed input after them, and blank lines, which in a
    // copy may have been typed too.
    Flow readAnswer(Step& step) {
        const std::string_view expected = "the program's answer to the pair, or typed input";
        int blanks = 0;
        for (;;) {
            bool unused = false;
            std::size_t retries = 0;
            if (!lines.fetchPast("", retry, unused, retries)) return endsHere(expected);
            Scanner s = lines.scan();
            retries += s.skipAll(retry);
            if (s.atCut()) return endsHere(expected);
            typing.retried(retries);
            step.retries += static_cast<int>(retries);
            if (startsMessage(s)) return readMessage(s, step);
            const std::string_view line = lines.line();
            if (retries == 0 && beginsLike(line, header))
                return checkLine(s, s.take(header), "the adjacency listing's header");
            if (retries == 0 && beginsLike(line, ready)) return readAnnouncement(s, blanks, step);
            recordTyped(s.remaining());
            blanks = retries == 0 && line.empty() ? blanks + 1 : 0;
            if (lineEnds() == Flow::stop) return Flow::stop;
        }
    }

    // The announcement, after the two blank lines that the program writes
    // before it on its own.
    Flow readAnnouncement(Scanner& s, int blanks, Step& step) {
        const std::string expected =
            join({R"(the announcement of the reversal, ")", ready, R"(", after two blank lines)"});
        if (blanks < 2) return fail(expected);
        step.reversal = true;
        return checkLine(s, s.take(ready), expected);
    }

    // A rejection message, then the blank line and the header of the listing;
    // or the message that ends the program where it had no memory for the pair.
    Flow readMessage(Scanner& s, Step& step) {
        if (startsWith(s.remaining(), noMemoryToAddStart)) return readNoMemoryToAdd(s);
        step.rejected = true;
        const Flow message = startsWith(s.remaining(), boundsStart)
                                 ? readBoundsMessage(s, step.pair)
                                 : readDuplicateMessage(s, step.pair);
        if (message == Flow::stop ||
            readLine("", "the blank line before the listing's header") == Flow::stop)
            return Flow::stop;
        return readLine(header, "the adjacency listing's header");
    }

    // The steps are drawn up to the pair before, and the note says why.
    Flow readNoMemoryToAdd(Scanner& s) {
        const bool shaped = s.take(noMemoryToAddStart) && s.take(vertexCount()) && s.take(nodesEnd);
        if (checkLine(s, shaped,
                      join({R"(the message that there is no memory to add an edge, ")",
                            noMemoryToAddStart, decimal(vertexCount()), nodesEnd, "\""})) ==
            Flow::stop)
            return Flow::stop;
        return readEnd(
            "the message that there is no memory to add an edge", Reading::State::cutShort,
            "the program had no memory to add an edge, after " + pairCount(dialogue.pairs.size()));
    }

    Flow readBoundsMessage(Scanner& s, Pair& pair) {
        int from = 0;
        int to = 0;
        const bool shaped = s.take(boundsStart) && s.takeNumber(from) && s.take(separator) &&
                            s.takeNumber(to) && s.take(boundsEnd);
        if (checkShape(s, shaped,
                       join({R"(the bounds message, ")", boundsStart, "A, B", boundsEnd, "\""})) ==
            Flow::stop)
            return Flow::stop;
        // The program ends the pairs at a negative id, before any test of it.
        if (from < 0 || to < 0 || (from < vertexCount() && to < vertexCount()))
            return fail(join({"no bounds message, as ", decimal(from), " and ", decimal(to),
                              " are both vertices or end the pairs"}));
        pair = {Pair::Outcome::outOfBounds, from, to};
        return lineEnds();
    }

    Flow readDuplicateMessage(Scanner& s, Pair& pair) {
        int to = 0;
        int from = 0;
        int again = 0;
        const bool shaped = s.take(duplicateStart) && s.takeNumber(to) && s.take(duplicateMiddle) &&
                            s.takeNumber(from) && s.take(duplicateEnd) && s.takeNumber(again);
        if (checkShape(s, shaped && again == to,
                       join({R"(the duplicate message, ")", duplicateStart, "B", duplicateMiddle,
                             "A", duplicateEnd, "B\""})) == Flow::stop)
            return Flow::stop;
        if (!graph.holds(from, to))
            return fail(join({"no duplicate message, as ", decimal(to),
                              " is not in the list of vertex ", decimal(from)}));
        pair = {Pair::Outcome::duplicate, from, to};
        return lineEnds();
    }

    // The listing after a pair: the lists as they stood, but that a pair
    // without a message appends one entry to one of them. `step.pair` gets
    // that entry. The whole listing is compared at once where it is the
    // program's own text; line by line where it is not, or is cut.
    Flow readListing(Step& step) {
        if (readWholeListing(step)) return Flow::goOn;
        int grown = -1;  // the vertex whose list gained the entry
        int entry = -1;
        for (int v = 0; v < vertexCount(); ++v) {
            if (!lines.fetch()) return endsHere("the rest of the listing");
            if (static_cast<std::size_t>(v) == graph.vertexCount()) graph.addVertex();
            int added = -1;
            if (readVertexLine(v, step.rejected, grown, added) == Flow::stop) return Flow::stop;
            if (added >= 0) {
                grown = v;
                entry = added;
            }
        }
        if (step.rejected) return Flow::goOn;
        if (grown < 0)
            return fail(
                "a listing in which one line gains an entry, as no message rejected the pair");
        graph.addAdjacency(grown, entry);
        step.pair = {Pair::Outcome::added, grown, entry};
        return Flow::goOn;
    }

    // Reads the listing when the text holds it exactly as the program
    // writes it, every line there; else leaves the text as it was.
    bool readWholeListing(Step& step) {
        if (graph.vertexCount() != static_cast<std::size_t>(vertexCount())) return false;
        const ListingText& listing = graph.listing();
        const ListingMatch match =
            listing.matchAtStart(lines.ahead(listing.whole().size() + maxEntryBytes));
        const auto grown = static_cast<int>(match.grown);
        const bool grownAsDue = step.rejected ? match.entry < 0
                                              : match.entry >= 0 && match.entry < vertexCount() &&
                                                    !graph.holds(grown, match.entry);
        if (!match.holdsIt || !grownAsDue) return false;
        lines.skipMatched(match.length, vertexCount());
        if (step.rejected) return true;
        graph.addAdjacency(grown, match.entry);
        step.pair = {Pair::Outcome::added, grown, match.entry};
        return true;
    }

    // The line of vertex v: its list as it stood, followed by one new entry,
    // `added`, only when no message rejected the pair and no other line has
    // gained it (`grown` below 0).
    Flow readVertexLine(int v, bool rejected, int grown, int& added) {
        const std::string_view asListed = graph.listing().line(static_cast<std::size_t>(v));
        if (!lines.isCut() && lines.line() == stripped(asListed)) return Flow::goOn;
        Scanner s = lines.scan();
        std::string start;
        writeLineStart(start, v);
        if (!s.take(start))
            return fail(
                join({"the list of vertex ", decimal(v), R"(, ")", decimal(v), "-> ...\""}));
        const bool kept = s.take(asListed.substr(start.size()));
        if (s.atCut()) return endsHere("the rest of the listing");
        if (kept && s.atLineEnd()) return lineEnds();
        const std::string asItStood = "the list of vertex " + decimal(v) + " as it stood";
        if (!kept) return fail(asItStood + ", as a pair only ever appends to a list");
        if (rejected) return fail(asItStood + ", as the pair was rejected");
        if (grown >= 0)
            return fail(join({asItStood, ", as the pair's entry went to vertex ", decimal(grown)}));
        return readNewEntry(s, v, added);
    }

    Flow readNewEntry(Scanner& s, int v, int& added) {
        int entry = 0;
        const bool shaped = s.takeNumber(entry) && s.take(separator);
        if (checkShape(s, shaped,
                       join({"the list of vertex ", decimal(v),
                             " as it stood, and at most one new entry after it"})) == Flow::stop)
            return Flow::stop;
        if (entry < 0 || entry >= vertexCount())
            return fail(join({"a new entry from 0 to ", decimal(vertexCount() - 1),
                              " in the list of vertex ", decimal(v)}));
        if (graph.holds(v, entry))
            return fail(join(
                {"a new entry in the list of vertex ", decimal(v), ", not one it already holds"}));
        added = entry;
        return lineEnds();
    }

    // The reversed listing, or the message that there is no memory for it.
    Flow readReversal() {
        const std::string_view expected = "the reversed listing";
        if (!lines.fetch()) return endsHere(expected);
        if (!lines.line().empty()) return readNoMemoryToReverse();
        if (readLine(header, "the reversed listing's header") == Flow::stop) return Flow::stop;
        inReversal = true;
        const std::vector<Edge> edges = graph.reversalOrder();
        auto next = edges.begin();
        std::string reversedLine;
        for (int v = 0; v < vertexCount(); ++v) {
            if (!lines.fetch()) return endsHere(expected);
            reversedLine.clear();
            writeLineStart(reversedLine, v);
            for (; next != edges.end() && next->to == v; ++next)
                writeEntry(reversedLine, next->from);
            Scanner s = lines.scan();
            if (checkLine(s, s.take(reversedLine),
                          join({"the reversed list of vertex ", decimal(v),
                                ": the vertices whose lists hold it, in ascending order"})) ==
                Flow::stop)
                return Flow::stop;
        }
        dialogue.reversed = true;
        stepRead();
        return readEnd("the reversed listing", Reading::State::whole, "");
    }

    // The steps are drawn without the reversal, and the note says why.
    Flow readNoMemoryToReverse() {
        Scanner s = lines.scan();
        const bool shaped =
            s.take(noMemoryToReverseStart) && s.take(vertexCount()) && s.take(nodesEnd);
        if (checkLine(s, shaped,
                      "the reversed listing, or the message that there is no memory for it") ==
            Flow::stop)
            return Flow::stop;
        return readEnd("the message that there is no memory for the reversal",
                       Reading::State::cutShort,
                       "the program had no memory to reverse the graph, after " +
                           pairCount(dialogue.pairs.size()));
    }
};

}  // namespace

Reading readTranscript(std::istream& in, Dialogue& dialogue, const Limits& limits) {
    return Reader(in, dialogue, limits, nullptr).read();
}

Reading followTranscript(std::istream& in, Dialogue& dialogue, const Limits& limits,
                         StepObserver& observer) {
    return Reader(in, dialogue, limits, &observer).read();
}

}  // namespace picture
