// Runs the program on prepared standard input and compares its standard
// output byte for byte, its exit status, and its (empty) standard error.
// PROGRAM_WRAPPER in the environment, valgrind say, runs the program under it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

#include "files.h"
#include "sanitizers.h"
#include "transcript_rules.h"

namespace {

const char* wrapper() {
    const char* const w = std::getenv("PROGRAM_WRAPPER");
    return w != nullptr ? w : "";
}

struct Outcome {
    std::string out;
    std::string err;
    int status;
};

// Runs the program with `input` as standard input. `shellPrefix` runs first
// in the same shell (a ulimit, say); `outPath` replaces the captured output;
// `inRedirection` replaces the redirection of standard input from `input`.
Outcome runProgram(const std::string& input, const std::string& shellPrefix = "",
                   const std::string& outPath = "", int timeoutSeconds = 60,
                   const std::string& inRedirection = "") {
    std::string dir = "/tmp/transcript-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) return {"", "mkdtemp failed", -1};
    const std::string in = dir + "/in";
    const std::string out = dir + "/out";
    const std::string err = dir + "/err";
    std::ofstream(in, std::ios::binary) << input;
    // The timeout turns a hang into a failed status instead of a stuck test.
    const std::string command = shellPrefix + " timeout " + std::to_string(timeoutSeconds) + " " +
                                wrapper() + " '" PROGRAM_PATH "' " +
                                (inRedirection.empty() ? "< " + in : inRedirection) + " > " +
                                (outPath.empty() ? out : outPath) + " 2> " + err;
    const int raw = std::system(command.c_str());
    Outcome outcome{readFile(out), readFile(err), WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
    std::system(("rm -rf " + dir).c_str());
    return outcome;
}

using transcript::banner;
using transcript::invitation;
using transcript::listing;
using transcript::opening;
using transcript::prompt;
using transcript::refusal;
using transcript::retry;
using transcript::reversal;

// The example's transcript, kept once for every test of the project.
const std::string example = readFile(EXAMPLE_PATH);

// What the program writes when its input is empty.
const std::string emptyInput =
    opening(5) + prompt(5) + reversal({"0-> ", "1-> ", "2-> ", "3-> ", "4-> "});

struct Transcript {
    const char* name;
    std::string input;
    std::string output;
    int status;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Transcript& c, std::ostream* os) { *os << c.name; }

class TranscriptTest : public ::testing::TestWithParam<Transcript> {};

TEST_P(TranscriptTest, WritesExactlyTheExpectedOutput) {
    const Transcript& t = GetParam();
    const Outcome run = runProgram(t.input);
    EXPECT_EQ(run.out, t.output);
    EXPECT_EQ(run.status, t.status);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(transcript::fault(t.output, t.status), "") << "the rules reject a true transcript";
}

// Two pairs entered and the third prompt written; then the end of their reversal.
const std::string twoPairs = opening(5) + prompt(5) +
                             listing({"0-> 1, ", "1-> ", "2-> ", "3-> ", "4-> "}) + prompt(5) +
                             listing({"0-> 1, ", "1-> 2, ", "2-> ", "3-> ", "4-> "}) + prompt(5);
const std::string twoReversed = reversal({"0-> ", "1-> 0, ", "2-> 1, ", "3-> ", "4-> "});

INSTANTIATE_TEST_SUITE_P(
    Program, TranscriptTest,
    ::testing::Values(
        Transcript{"Example", "5 0 1 1 2 2 3 3 4 -1 -1", example, 0},
        Transcript{"ExampleTypedLineByLine", "5\n0 1\n1 2\n2 3\n3 4\n-1 -1\n", example, 0},
        Transcript{"NegativeSecondIdEndsThePairs", "2 0 1 3 -1 1 0\n",
                   opening(2) + prompt(2) + listing({"0-> 1, ", "1-> "}) + prompt(2) +
                       reversal({"0-> ", "1-> 0, "}),
                   0},
        Transcript{"NegativeFirstIdEndsThePairs", "2 -1 3 1 0\n",
                   opening(2) + prompt(2) + reversal({"0-> ", "1-> "}), 0},
        // The letter is met while reading the second id, so a lone -1 did not end the pairs.
        Transcript{"LoneNegativeIdStillReadsTheSecond", "2 -1\nx\n",
                   opening(2) + prompt(2) + retry + reversal({"0-> ", "1-> "}), 0},
        Transcript{"LetterForSecondIdKeepsTheFirstAndDropsTheLine", "3 0 x 2\n1\n-1 -1\n",
                   opening(3) + prompt(3) + retry + listing({"0-> 1, ", "1-> ", "2-> "}) +
                       prompt(3) + reversal({"0-> ", "1-> 0, ", "2-> "}),
                   0},
        Transcript{"LetterAfterDigitsEndsTheFirstId", "3 2x 0\n1\n-1 -1\n",
                   opening(3) + prompt(3) + retry + listing({"0-> ", "1-> ", "2-> 1, "}) +
                       prompt(3) + reversal({"0-> ", "1-> 2, ", "2-> "}),
                   0},
        Transcript{"IdBeyond32BitsIsAskedAgain", "3 0 99999999999 1\n2\n-1 -1\n",
                   opening(3) + prompt(3) + retry + listing({"0-> 2, ", "1-> ", "2-> "}) +
                       prompt(3) + reversal({"0-> ", "1-> ", "2-> 0, "}),
                   0},
        Transcript{
            "RejectedPairsListTheUnchangedGraph", "3 3 0 0 1 0 1 -1 -1\n",
            opening(3) + prompt(3) + "AddEdge: edge 3, 0is out of bounds 0, 2. Abort.\n" +
                listing({"0-> ", "1-> ", "2-> "}) + prompt(3) +
                listing({"0-> 1, ", "1-> ", "2-> "}) + prompt(3) +
                "addAdj(): duplicate adjacency 1 already exists for 0. Ignorning add for 1\n" +
                listing({"0-> 1, ", "1-> ", "2-> "}) + prompt(3) +
                reversal({"0-> ", "1-> 0, ", "2-> "}),
            0},
        Transcript{"CountOfZeroRejectsEveryPair", "0\n0 0\n-1 -1\n",
                   opening(0) + prompt(0) + "AddEdge: edge 0, 0is out of bounds 0, -1. Abort.\n" +
                       listing({}) + prompt(0) + reversal({}),
                   0},
        Transcript{"CountThatIsNotANumberIsZero", "abc 4\n0 0\n-1 -1\n",
                   opening(0) + prompt(0) + retry +
                       "AddEdge: edge 0, 0is out of bounds 0, -1. Abort.\n" + listing({}) +
                       prompt(0) + reversal({}),
                   0},
        Transcript{"EndOfInputEndsThePairs", "5 0 1 1 2\n", twoPairs + twoReversed, 0},
        Transcript{"EndOfInputRightAfterAnId", "5 0 1 1 2", twoPairs + twoReversed, 0},
        Transcript{"EndOfInputInTheMiddleOfAPair", "5 0 1 1 2 3", twoPairs + twoReversed, 0},
        Transcript{"EndOfInputAfterALetterComesAfterTheRetryText", "5 0 1 1 2 3 x\n",
                   twoPairs + retry + twoReversed, 0},
        Transcript{"EndOfInputInsideAnOversizedId", "5 0 1 1 2 99999999999", twoPairs + twoReversed,
                   0},
        Transcript{"EmptyInputReversesAnEmptyGraphOfFive", "", emptyInput, 0},
        Transcript{"NegativeCountIsRefused", "-3\n0 1\n", refusal("-3"), 1},
        Transcript{"CountAboveTheMaximumIsRefused", "100000001\n", refusal("100000001"), 1},
        Transcript{"LargestCountIsRefused", "2147483647\n", refusal("2147483647"), 1},
        Transcript{"CountBeyond32BitsIsRefused", "99999999999 0 1\n", refusal("2147483647"), 1},
        Transcript{"NegativeCountBeyond32BitsIsRefused", "-99999999999\n", refusal("-2147483648"),
                   1}),
    [](const ::testing::TestParamInfo<Transcript>& info) { return info.param.name; });

// Every cut of this input ends the pairs where it falls. Its numbers have one
// digit, so no cut turns one number into another, and its count is the one
// that the program assumes when the count was never read.
TEST(Program, EndOfInputAfterAnyByteEndsTheDialogueAsTheCutInputSays) {
    const std::string input = "5\n0 1 1 2\n0 x 3\n4\n2x 4\n3\r\n9 0\t0 1\n4 4\n 3 0 -1 2\n";
    const Outcome whole = runProgram(input);
    ASSERT_EQ(transcript::fault(whole.out, whole.status), "");
    const std::string wholeDialogue = whole.out.substr(0, whole.out.find(transcript::ready));
    for (std::size_t cut = 0; cut <= input.size(); ++cut) {
        SCOPED_TRACE("input cut after " + std::to_string(cut) + " bytes");
        const Outcome run = runProgram(input.substr(0, cut), "", "", 10);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(transcript::fault(run.out, run.status), "");
        const std::string dialogue = run.out.substr(0, run.out.find(transcript::ready));
        EXPECT_EQ(wholeDialogue.compare(0, dialogue.size(), dialogue), 0) << run.out;
    }
}

// The transcript rules only prove something if they reject what is broken.
struct Broken {
    const char* name;
    std::string from, to;  // the first `from` in the example becomes `to`
    int status;
};

void PrintTo(const Broken& c, std::ostream* os) { *os << c.name; }

class TranscriptRulesTest : public ::testing::TestWithParam<Broken> {};

TEST_P(TranscriptRulesTest, RejectABrokenExample) {
    const Broken& b = GetParam();
    std::string out = example;
    ASSERT_NE(out.find(b.from), std::string::npos);
    out.replace(out.find(b.from), b.from.size(), b.to);
    EXPECT_NE(transcript::fault(out, b.status), "");
}

const std::string firstListing = listing({"0-> 1, ", "1-> ", "2-> ", "3-> ", "4-> "});

INSTANTIATE_TEST_SUITE_P(
    Rules, TranscriptRulesTest,
    ::testing::Values(Broken{"StatusOneAtTheNormalEnd", "4-> 3, \n", "4-> 3, \n", 1},
                      Broken{"VertexLineMissing", "3-> \n4-> \n", "3-> \n", 0},
                      Broken{"VerticesOutOfOrder", "2-> \n3-> \n", "3-> \n2-> \n", 0},
                      Broken{"TrailingBlankMissing", "0-> 1, \n", "0-> 1,\n", 0},
                      Broken{"IdOutOfRange", "4-> 3, \n", "4-> 5, \n", 0},
                      Broken{"IdTwiceOnALine", "0-> 1, \n1-> \n", "0-> 1, 1, \n1-> \n", 0},
                      Broken{"AcceptedPairNotAdded", "1-> 2, \n", "1-> \n", 0},
                      Broken{"BoundsMessageForAPairInRange", firstListing,
                             "AddEdge: edge 0, 1is out of bounds 0, 4. Abort.\n" + firstListing, 0},
                      Broken{"ReversalIsNotTheTranspose", "1-> 0, \n2-> 1, \n",
                             "1-> 1, \n2-> 0, \n", 0},
                      Broken{"ReversedListingCutShort", "3-> 2, \n4-> 3, \n", "3-> 2, \n", 0}),
    [](const ::testing::TestParamInfo<Broken>& info) { return info.param.name; });

// Standard input that cannot be read ends the input as an empty one does,
// instead of asking again for ever.
struct UnreadableInput {
    const char* name;
    const char* redirection;
};

void PrintTo(const UnreadableInput& c, std::ostream* os) { *os << c.name; }

class UnreadableInputTest : public ::testing::TestWithParam<UnreadableInput> {};

TEST_P(UnreadableInputTest, EndsTheInputAsAnEmptyOneDoes) {
    const UnreadableInput& c = GetParam();
    const Outcome run = runProgram("", "", "", 10, c.redirection);
    // A program that asks again writes until the timeout: only its start is shown.
    EXPECT_EQ(run.out.substr(0, 2 * emptyInput.size()), emptyInput);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Program, UnreadableInputTest,
                         ::testing::Values(UnreadableInput{"Closed", "<&-"},
                                           UnreadableInput{"ADirectory", "< /tmp"}),
                         [](const ::testing::TestParamInfo<UnreadableInput>& info) {
                             return info.param.name;
                         });

// Output that fails for good ends the program at once, whatever input is
// left: here there is no end to it. Up to a limit on the file's size the
// transcript is written as it would be.
struct FailedOutput {
    const char* name;
    std::string shellPrefix;  // feeds standard input, or limits the output
    std::string input;        // when not fed by the prefix
    std::string outPath;      // the captured output when empty
    std::string written;      // what the captured output holds
};

void PrintTo(const FailedOutput& c, std::ostream* os) { *os << c.name; }

class FailedOutputTest : public ::testing::TestWithParam<FailedOutput> {};

TEST_P(FailedOutputTest, EndsAtOnceWithFailure) {
    const FailedOutput& c = GetParam();
    // A fed standard input stays the pipe from the prefix.
    const Outcome run =
        runProgram(c.input, c.shellPrefix, c.outPath, 10, c.input.empty() ? "<&0" : "");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, c.written);
}

// The shell's ulimit -f counts blocks of 512 bytes.
const std::size_t sizeLimit = 512;

// The first bytes of the transcript of "yes 0": a count of 0, then pairs of
// 0 for ever, each rejected and followed by the empty listing.
std::string endlessZeros() {
    std::string text = opening(0) + prompt(0);
    while (text.size() < sizeLimit)
        text += "AddEdge: edge 0, 0is out of bounds 0, -1. Abort.\n" + listing({}) + prompt(0);
    return text.substr(0, sizeLimit);
}

// A graph with no pairs whose reversed listing is cut by the limit.
std::string emptyReversal(int n) {
    std::string text = opening(n) + prompt(n) + transcript::ready + transcript::header;
    for (int v = 0; v < n; ++v) text += std::to_string(v) + "-> \n";
    return text.substr(0, sizeLimit);
}

INSTANTIATE_TEST_SUITE_P(
    Program, FailedOutputTest,
    ::testing::Values(FailedOutput{"FullDiskAndEndlessPairs", "yes 0 |", "", "/dev/full", ""},
                      FailedOutput{"FullDiskAndEndlessRetries", "yes x |", "", "/dev/full", ""},
                      FailedOutput{"SizeLimitAndEndlessPairs", "ulimit -f 1; yes 0 |", "", "",
                                   endlessZeros()},
                      FailedOutput{"SizeLimitInTheReversedListing", "ulimit -f 1;", "100 -1 -1\n",
                                   "", emptyReversal(100)}),
    [](const ::testing::TestParamInfo<FailedOutput>& info) { return info.param.name; });

TEST(Program, EndsWithFailureWhenItsOutputCannotBeWritten) {
    const Outcome run = runProgram("5 0 1 1 2 -1 -1\n", "", "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
}

// The limits fit the first graph's 800 MB array of heads but not two of them, or not one.
TEST(Program, EndsWithAMessageWhenAGraphCannotBeCreated) {
    if (underAddressSanitizer() || *wrapper() != '\0')
        GTEST_SKIP() << "the sanitizer's or the wrapper's own reservations exceed any such limit";
    const std::string count = "100000000";
    const std::string countAccepted =
        banner + "NOTE: All vertex IDs must be from zero to 99999999 (inclusive)\n";

    Outcome run = runProgram(count + "\n", "ulimit -v 400000;");
    EXPECT_EQ(run.out,
              countAccepted + "Not enough memory for a graph of 100000000 nodes. Abort.\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");

    run = runProgram(count + " -1 -1\n", "ulimit -v 1200000;");
    EXPECT_EQ(run.out, countAccepted + invitation + prompt(100000000) + transcript::ready +
                           "Not enough memory to reverse a graph of 100000000 nodes. Abort.\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
}

// A dialogue of random pairs, the same on every machine: MINSTD's generator
// draws each id, as the benchmarks' dialogues do.
std::string randomDialogue(int n, int pairs) {
    std::string text = std::to_string(n) + "\n";
    long long x = 1;
    const auto next = [&x, n] {
        x = x * 48271 % 2147483647;
        return std::to_string(x % n);
    };
    for (int p = 0; p < pairs; ++p) {
        const std::string from = next();
        text += from + " " + next() + "\n";
    }
    return text + "-1 -1\n";
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// What the program did under a limit on its memory, held against what it
// writes without one: the same, or the same up to where memory ran out, then
// the one line that says so, at the place where the step that needed the
// memory writes, with status 1. Returns "" or what is wrong.
std::string memoryFault(const Outcome& run, const std::string& whole, int n) {
    if (!run.err.empty()) return "standard error: " + run.err;
    if (run.status == 0) return run.out == whole ? "" : "status 0 with another transcript";
    if (run.status != 1) return "status " + std::to_string(run.status);
    const std::string nodes = std::to_string(n) + " nodes. Abort.\n";
    const std::array<std::pair<std::string, std::string>, 3> ends = {
        {{" (inclusive)\n", "Not enough memory for a graph of " + nodes},
         {prompt(n), "Not enough memory to add an edge to a graph of " + nodes},
         {transcript::ready, "Not enough memory to reverse a graph of " + nodes}}};
    for (const auto& [after, line] : ends) {
        if (!endsWith(run.out, line)) continue;
        const std::string before = run.out.substr(0, run.out.size() - line.size());
        if (!endsWith(before, after)) return "\"" + line + "\" after another text";
        return whole.compare(0, before.size(), before) == 0 ? "" : "another transcript before it";
    }
    return "status 1 without the line that says memory ran out";
}

// Limits on the address space from the largest that stops the dialogue down
// to one under which not even its graph can be made. The dialogue needs some
// 40 KB beyond what the program needs to start; glibc's malloc is told to
// grow its heap a page at a time, so that a limit falls between any two of
// its allocations.
TEST(Program, EndsWithOneLineWhereverMemoryRunsOut) {
    if (underAddressSanitizer() || *wrapper() != '\0')
        GTEST_SKIP() << "the sanitizer's or the wrapper's own reservations exceed any such limit";
    // Few lines for many nodes: every line is a write of its own.
    const int n = 40;
    const std::string input = randomDialogue(n, 800);
    const std::string whole = runProgram(input).out;
    const auto under = [&input](long kilobytes) {
        return runProgram(input,
                          "export MALLOC_TOP_PAD_=0; ulimit -v " + std::to_string(kilobytes) + ";");
    };
    const auto completes = [&](long kilobytes) {
        const Outcome run = under(kilobytes);
        return run.status == 0 && run.out == whole;
    };

    // Down to the last limit that lets the dialogue complete: halving, then
    // in steps smaller than the memory the dialogue needs, so that none steps
    // over all of it. Each stage starts one step above the last success of
    // the one before: a limit barely above the program's start leaves the C++
    // runtime without its reserve for exceptions, which frees that memory for
    // the dialogue, and such a success may stand below.
    long lowest = 65536;
    ASSERT_TRUE(completes(lowest));
    while (completes(lowest / 2)) lowest /= 2;
    for (const long step : {256L, 16L}) {
        long at = lowest;
        while (at > step && completes(at - step)) at -= step;
        if (at != lowest) lowest = at + step;
    }

    bool edgeRanOut = false;
    bool reversalRanOut = false;
    for (long kilobytes = lowest; kilobytes > 0; kilobytes -= 4) {
        SCOPED_TRACE("under a limit of " + std::to_string(kilobytes) + " KB");
        const Outcome run = under(kilobytes);
        EXPECT_EQ(memoryFault(run, whole, n), "");
        edgeRanOut = edgeRanOut || run.out.find("to add an edge") != std::string::npos;
        reversalRanOut = reversalRanOut || run.out.find("to reverse") != std::string::npos;
        if (run.out.find(transcript::invitation) == std::string::npos) {
            EXPECT_NE(run.out.find("for a graph"), std::string::npos);
            break;
        }
    }
    EXPECT_TRUE(edgeRanOut);
    EXPECT_TRUE(reversalRanOut);
}

}  // namespace
