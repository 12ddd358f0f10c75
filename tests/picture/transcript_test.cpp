// The transcript reader: one table of transcripts, each with the steps or the
// error expected; then true transcripts written by the program itself, whose
// every listing the steps read back must reproduce.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "../files.h"
#include "../transcript_rules.h"
#include "steps.h"
#include "transcript.h"

namespace {

using picture::Dialogue;
using picture::Pair;
using picture::Reading;
using State = picture::Reading::State;
using transcript::banner;
using transcript::invitation;
using transcript::listing;
using transcript::opening;
using transcript::prompt;
using transcript::refusal;
using transcript::retry;
using transcript::reversal;

// The expected pairs leave retries unset, and describe(Pair) does not print it, so a case compares
// outcome and ids alone. The ReadRetries tests below check the retry counts.
Pair added(int from, int to) { return {Pair::Outcome::added, from, to}; }
Pair outOfBounds(int from, int to) { return {Pair::Outcome::outOfBounds, from, to}; }
Pair duplicate(int from, int to) { return {Pair::Outcome::duplicate, from, to}; }

// Takes the vertex count and prints the highest id: bounds(3, 0, 3) gives "AddEdge: edge 3, 0is
// out of bounds 0, 2. Abort." and a count of 0 gives the bound -1. The id and the word after it
// stand without a blank; the reader is compared against this text byte for byte, so keep it as it
// is.
std::string bounds(int from, int to, int n) {
    return "AddEdge: edge " + std::to_string(from) + ", " + std::to_string(to) +
           "is out of bounds 0, " + std::to_string(n - 1) + ". Abort.\n";
}

// The id `to` goes in twice, so this helper can only build a message that agrees with itself. A
// message naming two different ids has to be written out by hand, as the case
// DuplicateMessageNamingTwoIds does.
std::string duplicated(int from, int to) {
    return "addAdj(): duplicate adjacency " + std::to_string(to) + " already exists for " +
           std::to_string(from) + ". Ignorning add for " + std::to_string(to) + "\n";
}

// Drops the last character whatever it is, so the text must not be empty and should end in a line
// feed, as a complete listing does. The argument is taken by value, which leaves the shared
// constants unchanged.
std::string withoutLastLineFeed(std::string text) {
    text.pop_back();
    return text;
}

// What the reader is to make of a transcript: the steps, or where and why
// it stopped.
struct Expected {
    State state;
    // Compared only for the states that return early in the test; the helpers for whole and cut
    // short texts leave it 0, and that 0 is not checked.
    int line = 0;        // where it stopped, when it is neither whole nor cut short
    // An empty phrase is stricter than it looks: the test then demands that the detail itself be
    // empty, where any other phrase need only occur somewhere in it.
    std::string phrase;  // part of the detail ("" for none)
    int vertexCount = 0;
    std::vector<Pair> pairs;
};

// The phrase is empty, so a transcript read whole must also come back without any detail.
Expected steps(int n, std::vector<Pair> pairs) {
    return {State::whole, 0, "", n, std::move(pairs)};
}

// The pairs listed here are those whose listing is complete. A pair whose prompt, message or
// listing was broken off must be left out: a cut inside the second listing expects the first pair
// alone.
Expected cutShort(int n, std::vector<Pair> pairs, const char* note) {
    return {State::cutShort, 0, note, n, std::move(pairs)};
}

// The count of 0 and the empty pairs are fillers: for this state the test returns once it has
// compared state, phrase and line, so nothing is claimed about what the dialogue holds.
Expected notATranscript(int line, const char* problem) {
    return {State::notATranscript, line, problem, 0, {}};
}

// For texts that are well formed but end before a graph exists, such as a refused count. As with
// notATranscript, the dialogue is not compared.
Expected withoutGraph(int line, const char* problem) {
    return {State::noGraph, line, problem, 0, {}};
}

// There is no default label, so a compiler that warns about unhandled enumerators points here when
// a state is added. The return after the switch serves a value outside the enumeration.
const char* stateName(State state) {
    switch (state) {
        case State::whole:
            return "whole";
        case State::cutShort:
            return "cut short";
        case State::notATranscript:
            return "not a transcript";
        case State::noGraph:
            return "no graph";
        case State::tooLarge:
            return "too large";
    }
    return "?";
}

// Gives failure messages the state, line and detail at once. The test of a text arriving in pieces
// also compares two readings through this string, so a difference in any of the three fails there.
std::string describe(const Reading& reading) {
    return std::string(stateName(reading.state)) + " at line " + std::to_string(reading.line) +
           ": " + reading.detail;
}

struct Case {
    // Becomes the last part of the test's name through the function at the end of the table, so it
    // must be unique there and made of letters, digits and underscores.
    const char* name;
    std::string text;
    Expected expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failure would show the parameter as raw bytes instead of its name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Turns a pair into words such as "out of bounds 3 0". Tests compare these strings, which makes a
// mismatch readable and needs no equality operator on Pair, but a field that is not printed here,
// such as retries, goes unchecked.
std::string describe(const Pair& p) {
    const char* const outcome = p.outcome == Pair::Outcome::added         ? "added"
                                : p.outcome == Pair::Outcome::outOfBounds ? "out of bounds"
                                                                          : "duplicate";
    return std::string(outcome) + " " + std::to_string(p.from) + " " + std::to_string(p.to);
}

std::vector<std::string> describe(const std::vector<Pair>& pairs) {
    // Sized in advance because std::transform writes through existing elements; an empty vector
    // here would be written past its end.
    std::vector<std::string> lines(pairs.size());
    std::transform(pairs.begin(), pairs.end(), lines.begin(),
                   [](const Pair& p) { return describe(p); });
    return lines;
}

class ReadTranscript : public ::testing::TestWithParam<Case> {};

TEST_P(ReadTranscript, GivesTheStepsOrWhereAndWhyItStops) {
    const Case& c = GetParam();
    const Expected& e = c.expected;
    std::istringstream in(c.text);
    Dialogue dialogue;
    const Reading reading = picture::readTranscript(in, dialogue);
    // An assertion, not an expectation: what is compared below depends on the state, and with the
    // wrong one the later failures would only hide the cause.
    ASSERT_EQ(reading.state, e.state) << describe(reading);
    // Searching for an empty phrase succeeds at position 0, so this line alone would accept any
    // detail when none is expected. The condition after it closes that gap.
    EXPECT_NE(reading.detail.find(e.phrase), std::string::npos) << reading.detail;
    if (e.phrase.empty()) {
        EXPECT_EQ(reading.detail, "");
    }
    // Where the reader stopped matters for the refusing states; the steps matter for the other
    // two. A text is therefore checked for one or the other, not both.
    if (e.state != State::whole && e.state != State::cutShort) {
        EXPECT_EQ(reading.line, e.line) << reading.detail;
        return;
    }
    EXPECT_EQ(dialogue.vertexCount, e.vertexCount);
    EXPECT_EQ(describe(dialogue.pairs), describe(e.pairs));
    // Holds both ways: a whole transcript must have its reversal, and one cut short must not, even
    // when the cut falls inside the reversed listing.
    EXPECT_EQ(dialogue.reversed, e.state == State::whole);
}

// A text handed over in pieces, as a pipe from a program that waits between
// them gives it: a read gives at most the rest of one piece, and `handed`
// says how many pieces have been given.
class Pieces : public std::streambuf {
    std::vector<std::string> pieces;
    // Owns the bytes that the stream's get area points into. Assigning to it invalidates those
    // pointers, so setg has to follow at once.
    std::string current;
    // Both the index of the next piece and the number handed over so far. It goes up when a piece
    // is loaded, not when its bytes have been read.
    std::size_t given = 0;

public:
    explicit Pieces(std::vector<std::string> parts) : pieces(std::move(parts)) {}

    std::size_t handed() const { return given; }

protected:
    // Returns the next character without consuming it, and loads a piece only when the one before
    // is used up. At first both pointers are null and equal, so the first call loads the first
    // piece. Pieces must not be empty: the character returned would then be the string's
    // terminator and no part of the text.
    int_type underflow() override {
        if (gptr() != egptr()) return traits_type::to_int_type(*gptr());
        // Nothing is changed here, so asking again at the end gives the end again.
        if (given == pieces.size()) return traits_type::eof();
        current = pieces[given++];
        setg(current.data(), current.data(), current.data() + current.size());
        return traits_type::to_int_type(*gptr());
    }

    // The inherited version keeps refilling until it has `count` bytes, which would run through
    // several pieces and push handed() ahead of what the reader needed. This one stops at the end
    // of a piece: with 3 bytes left and 100 asked for, it returns 3. A short result therefore does
    // not mean the end; 0 does.
    std::streamsize xsgetn(char* into, std::streamsize count) override {
        // Called for its effect as well as its result: it makes sure that at least one unread byte
        // is in the get area before the pointers are used below.
        if (traits_type::eq_int_type(underflow(), traits_type::eof())) return 0;
        const std::streamsize taken = std::min<std::streamsize>(count, egptr() - gptr());
        std::copy(gptr(), gptr() + taken, into);
        // Moves the read position past the copied bytes. Without it the next read would give the
        // same bytes again. gbump takes an int, which bounds the size of a piece.
        gbump(static_cast<int>(taken));
        return taken;
    }
};

// Cuts from the front, so the last piece may be shorter: 8 bytes in sevens give pieces of 7 and 1.
// An empty text gives no pieces, hence an immediate end of input. The size must not be 0, or the
// loop would not advance.
std::vector<std::string> piecesOf(const std::string& text, std::size_t size) {
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < text.size(); at += size) pieces.push_back(text.substr(at, size));
    return pieces;
}

// Each step told: the pairs and the reversal it held, and the pieces handed by then.
struct Told {
    std::size_t pairs;
    bool reversed;
    std::size_t handed;
};

// Notes the state at the moment of each call, because the dialogue passed in goes on growing and
// looking at it afterwards would show only its final form. It keeps a reference to the Pieces it
// asks, which must outlive it.
class StepsTold : public picture::StepObserver {
    const Pieces& text;
    std::vector<Told> steps;

public:
    explicit StepsTold(const Pieces& pieces) : text(pieces) {}

    const std::vector<Told>& told() const { return steps; }

    void stepRead(const Dialogue& dialogue) override {
        // text.handed() is read during the call, which ties the step to the amount of input the
        // reader had taken by then.
        steps.push_back({dialogue.pairs.size(), dialogue.reversed, text.handed()});
    }
};

// A text that arrives a few bytes at a time is read as the same text whole
// would be, and every step is told once, in order: the count, each pair,
// the reversal.
TEST_P(ReadTranscript, FollowedAsItArrivesReadsTheSameAndTellsEachStep) {
    const Case& c = GetParam();
    // The reading of the whole text serves as the reference, so this test takes nothing from
    // c.expected; the test above has already compared that with the table.
    std::istringstream whole(c.text);
    Dialogue wholeDialogue;
    const Reading expected = picture::readTranscript(whole, wholeDialogue);
    // Pieces of one byte put a boundary between any two bytes, inside words, numbers and line ends
    // alike. Pieces of seven make the boundaries fall at shifting places and let one read carry
    // several bytes.
    for (const std::size_t size : {std::size_t{1}, std::size_t{7}}) {
        SCOPED_TRACE(size);
        Pieces pieces(piecesOf(c.text, size));
        std::istream in(&pieces);
        StepsTold observer(pieces);
        Dialogue dialogue;
        // The braces stand for the default limits, the same that readTranscript uses when it is
        // called without any.
        const Reading reading = picture::followTranscript(in, dialogue, {}, observer);
        EXPECT_EQ(describe(reading), describe(expected));
        EXPECT_EQ(dialogue.vertexCount, wholeDialogue.vertexCount);
        EXPECT_EQ(describe(dialogue.pairs), describe(wholeDialogue.pairs));
        EXPECT_EQ(dialogue.reversed, wholeDialogue.reversed);
        // For a refused text the number of steps told before the refusal is not pinned down here.
        // The loop still goes on to the next size.
        if (expected.state != State::whole && expected.state != State::cutShort) continue;
        const std::vector<Told>& told = observer.told();
        // One step for the count, one per pair and one for the reversal if there was one. Two
        // pairs read whole make 4 steps; cut short before the reversal they make 3.
        ASSERT_EQ(told.size(), dialogue.pairs.size() + (dialogue.reversed ? 2 : 1));
        for (std::size_t k = 0; k < told.size(); ++k) {
            const Told& step = told[k];
            // Step k has seen k pairs, except that the reversal adds none. With two pairs the
            // steps hold 0, 1, 2 and 2 pairs, and only the last, k = 3, is marked reversed, which
            // the next line checks.
            EXPECT_EQ(step.pairs, std::min(k, dialogue.pairs.size())) << k;
            EXPECT_EQ(step.reversed, k > dialogue.pairs.size()) << k;
        }
    }
}

// The example's transcript, kept once for every test of the project.
const std::string example = readFile(EXAMPLE_PATH);

// The pairs 0 1 and 2 0 on three vertices: lines 1 to 4 open it, 6 and 12 are
// the pairs' prompts, 13 to 16 the second listing, 18 the last prompt, 21 the
// announcement and 23 to 26 the reversed listing.
const std::string firstPair = prompt(3) + listing({"0-> 1, ", "1-> ", "2-> "});
// Strings at namespace scope are initialised in the order they are written, so this one must stay
// below firstPair, and twoPairsWhole below both this and twoReversed. Otherwise it would be built
// from a string not yet constructed.
const std::string twoPairs =
    opening(3) + firstPair + prompt(3) + listing({"0-> 1, ", "1-> ", "2-> 0, "});
// The transpose of the two pairs: 0 1 puts 0 in the list of 1, and 2 0 puts 2 in the list of 0. A
// change to the pairs has to be carried over here.
const std::string twoReversed = reversal({"0-> 2, ", "1-> 0, ", "2-> "});
const std::string twoPairsWhole = twoPairs + prompt(3) + twoReversed;

// The second pair's listing, as `lines` have it.
std::string secondListing(std::initializer_list<const char*> lines) {
    return opening(3) + firstPair + prompt(3) + listing(lines);
}

// 2 1, 0 1 and 1 1: the reversed list of 1 is ascending whatever the order of
// entry. Its reversed list of vertex 1 is on line 31.
std::string threeIntoOne(const char* reversedOne) {
    return opening(3) + prompt(3) + listing({"0-> ", "1-> ", "2-> 1, "}) + prompt(3) +
           listing({"0-> 1, ", "1-> ", "2-> 1, "}) + prompt(3) +
           listing({"0-> 1, ", "1-> 1, ", "2-> 1, "}) + prompt(3) +
           reversal({"0-> ", reversedOne, "2-> "});
}

// Both messages name a graph of 3 nodes and so fit only the texts opened with opening(3). The case
// of another graph writes out its own with 4.
const std::string noMemoryToReverse = "Not enough memory to reverse a graph of 3 nodes. Abort.\n";
const std::string noMemoryToAdd =
    "Not enough memory to add an edge to a graph of 3 nodes. Abort.\n";

// The opening as a terminal shows it when the count was typed: "3" after the
// question, and the note on a line of its own.
std::string typedOpening(const std::string& typed, int n) {
    // Relies on opening() beginning with the banner, and swaps in the typed text and a line feed
    // after it. The typed text and n are separate so that a case can make them disagree: typed "4"
    // with n 3 is a copy whose echo was edited.
    return banner + typed + "\n" + opening(n).substr(banner.size());
}

// A prompt of a terminal's copy, with what was typed after it.
std::string typedPrompt(const std::string& typed) { return prompt(3) + typed + "\n"; }

std::string shellLines(int count) {
    std::string lines;
    for (int k = 0; k < count; ++k) lines += "$ make\n";
    return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Transcripts, ReadTranscript,
    ::testing::Values(
        // Transcripts read whole.
        Case{"Example", example, steps(5, {added(0, 1), added(1, 2), added(2, 3), added(3, 4)})},
        Case{"TwoPairs", twoPairsWhole, steps(3, {added(0, 1), added(2, 0)})},
        Case{"RetriesOnEveryPromptsLine",
             opening(3) + prompt(3) + retry + retry + listing({"0-> 1, ", "1-> ", "2-> "}) +
                 prompt(3) + retry + listing({"0-> 1, ", "1-> ", "2-> 0, "}) + prompt(3) + retry +
                 twoReversed,
             steps(3, {added(0, 1), added(2, 0)})},
        Case{"CountThatIsNotANumberRetriesAtTheFirstPrompt",
             opening(0) + prompt(0) + retry + bounds(0, 0, 0) + listing({}) + prompt(0) +
                 reversal({}),
             steps(0, {outOfBounds(0, 0)})},
        Case{"RejectionsOfBothKinds",
             opening(3) + prompt(3) + bounds(3, 0, 3) + listing({"0-> ", "1-> ", "2-> "}) +
                 firstPair + prompt(3) + retry + duplicated(0, 1) +
                 listing({"0-> 1, ", "1-> ", "2-> "}) + prompt(3) + bounds(2147483647, 1, 3) +
                 listing({"0-> 1, ", "1-> ", "2-> "}) + prompt(3) +
                 reversal({"0-> ", "1-> 0, ", "2-> "}),
             steps(3,
                   {outOfBounds(3, 0), added(0, 1), duplicate(0, 1), outOfBounds(2147483647, 1)})},
        Case{"CountOfZero", opening(0) + prompt(0) + reversal({}), steps(0, {})},
        Case{"ReversedListsAreAscending", threeIntoOne("1-> 0, 1, 2, "),
             steps(3, {added(2, 1), added(0, 1), added(1, 1)})},

        // Transcripts cut short: the complete pairs, without the reversal.
        Case{"CutAtAPrompt", twoPairs + prompt(3),
             cutShort(3, {added(0, 1), added(2, 0)}, "before the reversal, after 2 pairs")},
        Case{"CutInsideARetryText", twoPairs + prompt(3) + retry + "That's no",
             cutShort(3, {added(0, 1), added(2, 0)}, "before the reversal, after 2 pairs")},
        Case{"CutRightAfterAListing", opening(3) + firstPair,
             cutShort(3, {added(0, 1)}, "before the reversal, after 1 pair")},
        Case{"CutBeforeAnyPair", opening(3) + "\nEnter 2 vertex",
             cutShort(3, {}, "before the reversal, after 0 pairs")},
        Case{"CutInsideAListingLine",
             opening(3) + firstPair + prompt(3) + transcript::header + "0-> 1, \n1-> \n2-> 0",
             cutShort(3, {added(0, 1)}, "after 1 pair")},
        Case{"CutInsideAListingAtALineEnd",
             opening(3) + firstPair + prompt(3) + transcript::header + "0-> 1, \n",
             cutShort(3, {added(0, 1)}, "after 1 pair")},
        Case{"CutBeforeTheLastLineFeedOfAListing", withoutLastLineFeed(twoPairs),
             cutShort(3, {added(0, 1)}, "after 1 pair")},
        Case{"CutInsideAMessage", opening(3) + firstPair + prompt(3) + "AddEdge: edge 3, ",
             cutShort(3, {added(0, 1)}, "after 1 pair")},
        Case{"CutInsideTheHeader", opening(3) + firstPair + prompt(3) + "\nAdjacencies: All",
             cutShort(3, {added(0, 1)}, "after 1 pair")},
        Case{"CutAfterTheAnnouncement", twoPairs + prompt(3) + transcript::ready,
             cutShort(3, {added(0, 1), added(2, 0)}, "before the reversal")},
        Case{"CutInsideTheReversedListing",
             twoPairs + prompt(3) + transcript::ready + transcript::header + "0-> 2, \n1-",
             cutShort(3, {added(0, 1), added(2, 0)}, "inside the reversed listing, after 2 pairs")},
        Case{"CutBeforeTheLastLineFeed", withoutLastLineFeed(twoPairsWhole),
             cutShort(3, {added(0, 1), added(2, 0)}, "inside the reversed listing")},
        Case{"NoMemoryToReverse", twoPairs + prompt(3) + transcript::ready + noMemoryToReverse,
             cutShort(3, {added(0, 1), added(2, 0)}, "no memory to reverse the graph")},
        Case{"NoMemoryToAddAnEdge", twoPairs + prompt(3) + retry + noMemoryToAdd,
             cutShort(3, {added(0, 1), added(2, 0)}, "no memory to add an edge, after 2 pairs")},

        // Transcripts that hold no graph.
        Case{"RefusedCount", refusal("-3"), withoutGraph(3, "the program refused the count -3")},
        Case{"RefusedLargestInt", refusal("2147483647"),
             withoutGraph(3, "refused the count 2147483647")},
        Case{"NoMemoryForTheGraph",
             banner + "NOTE: All vertex IDs must be from zero to 99999999 (inclusive)\n" +
                 "Not enough memory for a graph of 100000000 nodes. Abort.\n",
             withoutGraph(4, "no memory for a graph of 100000000 vertices")},
        // Read as a stream, a text without line feeds is refused at a bound.
        Case{"LineLongerThanTheProgramWrites", std::string((1 << 20) + 1, 'x') + "\n",
             notATranscript(1, "a line of at most 1048576 bytes")},
        Case{"CutLineLongerThanTheProgramWrites", banner + std::string(1 << 21, 'x'),
             notATranscript(3, "a line of at most 1048576 bytes")},
        Case{"CutAtTheCountsQuestion", banner, notATranscript(3, "the transcript ends here")},
        Case{"CutBeforeTheInvitation",
             banner + "NOTE: All vertex IDs must be from zero to 4 (inclusive)\n",
             notATranscript(3, "the invitation to enter pairs; the transcript ends here")},

        // Other texts.
        Case{"Empty", "", notATranscript(1, "the banner of graph-reversal")},
        Case{"AnotherFile", "#include <stdio.h>\nint main(void) { return 0; }\n",
             notATranscript(1, "the banner of graph-reversal")},
        Case{"JunkBytes",
             std::string("\x7f"
                         "ELF\x02\x01\x00\xff\n\n",
                         10),
             notATranscript(1, "the banner of graph-reversal")},
        Case{"BannerAfterMoreShellLinesThanAllowed", shellLines(11) + twoPairsWhole,
             notATranscript(1, "the banner of graph-reversal, within the first 11 lines")},
        Case{"TwoLinesAfterTheEnd", twoPairsWhole + "$ \nlogout\n",
             notATranscript(28, "the end of the transcript after the reversed listing")},
        Case{"ATypedLineThatLooksLikeTheHeader",
             typedOpening("3", 3) + typedPrompt("0") + "Adjacencies: All of them\n",
             notATranscript(8, "the adjacency listing's header")},
        Case{"NoteWithALeadingZero",
             banner + "NOTE: All vertex IDs must be from zero to 04 (inclusive)\n" + invitation,
             notATranscript(3, "the note of the vertex count")},
        Case{"NoteBeyond32Bits",
             banner + "NOTE: All vertex IDs must be from zero to 2147483648 (inclusive)\n",
             notATranscript(3, "the note of the vertex count")},
        Case{"NoteBelowMinusOne", opening(-1) + prompt(-1), notATranscript(3, "at least -1")},
        Case{"NoteOfARefusedCount", opening(100000001), notATranscript(3, "at most 99999999")},
        Case{"NoteOfTheLargestInt",
             banner + "NOTE: All vertex IDs must be from zero to 2147483647 (inclusive)\n",
             notATranscript(3, "at most 99999999")},
        Case{"RefusalOfACountInRange", refusal("5"),
             notATranscript(3, "a refusal only of a count")},
        Case{"TextAfterTheRefusal", refusal("-3") + "$ \n\n",
             notATranscript(5, "the end of the transcript after the refusal")},
        Case{"PromptWithAnotherBound", opening(3) + prompt(4),
             notATranscript(6, "the prompt for a pair")},

        // Listings that contradict the steps.
        Case{"AcceptedPairChangesNoLine", secondListing({"0-> 1, ", "1-> ", "2-> "}),
             notATranscript(16, "one line gains an entry")},
        Case{"TwoLinesChange", secondListing({"0-> 1, 2, ", "1-> 0, ", "2-> "}),
             notATranscript(15, "as the pair's entry went to vertex 0")},
        Case{"AnEntryChanges", secondListing({"0-> 2, ", "1-> ", "2-> "}),
             notATranscript(14, "the list of vertex 0 as it stood")},
        Case{"AnEntryIsLost", secondListing({"0-> ", "1-> 0, ", "2-> "}),
             notATranscript(14, "the list of vertex 0 as it stood")},
        Case{"NewEntryOutOfRange", secondListing({"0-> 1, ", "1-> 3, ", "2-> "}),
             notATranscript(15, "a new entry from 0 to 2 in the list of vertex 1")},
        Case{"NewEntryAlreadyThere", secondListing({"0-> 1, 1, ", "1-> ", "2-> "}),
             notATranscript(14, "not one it already holds")},
        Case{"TwoNewEntriesOnALine", secondListing({"0-> 1, ", "1-> 0, 2, ", "2-> "}),
             notATranscript(15, "at most one new entry")},
        Case{"NewEntryWithALeadingZero", secondListing({"0-> 1, ", "1-> ", "2-> 00, "}),
             notATranscript(16, "the list of vertex 2")},
        Case{"BlankMissingInsideALine", secondListing({"0->1, ", "1-> ", "2-> 0, "}),
             notATranscript(14, "the list of vertex 0")},
        Case{"VertexLineMissing", secondListing({"0-> 1, ", "2-> 0, "}),
             notATranscript(15, R"(the list of vertex 1, "1-> ...")")},
        Case{"VerticesOutOfOrder", secondListing({"1-> ", "0-> 1, ", "2-> 0, "}),
             notATranscript(14, "the list of vertex 0")},
        Case{"ListingLongerThanTheGraph",
             opening(3) + prompt(3) + listing({"0-> 1, ", "1-> ", "2-> ", "3-> "}),
             notATranscript(11, "the blank line before the prompt")},
        Case{"RejectedPairChangesALine",
             opening(3) + firstPair + prompt(3) + bounds(3, 0, 3) +
                 listing({"0-> 1, ", "1-> 2, ", "2-> "}),
             notATranscript(16, "as the pair was rejected")},

        // Messages that are not due.
        Case{"BoundsMessageForAPairInRange",
             opening(3) + prompt(3) + bounds(0, 1, 3) + listing({"0-> ", "1-> ", "2-> "}),
             notATranscript(6, "no bounds message")},
        Case{"BoundsMessageForANegativeId",
             opening(3) + prompt(3) + bounds(-1, 5, 3) + listing({"0-> ", "1-> ", "2-> "}),
             notATranscript(6, "no bounds message")},
        Case{"BoundsMessageWithAnotherBound",
             opening(3) + prompt(3) + bounds(5, 0, 4) + listing({"0-> ", "1-> ", "2-> "}),
             notATranscript(6, "the bounds message")},
        Case{"DuplicateMessageForANewAdjacency",
             opening(3) + firstPair + prompt(3) + duplicated(0, 2) +
                 listing({"0-> 1, ", "1-> ", "2-> "}),
             notATranscript(12, "no duplicate message, as 2 is not in the list of vertex 0")},
        Case{"DuplicateMessageNamingTwoIds",
             opening(3) + firstPair + prompt(3) +
                 "addAdj(): duplicate adjacency 1 already exists for 0. Ignorning add for 2\n",
             notATranscript(12, "the duplicate message")},
        Case{"BlankLineMissingAfterAMessage",
             opening(3) + prompt(3) + bounds(3, 0, 3) + listing({"0-> ", "1-> ", "2-> "}).substr(1),
             notATranscript(7, "the blank line before the listing's header")},

        // Reversals that are not the last listing's.
        Case{"ReversalIsNotTheTranspose",
             twoPairs + prompt(3) + reversal({"0-> 2, ", "1-> ", "2-> 0, "}),
             notATranscript(25, "the reversed list of vertex 1")},
        Case{"ReversedListNotAscending", threeIntoOne("1-> 2, 0, 1, "),
             notATranscript(31, "in ascending order")},
        Case{"AnnouncementMisspelt", twoPairs + prompt(3) + "\n\n\nReady to reverse the graph!\n",
             notATranscript(21, "the announcement of the reversal")},
        Case{"TextAfterTheReversedListing", twoPairsWhole + "\nx",
             notATranscript(28, "the end of the transcript after the reversed listing")},
        Case{"NoMemoryToAddAnEdgeOfAnotherGraph",
             twoPairs + prompt(3) +
                 "Not enough memory to add an edge to a graph of 4 nodes. Abort.\n",
             notATranscript(18, "the message that there is no memory to add an edge")},
        Case{"TextAfterNoMemoryToAdd", twoPairs + prompt(3) + noMemoryToAdd + "\nx",
             notATranscript(20, "the end of the transcript after the message")},
        Case{"TextAfterNoMemoryToReverse",
             twoPairs + prompt(3) + transcript::ready + noMemoryToReverse + "\nx",
             notATranscript(24, "the end of the transcript after the message")},

        // Copies of a terminal, and what they may not hold.
        Case{"ShellAroundTheTranscript", shellLines(10) + twoPairsWhole + "$ ",
             steps(3, {added(0, 1), added(2, 0)})},
        Case{"ShellPromptAfterARefusal", refusal("-3") + "$ ",
             withoutGraph(3, "the program refused the count -3")},
        Case{"TypedPairsAndTheirAnswers",
             typedOpening("3", 3) + typedPrompt("0 1") + listing({"0-> 1, ", "1-> ", "2-> "}) +
                 typedPrompt("0 5") + bounds(0, 5, 3) + listing({"0-> 1, ", "1-> ", "2-> "}) +
                 typedPrompt("-1 -1") + reversal({"0-> ", "1-> 0, ", "2-> "}),
             steps(3, {added(0, 1), outOfBounds(0, 5)})},
        Case{"TypedPairThatRanOutOfMemory",
             typedOpening("3", 3) + typedPrompt("0 1") + listing({"0-> 1, ", "1-> ", "2-> "}) +
                 typedPrompt("1 2") + noMemoryToAdd,
             cutShort(3, {added(0, 1)}, "no memory to add an edge, after 1 pair")},
        // One id per line, blank lines and letters: nothing there is plain.
        Case{"TypedOnManyLines",
             typedOpening("3", 3) + typedPrompt("") + "0\n\n1\n" +
                 listing({"0-> 1, ", "1-> ", "2-> "}) + typedPrompt("x") + retry + "2 0\n" +
                 listing({"0-> 1, ", "1-> ", "2-> 0, "}) + typedPrompt("-1") + "-1\n" + twoReversed,
             steps(3, {added(0, 1), added(2, 0)})},
        // "0 1 2" leaves the 2 to the next pair, so the "0 1" typed there is
        // not its pair.
        Case{"TypedAheadIsNotChecked",
             typedOpening("3", 3) + typedPrompt("0 1 2") + listing({"0-> 1, ", "1-> ", "2-> "}) +
                 typedPrompt("0 1") + listing({"0-> 1, ", "1-> ", "2-> 0, "}) +
                 typedPrompt("-1 -1") + twoReversed,
             steps(3, {added(0, 1), added(2, 0)})},
        Case{"TypedPairThatTheListingDoesNotShow",
             typedOpening("3", 3) + typedPrompt("0 2") + listing({"0-> 1, ", "1-> ", "2-> "}),
             notATranscript(7, "the pair typed on this line, 0 2")},
        Case{"TypedPairThatAMessageDoesNotName",
             typedOpening("3", 3) + typedPrompt("5 0") + bounds(0, 5, 3) +
                 listing({"0-> ", "1-> ", "2-> "}),
             notATranscript(7, "the pair typed on this line, 5 0")},
        Case{"TypedEndOfThePairsButAListingFollows",
             typedOpening("3", 3) + typedPrompt("-1 0") + listing({"0-> 1, ", "1-> ", "2-> "}),
             notATranscript(7, "the pair typed on this line, -1 0")},
        Case{"TypedPairButTheReversalFollows",
             typedOpening("3", 3) + typedPrompt("0 1") + reversal({"0-> ", "1-> ", "2-> "}),
             notATranscript(7, "the pair typed on this line, 0 1")},
        Case{"AnnouncementWithoutItsBlankLines",
             typedOpening("3", 3) + typedPrompt("-1 -1") + "\nReady to reverse the graph\n",
             notATranscript(9, "after two blank lines")},
        Case{"EditedListingInACopy",
             typedOpening("3", 3) + typedPrompt("0 1") +
                 "\nAdjacencies: All Vertices and their "
                 "respective adj lists:\n0-> 1,\n1-> 2,\n2->\n",
             notATranscript(11, "the list of vertex 1 as it stood")},

        // Typed input followed through a copy: what the program reads ahead
        // of a prompt, and where it is back in step, all typed before read.
        Case{"CountWithPairsTypedAhead",
             typedOpening("3 0 1", 3) + firstPair + typedPrompt("2 0") +
                 listing({"0-> 1, ", "1-> ", "2-> 0, "}) + typedPrompt("-1 -1") + twoReversed,
             steps(3, {added(0, 1), added(2, 0)})},
        Case{"PastedLinesReadWithoutAnEcho",
             typedOpening("3", 3) + typedPrompt("0 1") + "2 0\n-1 -1\n" +
                 listing({"0-> 1, ", "1-> ", "2-> "}) + prompt(3) +
                 listing({"0-> 1, ", "1-> ", "2-> 0, "}) + prompt(3) + twoReversed,
             steps(3, {added(0, 1), added(2, 0)})},
        // "1x" is read as 1, and the x fails the next prompt's first read.
        Case{"NotANumberTypedAhead",
             typedOpening("3", 3) + typedPrompt("0 1x") + listing({"0-> 1, ", "1-> ", "2-> "}) +
                 prompt(3) + retry + "2 0\n" + listing({"0-> 1, ", "1-> ", "2-> 0, "}) +
                 typedPrompt("-1 -1") + twoReversed,
             steps(3, {added(0, 1), added(2, 0)})},

        // Copies that lie: an echo edited, the listings left as they were.
        Case{"EditedPairAfterARetry",
             typedOpening("3", 3) + typedPrompt("x") + retry + "0 1\n" +
                 listing({"0-> 1, ", "1-> ", "2-> "}) + typedPrompt("2 0") +
                 listing({"0-> 1, ", "1-> 2, ", "2-> "}),
             notATranscript(15, "the pair typed on this line, 2 0")},
        Case{"EditedPairTypedAfterARetryText",
             typedOpening("3", 3) + typedPrompt("x") + retry + "2 0\n" +
                 listing({"0-> 1, ", "1-> ", "2-> "}),
             notATranscript(8, "the pair typed on this line, 2 0")},
        Case{
            "EditedPairOnTheLineAfterThePrompt",
            typedOpening("3", 3) + typedPrompt("") + "2 0\n" + listing({"0-> 1, ", "1-> ", "2-> "}),
            notATranscript(8, "the pair typed on this line, 2 0")},
        // The 2 typed ahead and the 0 typed after it make the second pair.
        Case{"EditedPairOnceWhatWasTypedAheadIsRead",
             typedOpening("3", 3) + typedPrompt("0 1 2") + listing({"0-> 1, ", "1-> ", "2-> "}) +
                 typedPrompt("0") + listing({"0-> 1, ", "1-> ", "2-> 0, "}) + typedPrompt("1 0") +
                 listing({"0-> 1, ", "1-> 2, ", "2-> 0, "}),
             notATranscript(21, "the pair typed on this line, 1 0")},
        // The 2 typed ahead, and the x that fails the read after it.
        Case{"EditedPairOnceIdsAndATextTypedAheadAreRead",
             typedOpening("3", 3) + typedPrompt("0 1 2 x") + listing({"0-> 1, ", "1-> ", "2-> "}) +
                 prompt(3) + retry + "0\n" + listing({"0-> 1, ", "1-> ", "2-> 0, "}) +
                 typedPrompt("1 0") + listing({"0-> 1, ", "1-> 2, ", "2-> 0, "}),
             notATranscript(21, "the pair typed on this line, 1 0")},
        Case{"EditedPairAfterACountThatIsNotANumber",
             typedOpening("abc", 0) + prompt(0) + retry + "1 1\n" + bounds(0, 0, 0) + listing({}),
             notATranscript(7, "the pair typed on this line, 1 1")},
        Case{"EditedCount", typedOpening("4", 3) + firstPair,
             notATranscript(3, "the count typed on this line, 4")},
        Case{"EditedCountTypedAfterAnEmptyLine", typedOpening("\n4", 3) + firstPair,
             notATranscript(4, "the count typed on this line, 4")},
        Case{"EditedCountOfARefusal",
             banner + "-3\nThe number of nodes must be from 0 to 100000000, not -4. Abort.\n",
             notATranscript(3, "the count typed on this line, -3")},

        // Copies that lie where a typed line is more than one count or one
        // pair: every id typed is followed to the read that takes it.
        Case{"EditedPairTypedWithATextAfterIt",
             typedOpening("3", 3) + typedPrompt("0 2 x") + listing({"0-> 1, ", "1-> ", "2-> "}),
             notATranscript(7, "the pair typed on this line, 0 2")},
        Case{"EditedPairTypedAheadOnTheSameLine",
             typedOpening("3", 3) + typedPrompt("0 1 2 0") + listing({"0-> 1, ", "1-> ", "2-> "}) +
                 prompt(3) + listing({"0-> 1, ", "1-> 0, ", "2-> "}),
             notATranscript(7, "the pair typed on this line, 2 0")},
        Case{"EditedPairTypedOverTwoLines",
             typedOpening("3", 3) + typedPrompt("0") + "2\n" + listing({"0-> 1, ", "1-> ", "2-> "}),
             notATranscript(8, "the pair typed up to this line, 0 2")},
        // The x fails the second pair's first read, which then takes the line
        // pasted after it.
        Case{"EditedPairPastedAfterATextThatFails",
             typedOpening("3", 3) + typedPrompt("0 1 x") + "2 0\n" +
                 listing({"0-> 1, ", "1-> ", "2-> "}) + prompt(3) + retry +
                 listing({"0-> 1, ", "1-> 0, ", "2-> "}),
             notATranscript(8, "the pair typed on this line, 2 0")},
        Case{"EditedCountTypedWithATextAfterIt", typedOpening("3 x", 4),
             notATranscript(3, "the count typed on this line, 3")},
        Case{"EditedCountThatIsNotANumber", typedOpening("abc", 3),
             notATranscript(3, "the count typed on this line, which it reads as 0")},
        Case{"EditedCountBeyond32Bits",
             banner + "99999999999\nThe number of nodes must be from 0 to 100000000, not " +
                 "-2147483648. Abort.\n",
             notATranscript(3, "the count typed on this line, which it reads as 2147483647")}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// How many retry texts the program wrote before it read each pair, and
// before the pair that ended the pairs, on its own output and in copies of
// a terminal, where they follow the prompt or typed input.
struct RetriesCase {
    const char* name;
    std::string text;
    // One number for each pair the reader reports, rejected ones included, in the order of entry.
    std::vector<int> retries;  // those of each pair
    // Retry texts before the pair that ended the input. That pair is not among the dialogue's
    // pairs, so its count is held apart.
    int atEnd;
};

// Same purpose as the PrintTo of Case: the failing parameter is shown by name.
void PrintTo(const RetriesCase& c, std::ostream* os) { *os << c.name; }

class ReadRetries : public ::testing::TestWithParam<RetriesCase> {};

TEST_P(ReadRetries, CountsTheRetryTextsBeforeEachPair) {
    const RetriesCase& c = GetParam();
    std::istringstream in(c.text);
    Dialogue dialogue;
    // The assertion matters for the counts too: retriesAtEnd belongs to the pair that ends the
    // input, and a text cut short may not have reached it.
    ASSERT_EQ(picture::readTranscript(in, dialogue).state, State::whole);
    // Comparing vectors of int checks the number of pairs along with their counts, since vectors
    // of different length are unequal.
    std::vector<int> retries(dialogue.pairs.size());
    std::transform(dialogue.pairs.begin(), dialogue.pairs.end(), retries.begin(),
                   [](const Pair& pair) { return pair.retries; });
    EXPECT_EQ(retries, c.retries);
    EXPECT_EQ(dialogue.retriesAtEnd, c.atEnd);
}

// In AfterTypedLines "x" and "y" each draw a retry text before 0 1 is read, giving 2; 2 0 is read
// at once, giving 0; and "z" draws one before -1 -1, giving 1 at the end. BeforeARejection shows
// that a rejected pair carries its own count: the retry before the duplicate belongs to the third
// pair.
INSTANTIATE_TEST_SUITE_P(
    Transcripts, ReadRetries,
    ::testing::Values(
        RetriesCase{"OnThePromptsLine",
                    opening(3) + prompt(3) + retry + retry + listing({"0-> 1, ", "1-> ", "2-> "}) +
                        prompt(3) + retry + listing({"0-> 1, ", "1-> ", "2-> 0, "}) + prompt(3) +
                        retry + twoReversed,
                    {2, 1},
                    1},
        RetriesCase{"BeforeARejection",
                    opening(3) + prompt(3) + bounds(3, 0, 3) + listing({"0-> ", "1-> ", "2-> "}) +
                        firstPair + prompt(3) + retry + duplicated(0, 1) +
                        listing({"0-> 1, ", "1-> ", "2-> "}) + prompt(3) +
                        reversal({"0-> ", "1-> 0, ", "2-> "}),
                    {0, 0, 1},
                    0},
        RetriesCase{"AfterTypedLines",
                    typedOpening("3", 3) + typedPrompt("x") + retry + "y\n" + retry + "0 1\n" +
                        listing({"0-> 1, ", "1-> ", "2-> "}) + typedPrompt("2 0") +
                        listing({"0-> 1, ", "1-> ", "2-> 0, "}) + typedPrompt("z") + retry +
                        "-1 -1\n" + twoReversed,
                    {2, 0},
                    1},
        RetriesCase{"None", twoPairsWhole, {0, 0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The program's standard output for `input`.
std::string runProgram(const std::string& input) {
    // mkdtemp requires the six X at the end and overwrites them in place with the name it made, so
    // this must be a writable string.
    std::string dir = "/tmp/reader-XXXXXX";
    // The text returned is no transcript, so a caller that asserts State::whole fails and shows
    // where the reader stopped.
    if (mkdtemp(dir.data()) == nullptr) return "mkdtemp failed";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the program opens it. A named stream would need an explicit close.
    std::ofstream(dir + "/in", std::ios::binary) << input;
    // PROGRAM_PATH is a string literal joined to its neighbours by the compiler; the single quotes
    // keep a path with blanks as one word. The timeout ends a program that hangs after 60 seconds,
    // and its incomplete output then fails the caller's check instead of blocking the tests.
    const std::string command = "timeout 60 '" PROGRAM_PATH "' < " + dir + "/in > " + dir + "/out";
    std::system(command.c_str());  // a refusal ends with status 1, which is no fault here
    // Must be read before the directory is removed by the next command.
    std::string out = readFile(dir + "/out");
    std::system(("rm -rf " + dir).c_str());
    return out;
}

using steps::transcriptOf;
using steps::withoutRetries;

// Pairs drawn by MINSTD's generator, as the benchmark draws them, some of
// them repeated or out of range.
std::string randomInput(int n, int pairs) {
    // The first number is the vertex count; the pairs follow on the same line. The seed is fixed,
    // so each run gives the same input and a failure can be repeated.
    std::string input = std::to_string(n);
    long long x = 1;
    // Two ids for each pair. With n = 30 the input starts "30 15 2", so the first pair is 15 2.
    for (int i = 0; i < 2 * pairs; ++i) {
        // The product can reach about 10^14, beyond 32 bits, hence long long. The modulus is prime
        // and x starts at 1, so x does not fall to 0, where it would stay.
        x = x * 48271 % 2147483647;
        // The remainder runs from 0 to n + 1, which lets the two ids n and n + 1 through as out of
        // range. For n = 30 that is 2 values of 32, enough for some rejections among mostly
        // accepted pairs.
        input += " " + std::to_string(x % (n + 2));
    }
    // The negative pair ends the input; without it the program would meet the end of the file
    // instead, which the run EndOfInputEndsThePairs covers.
    return input + " -1 -1\n";
}

struct ProgramRun {
    const char* name;
    // Everything the program gets on its standard input: the count, the pairs and, as a rule, the
    // pair that ends them.
    std::string input;
};

void PrintTo(const ProgramRun& r, std::ostream* os) { *os << r.name; }

class ReadProgramTranscript : public ::testing::TestWithParam<ProgramRun> {};

// Reads with the default limits. Tests that compare steps pass a fresh Dialogue for each text, so
// nothing from an earlier reading can take part in the comparison.
Reading readText(const std::string& text, Dialogue& dialogue) {
    std::istringstream in(text);
    return picture::readTranscript(in, dialogue);
}

// The steps of every copy are those of the transcript itself.
TEST_P(ReadProgramTranscript, StepsReproduceEveryListingInEveryCopy) {
    const ProgramRun& run = GetParam();
    const std::string out = runProgram(run.input);
    Dialogue dialogue;
    const Reading reading = readText(out, dialogue);
    ASSERT_EQ(reading.state, State::whole) << describe(reading);
    // The steps are written out again as a transcript and compared with the real one. Retry texts
    // are taken out first because the rebuilt transcript has none. EXPECT_TRUE on the comparison
    // keeps a failure short, where EXPECT_EQ would print both texts in full.
    EXPECT_TRUE(transcriptOf(dialogue) == withoutRetries(out, dialogue.vertexCount))
        << "the steps give another transcript";
    // Each copy is made from the same program output, so the steps of the original serve as the
    // expected value for all of them.
    for (const steps::Copy& copy : steps::copies()) {
        SCOPED_TRACE(copy.name);
        Dialogue copied;
        const Reading copyReading = readText(copy.make(out), copied);
        ASSERT_EQ(copyReading.state, State::whole) << describe(copyReading);
        EXPECT_EQ(copied.vertexCount, dialogue.vertexCount);
        EXPECT_EQ(describe(copied.pairs), describe(dialogue.pairs));
    }
}

// The program's output handed over in the pieces it writes up to each
// prompt, where it waits for a pair, each piece but the first cut once more
// inside its listing's header: each step is told as soon as its listing is
// in, before the reader asks for the piece after the prompt that follows.
TEST_P(ReadProgramTranscript, EachStepIsToldBeforeThePieceAfterItsPrompt) {
    const ProgramRun& run = GetParam();
    const std::string out = runProgram(run.input);
    // The same constants that the reader's side uses, turned into std::string for the searches
    // below, so that the pieces follow the real wording of the prompt and header.
    const std::string promptEnd(picture::texts::promptEnd);
    const std::string header(picture::texts::header);
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (bool last = false; !last;) {
        // Each part runs to just after the next prompt, the point where the program would wait.
        // When no prompt is left, the part takes the rest of the output and the loop ends.
        const std::size_t at = out.find(promptEnd, from);
        last = at == std::string::npos;
        const std::size_t to = last ? out.size() : at + promptEnd.size();
        const std::size_t cut = out.find(header, from);
        // The first piece, with the opening and the first prompt, stays whole. A header found
        // beyond `to` belongs to a later part, and npos is larger than any position, so a part
        // without a header is not cut either.
        if (from > 0 && cut < to) {
            // Ends the piece in the middle of the header, which the reader must hold on to until
            // the rest arrives. `from` then moves to the cut, and the push after this block adds
            // what is left up to the prompt.
            parts.push_back(out.substr(from, cut + header.size() / 2 - from));
            from = cut + header.size() / 2;
        }
        parts.push_back(out.substr(from, to - from));
        from = to;
    }
    Pieces pieces(parts);
    std::istream in(&pieces);
    StepsTold observer(pieces);
    Dialogue dialogue;
    const Reading reading = picture::followTranscript(in, dialogue, {}, observer);
    ASSERT_EQ(reading.state, State::whole) << describe(reading);
    const std::vector<Told>& told = observer.told();
    // The count and the reversal make the 2 beyond the pairs.
    ASSERT_EQ(told.size(), dialogue.pairs.size() + 2);
    // The count with the first prompt, pair k with both pieces up to prompt k + 1.
    for (std::size_t k = 0; k <= dialogue.pairs.size(); ++k) {
        // One piece holds the opening, and each pair takes two more. The Example run has 4 pairs,
        // so its count is told after 1 piece and its pairs after 3, 5, 7 and 9. A larger number
        // would mean that the reader asked for more input before reporting a step it already had.
        const Told& step = told[k];
        EXPECT_EQ(step.handed, 2 * k + 1) << "step " << k;
    }
    // The reversed listing runs to the end of the output, so this step needs the last piece. In
    // the Example run that is piece 11: one for the opening, eight for the pairs and two for the
    // reversal. The name hides the helper function reversal() in this scope.
    const Told& reversal = told.back();
    EXPECT_EQ(reversal.handed, parts.size());
}

// A terminal of any width from 20 columns wraps the program's lines; a
// copy that keeps the wrapped rows holds the same steps.
TEST_P(ReadProgramTranscript, StepsAreTheSameInAWindowThatWrapsLines) {
    const ProgramRun& run = GetParam();
    const std::string out = runProgram(run.input);
    // The size of the whole output is an upper bound for its longest line, so the check may skip a
    // run whose lines would still fit, but lets none through that is too long.
    if (out.size() > (1U << 20)) GTEST_SKIP() << "a line longer than a wrapped copy may join";
    Dialogue dialogue;
    ASSERT_EQ(readText(out, dialogue).state, State::whole);
    // The banner's lines, the invitation, the header and the prompt each
    // break off at one of these, some at a blank.
    for (const std::size_t width : {20, 21, 24, 33, 43, 44, 51, 57, 60, 74, 80, 96, 97}) {
        // Without the trace a failure would not say which of the widths it came from.
        SCOPED_TRACE("at " + std::to_string(width) + " columns");
        Dialogue copied;
        const Reading reading = readText(steps::wrappedAt(out, width), copied);
        ASSERT_EQ(reading.state, State::whole) << describe(reading);
        EXPECT_EQ(describe(copied.pairs), describe(dialogue.pairs));
    }
}

// Copies of a window of 20 columns, edited: the rows join into a line that
// the program does not write there, or a row is wrapped where the window
// does not end.
TEST(ReadProgramTranscript, WrappedCopiesThatLieAreRefused) {
    // Six edges from vertex 0 make the list line "0-> 1, 2, 3, 4, 5, 6, " 22 characters long, just
    // over the 20 columns, so that it wraps. This and the other plain TEST below are registered
    // under ReadProgramTranscript itself, while the parameterised tests carry the prefix Program/,
    // which matters when filtering by name.
    const std::string out = runProgram("7 0 1 0 2 0 3 0 4 0 5 0 6 -1 -1");
    const std::string copy = steps::wrappedAt(out, 20);
    Dialogue dialogue;
    // Shows that the copy is accepted before any edit, so a refusal below is owed to the edit.
    ASSERT_EQ(readText(copy, dialogue).state, State::whole);
    // The first row is exactly 20 characters. The second is 19 as it stands here, because the
    // blank that filled its last column is not kept in the copy. The two edits of this text move
    // the break to column 14 and to column 22.
    const std::string promptRows = "Enter 2 vertex IDs (\nan edge pair), each\n";
    // The first row ends after the 6, at column 20, and the comma is left alone on the next. The
    // edit that puts 0 before that comma makes the rows join into the entry 60, which a graph of 7
    // vertices cannot hold.
    const std::string listingRows = "0-> 1, 2, 3, 4, 5, 6\n,\n";
    struct Edit {
        const char* name;
        std::string from;
        std::string to;
        // A part of the reader's detail, not the whole of it.
        const char* expected;
    };
    const std::vector<Edit> edits{
        {"PromptOfOtherWords", "hen return):", "hen enter):", "the prompt for a pair"},
        {"RowNarrowerThanTheWindow", promptRows, "Enter 2 vertex\nIDs (an edge pair),\neach\n",
         "the prompt for a pair"},
        {"RowWiderThanTheWindow", promptRows, "Enter 2 vertex IDs (an\nedge pair), each\n",
         "the prompt for a pair"},
        {"ListingLineWithAnEntryOfTwoRows", listingRows, "0-> 1, 2, 3, 4, 5, 6\n0,\n",
         "in the list of vertex 0"},
        {"ListingLineWithoutItsLastBlank", listingRows, "0-> 1, 2, 3, 4, 5, 6\n",
         "the list of vertex 0"},
        {"BannerOfOtherWords", "Directed Graphs - Gr", "Directed Graphs - Gx",
         "the banner of graph-reversal"},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        // Searches from the end, so an edit of a prompt strikes the last one, with all the pairs
        // already read before it.
        const std::size_t at = copy.rfind(edit.from);
        // An edit whose text is not in the copy would otherwise change nothing, or make replace
        // throw.
        ASSERT_NE(at, std::string::npos);
        // Starts from the unedited copy each time, so the edits do not add up.
        std::string edited = copy;
        edited.replace(at, edit.from.size(), edit.to);
        // The dialogue is used again from above because only the reading is checked here.
        const Reading reading = readText(edited, dialogue);
        EXPECT_EQ(reading.state, State::notATranscript) << describe(reading);
        EXPECT_NE(reading.detail.find(edit.expected), std::string::npos) << describe(reading);
    }
}

// In the second run 3 0 is out of range for 3 vertices, 0 1 is new and the next 0 1 is a
// duplicate, while x is no number and 99999999999 does not fit 32 bits. Each run goes through all
// three parameterised tests above, so a run added here must end in a reversal: they assert
// State::whole.
INSTANTIATE_TEST_SUITE_P(
    Program, ReadProgramTranscript,
    ::testing::Values(ProgramRun{"Example", "5 0 1 1 2 2 3 3 4 -1 -1"},
                      ProgramRun{"RetriesAndRejections",
                                 "3 3 0 0 1 0 1 0 x 2\n1 2 2 99999999999 1\n2 2 -1 -1\n"},
                      ProgramRun{"CountThatIsNotANumber", "abc 4\n0 0\n-1 -1\n"},
                      ProgramRun{"EndOfInputEndsThePairs", "5 0 1 1 2"},
                      ProgramRun{"RandomPairs", randomInput(30, 300)},
                      // A prompt's line longer than any fixed limit would allow.
                      ProgramRun{"TwentyFiveThousandRetries",
                                 [] {
                                     // The function is called on the spot, since the table needs a
                                     // finished string as an expression.
                                     std::string input = "3\n";
                                     for (int k = 0; k < 25000; ++k) input += "x\n";
                                     return input + "0 1 -1 -1\n";
                                 }()}),
    [](const ::testing::TestParamInfo<ProgramRun>& info) { return info.param.name; });

// Cut anywhere after the invitation, a true transcript is one cut short: it
// holds every pair whose text is complete, and no other.
TEST(ReadProgramTranscript, EveryCutKeepsExactlyThePairsItHoldsWhole) {
    // A small graph with a rejection, a retry and several pairs, because the loop below reads the
    // text once for every byte of it.
    const std::string out = runProgram("3 3 0 0 1 0 x 1\n1 2 2 1 -1 -1\n");
    Dialogue whole;
    ASSERT_EQ(readText(out, whole).state, State::whole);
    // From this length on the cut text contains the note and the invitation, so the vertex count
    // is settled. A cut at exactly this size is already cut short, with no pairs; one byte less is
    // not a transcript.
    const std::size_t graphKnown = opening(3).size();
    // Stops before the full length, as a cut there would leave the transcript whole.
    for (std::size_t cut = 0; cut < out.size(); ++cut) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
        Dialogue dialogue;
        const Reading reading = readText(out.substr(0, cut), dialogue);
        ASSERT_EQ(reading.state, cut >= graphKnown ? State::cutShort : State::notATranscript)
            << describe(reading);
        if (reading.state != State::cutShort) continue;
        EXPECT_FALSE(dialogue.reversed);
        EXPECT_NE(reading.detail, "");
        const std::string text = withoutRetries(out.substr(0, cut), 3);
        // rfind with position 0 tests whether the text starts with the argument. Every pair
        // reported must therefore have its full text before the cut.
        EXPECT_EQ(text.rfind(transcriptOf(dialogue), 0), 0U);
        Dialogue onePairMore = whole;
        // Copied from the whole dialogue, which has its reversal. Left set, it would make the
        // rebuilt text longer than any cut, and the check below would pass without proving
        // anything.
        onePairMore.reversed = false;
        // The minimum keeps resize from adding an invented pair once all pairs are held; the
        // condition after it then skips the check, as there is no further pair to miss.
        onePairMore.pairs.resize(std::min(dialogue.pairs.size() + 1, whole.pairs.size()));
        if (onePairMore.pairs.size() > dialogue.pairs.size()) {
            // The text with one pair more must not be a beginning of the cut text. If it were, the
            // reader would have left out a pair whose text was complete.
            EXPECT_NE(text.rfind(transcriptOf(onePairMore), 0), 0U);
        }
    }
}

// The README's session, as a terminal shows it, read from the README itself.
TEST(ReadCopy, TheReadmesShortSessionDraws) {
    const std::string readme = readFile(README_PATH);
    // Matches an opening fence without a language name, and the closing one as well. Giving the
    // session's block a language name in the README would make this search pass over its opening.
    const std::string fence = "```\n";
    const std::size_t section = readme.find("## A short session");
    // Fails plainly if the heading was renamed; searching on from npos would find nothing and give
    // a misleading session.
    ASSERT_NE(section, std::string::npos);
    // The first fence after the heading is taken as the session's, so no other block may come
    // between them.
    const std::size_t start = readme.find(fence, section) + fence.size();
    // Takes the text between the fences, with the line feed before the closing fence and without
    // the fence.
    const std::string session = readme.substr(start, readme.find(fence, start) - start);
    Dialogue dialogue;
    const Reading reading = readText(session, dialogue);
    ASSERT_EQ(reading.state, State::whole) << describe(reading);
    Dialogue raw;
    // Runs the program on the same typed input, so the README's session is held to what the
    // program does and not only to a list written here. The input must be changed along with the
    // README's.
    ASSERT_EQ(readText(runProgram("3\n0 2\n1 2\n-1 -1\n"), raw).state, State::whole);
    EXPECT_EQ(dialogue.vertexCount, 3);
    EXPECT_EQ(describe(dialogue.pairs), describe(raw.pairs));
}

// Reading stops as soon as the graph is seen to be over a limit: what
// follows is not read, so it may be anything.
struct OverALimit {
    const char* name;
    std::string text;
    // Filled as the most vertices, then the most edges: {3, 1} allows three vertices and one edge.
    picture::Limits limits;
    int line;
    // Compared in full, unlike the phrase of Expected, so the wording and the number must match
    // exactly.
    const char* detail;
};

void PrintTo(const OverALimit& c, std::ostream* os) { *os << c.name; }

// Carries nothing of its own; it ties the tests to their parameter type.
class ReadWithLimits : public ::testing::TestWithParam<OverALimit> {};

TEST_P(ReadWithLimits, StopsWhereTheGraphIsSeenToBeTooLarge) {
    const OverALimit& c = GetParam();
    std::istringstream in(c.text);
    Dialogue dialogue;
    const Reading reading = picture::readTranscript(in, dialogue, c.limits);
    EXPECT_EQ(reading.state, State::tooLarge) << describe(reading);
    EXPECT_EQ(reading.line, c.line);
    EXPECT_EQ(reading.detail, c.detail);
}

INSTANTIATE_TEST_SUITE_P(Limits, ReadWithLimits,
                         ::testing::Values(OverALimit{"VerticesAtTheCount",
                                                      opening(100000000) + "not read\n",
                                                      {99999999, 10},
                                                      3,
                                                      "this graph has 100000000 vertices"},
                                           OverALimit{"VerticesOfACopy",
                                                      typedOpening("3", 3) + "not read\n",
                                                      {2, 10},
                                                      4,
                                                      "this graph has 3 vertices"},
                                           OverALimit{"EdgesAtTheListingThatAddsOneTooMany",
                                                      twoPairs + "not read\n",
                                                      {3, 1},
                                                      16,
                                                      "this graph has more than 1 edges"}),
                         [](const ::testing::TestParamInfo<OverALimit>& info) {
                             return info.param.name;
                         });

// The limits are inclusive: three vertices and two edges pass under {3, 2}, while the same two
// pairs under {3, 1} are stopped in the table above.
TEST(ReadWithLimits, AGraphAtTheLimitsIsRead) {
    std::istringstream in(twoPairsWhole);
    Dialogue dialogue;
    EXPECT_EQ(picture::readTranscript(in, dialogue, {3, 2}).state, State::whole);
}

}  // namespace
