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
#include "transcript.h"

namespace {

using picture::Dialogue;
using picture::Pair;
using picture::Reading;
using transcript::banner;
using transcript::invitation;
using transcript::listing;
using transcript::opening;
using transcript::prompt;
using transcript::refusal;
using transcript::retry;
using transcript::reversal;

Pair added(int from, int to) { return {Pair::Outcome::added, from, to}; }
Pair outOfBounds(int from, int to) { return {Pair::Outcome::outOfBounds, from, to}; }
Pair duplicate(int from, int to) { return {Pair::Outcome::duplicate, from, to}; }

std::string bounds(int from, int to, int n) {
    return "AddEdge: edge " + std::to_string(from) + ", " + std::to_string(to) +
           "is out of bounds 0, " + std::to_string(n - 1) + ". Abort.\n";
}

std::string duplicated(int from, int to) {
    return "addAdj(): duplicate adjacency " + std::to_string(to) + " already exists for " +
           std::to_string(from) + ". Ignorning add for " + std::to_string(to) + "\n";
}

std::string withoutLastLineFeed(std::string text) {
    text.pop_back();
    return text;
}

// What the reader is to make of a transcript: an error at a line, or the steps.
struct Expected {
    int line = 0;        // 0 when the text is read as a transcript
    std::string phrase;  // part of the problem, or of the note ("" for no note)
    int vertexCount = 0;
    std::vector<Pair> pairs;
    bool reversed = false;
    bool noGraph = false;  // with a line: a true transcript that holds no graph
};

Expected steps(int n, std::vector<Pair> pairs) { return {0, "", n, std::move(pairs), true}; }

Expected cutShort(int n, std::vector<Pair> pairs, const char* note) {
    return {0, note, n, std::move(pairs), false};
}

Expected notATranscript(int line, const char* problem) { return {line, problem, 0, {}, false}; }

Expected withoutGraph(int line, const char* problem) { return {line, problem, 0, {}, false, true}; }

struct Case {
    const char* name;
    std::string text;
    Expected expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string describe(const Pair& p) {
    const char* const outcome = p.outcome == Pair::Outcome::added         ? "added"
                                : p.outcome == Pair::Outcome::outOfBounds ? "out of bounds"
                                                                          : "duplicate";
    return std::string(outcome) + " " + std::to_string(p.from) + " " + std::to_string(p.to);
}

std::vector<std::string> describe(const std::vector<Pair>& pairs) {
    std::vector<std::string> lines(pairs.size());
    std::transform(pairs.begin(), pairs.end(), lines.begin(),
                   [](const Pair& p) { return describe(p); });
    return lines;
}

class ReadTranscript : public ::testing::TestWithParam<Case> {};

TEST_P(ReadTranscript, GivesTheStepsOrWhereAndWhyItIsNotATranscript) {
    const Case& c = GetParam();
    const Expected& e = c.expected;
    std::istringstream in(c.text);
    Dialogue dialogue;
    const Reading reading = picture::readTranscript(in, dialogue);
    if (e.line != 0) {
        EXPECT_FALSE(reading.ok);
        EXPECT_EQ(reading.line, e.line) << reading.problem;
        EXPECT_NE(reading.problem.find(e.phrase), std::string::npos) << reading.problem;
        EXPECT_EQ(reading.noGraph, e.noGraph) << reading.problem;
        return;
    }
    ASSERT_TRUE(reading.ok) << "line " << reading.line << ": " << reading.problem;
    EXPECT_EQ(dialogue.vertexCount, e.vertexCount);
    EXPECT_EQ(describe(dialogue.pairs), describe(e.pairs));
    EXPECT_EQ(dialogue.reversed, e.reversed);
    if (e.phrase.empty()) {
        EXPECT_EQ(reading.note, "");
    } else {
        EXPECT_NE(reading.note.find(e.phrase), std::string::npos) << reading.note;
    }
}

// The example's transcript, kept once for every test of the project.
const std::string example = readFile(EXAMPLE_PATH);

// The pairs 0 1 and 2 0 on three vertices: lines 1 to 4 open it, 6 and 12 are
// the pairs' prompts, 13 to 16 the second listing, 18 the last prompt, 21 the
// announcement and 23 to 26 the reversed listing.
const std::string firstPair = prompt(3) + listing({"0-> 1, ", "1-> ", "2-> "});
const std::string twoPairs =
    opening(3) + firstPair + prompt(3) + listing({"0-> 1, ", "1-> ", "2-> 0, "});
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

const std::string noMemoryToReverse = "Not enough memory to reverse a graph of 3 nodes. Abort.\n";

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
        Case{"CutLineLongerThanTheProgramWrites", banner + std::string(1 << 21, ' '),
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
        Case{"CarriageReturns", "Directed Graphs - Graph Reversal (Solution) \r\n",
             notATranscript(1, "the banner of graph-reversal")},
        Case{"TypedInputEchoed",
             opening(3) + prompt(3) + "0 1\n" + listing({"0-> 1, ", "1-> ", "2-> "}),
             notATranscript(6, "a retry text or a rejection message")},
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
        Case{"TextAfterTheRefusal", refusal("-3") + "\n",
             notATranscript(4, "the end of the transcript after the refusal")},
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
        Case{"TrailingBlankMissing", secondListing({"0-> 1,", "1-> ", "2-> 0, "}),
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
        Case{"TextAfterTheReversedListing", twoPairsWhole + "\n",
             notATranscript(27, "the end of the transcript after the reversed listing")},
        Case{"TextAfterNoMemoryToReverse",
             twoPairs + prompt(3) + transcript::ready + noMemoryToReverse + "x",
             notATranscript(23, "the end of the transcript after the message")}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// The program's standard output for `input`.
std::string runProgram(const std::string& input) {
    std::string dir = "/tmp/reader-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) return "mkdtemp failed";
    std::ofstream(dir + "/in", std::ios::binary) << input;
    const std::string command = "timeout 60 '" PROGRAM_PATH "' < " + dir + "/in > " + dir + "/out";
    std::system(command.c_str());  // a refusal ends with status 1, which is no fault here
    std::string out = readFile(dir + "/out");
    std::system(("rm -rf " + dir).c_str());
    return out;
}

// Every text that the program writes for the steps of `d`, but retry texts.
std::string transcriptOf(const Dialogue& d) {
    const int n = d.vertexCount;
    std::string text = opening(n);
    for (std::size_t k = 0; k < d.pairs.size(); ++k) {
        const std::string message = picture::messageText(d.pairs[k], n);
        text += prompt(n) + (message.empty() ? "" : message + "\n") +
                picture::listingText(picture::listsAfter(d, k + 1));
    }
    if (d.reversed)
        text += prompt(n) + transcript::ready +
                picture::listingText(picture::reversed(picture::listsAfter(d, d.pairs.size())));
    return text;
}

// `text` without the retry texts that stand after its prompts.
std::string withoutRetries(std::string text, int n) {
    const std::string question = prompt(n);
    for (std::size_t at = text.find(question); at != std::string::npos;
         at = text.find(question, at)) {
        at += question.size();
        while (text.compare(at, retry.size(), retry) == 0) text.erase(at, retry.size());
    }
    return text;
}

// Pairs drawn by MINSTD's generator, as the benchmark draws them, some of
// them repeated or out of range.
std::string randomInput(int n, int pairs) {
    std::string input = std::to_string(n);
    long long x = 1;
    for (int i = 0; i < 2 * pairs; ++i) {
        x = x * 48271 % 2147483647;
        input += " " + std::to_string(x % (n + 2));
    }
    return input + " -1 -1\n";
}

struct ProgramRun {
    const char* name;
    std::string input;
};

void PrintTo(const ProgramRun& r, std::ostream* os) { *os << r.name; }

class ReadProgramTranscript : public ::testing::TestWithParam<ProgramRun> {};

TEST_P(ReadProgramTranscript, StepsReproduceEveryListing) {
    const ProgramRun& run = GetParam();
    const std::string out = runProgram(run.input);
    std::istringstream in(out);
    Dialogue dialogue;
    const Reading reading = picture::readTranscript(in, dialogue);
    ASSERT_TRUE(reading.ok) << "line " << reading.line << ": " << reading.problem;
    EXPECT_EQ(reading.note, "");
    EXPECT_TRUE(dialogue.reversed);
    EXPECT_TRUE(transcriptOf(dialogue) == withoutRetries(out, dialogue.vertexCount))
        << "the steps give another transcript";
}

INSTANTIATE_TEST_SUITE_P(
    Program, ReadProgramTranscript,
    ::testing::Values(ProgramRun{"Example", "5 0 1 1 2 2 3 3 4 -1 -1"},
                      ProgramRun{"RetriesAndRejections",
                                 "3 3 0 0 1 0 1 0 x 2\n1 2 2 99999999999 1\n2 2 -1 -1\n"},
                      ProgramRun{"CountThatIsNotANumber", "abc 4\n0 0\n-1 -1\n"},
                      ProgramRun{"EndOfInputEndsThePairs", "5 0 1 1 2"},
                      ProgramRun{"RandomPairs", randomInput(30, 300)}),
    [](const ::testing::TestParamInfo<ProgramRun>& info) { return info.param.name; });

// Cut anywhere after the invitation, a true transcript is one cut short: it
// holds every pair whose text is complete, and no other.
TEST(ReadProgramTranscript, EveryCutKeepsExactlyThePairsItHoldsWhole) {
    const std::string out = runProgram("3 3 0 0 1 0 x 1\n1 2 2 1 -1 -1\n");
    std::istringstream in(out);
    Dialogue whole;
    ASSERT_TRUE(picture::readTranscript(in, whole).ok);
    const std::size_t graphKnown = opening(3).size();
    for (std::size_t cut = 0; cut < out.size(); ++cut) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
        std::istringstream part(out.substr(0, cut));
        Dialogue dialogue;
        const Reading reading = picture::readTranscript(part, dialogue);
        ASSERT_EQ(reading.ok, cut >= graphKnown) << reading.line << ": " << reading.problem;
        if (!reading.ok) continue;
        EXPECT_FALSE(dialogue.reversed);
        EXPECT_NE(reading.note, "");
        const std::string text = withoutRetries(out.substr(0, cut), 3);
        EXPECT_EQ(text.rfind(transcriptOf(dialogue), 0), 0U);
        Dialogue onePairMore = whole;
        onePairMore.reversed = false;
        onePairMore.pairs.resize(std::min(dialogue.pairs.size() + 1, whole.pairs.size()));
        if (onePairMore.pairs.size() > dialogue.pairs.size()) {
            EXPECT_NE(text.rfind(transcriptOf(onePairMore), 0), 0U);
        }
    }
}

}  // namespace
