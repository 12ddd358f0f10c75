// The transcript reader of graph-picture: it takes what graph-reversal wrote
// and turns it back into the steps of the dialogue, checking every listing on
// the way. It needs nothing but the standard library, so that it can be used
// and tested without Graphviz.
#ifndef PICTURE_TRANSCRIPT_H
#define PICTURE_TRANSCRIPT_H

#include <climits>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace picture {

// The texts of graph-reversal, each as it stands on its line, without the
// line feeds around it; numbers go between the pieces of a text.
namespace texts {

inline constexpr std::string_view bannerTitle = "Directed Graphs - Graph Reversal (Solution) ";
inline constexpr std::string_view bannerExample =
    "You can copy/paste example: 5 0 1 1 2 2 3 3 4 -1 -1";
inline constexpr std::string_view question = " How many nodes do you want in your graph(ex: 5)? ";
inline constexpr std::string_view noteStart = "NOTE: All vertex IDs must be from zero to ";
inline constexpr std::string_view noteEnd = " (inclusive)";
// The program refuses any larger count, and says so.
inline constexpr int maxVertexCount = 100000000;
inline constexpr std::string_view refusalStart = "The number of nodes must be from 0 to ";
inline constexpr std::string_view refusalMiddle = ", not ";
inline constexpr std::string_view abortEnd = ". Abort.";
inline constexpr std::string_view noMemoryStart = "Not enough memory for a graph of ";
inline constexpr std::string_view noMemoryToReverseStart =
    "Not enough memory to reverse a graph of ";
inline constexpr std::string_view nodesEnd = " nodes. Abort.";
inline constexpr std::string_view invitation =
    "Enter pairs of ids, or any negative pair of values when done entering pairs";
inline constexpr std::string_view promptStart =
    "Enter 2 vertex IDs (an edge pair), each between 0 and ";
inline constexpr std::string_view promptEnd = " (separated by a space, then return): ";
inline constexpr std::string_view retry = "That's not an integer - please try again: ";
inline constexpr std::string_view boundsStart = "AddEdge: edge ";
inline constexpr std::string_view boundsMiddle = "is out of bounds 0, ";
inline constexpr std::string_view duplicateStart = "addAdj(): duplicate adjacency ";
inline constexpr std::string_view duplicateMiddle = " already exists for ";
inline constexpr std::string_view duplicateEnd = ". Ignorning add for ";
inline constexpr std::string_view header =
    "Adjacencies: All Vertices and their respective adj lists:";
inline constexpr std::string_view ready = "Ready to reverse the graph";
inline constexpr std::string_view arrow = "-> ";
inline constexpr std::string_view separator = ", ";

}  // namespace texts

// One pair that the dialogue handled, in the order the user entered them.
struct Pair {
    enum class Outcome {
        added,        // `to` was appended to the list of `from`
        outOfBounds,  // rejected by addEdge: from or to is not a vertex
        duplicate,    // rejected by addAdj: `to` is already in the list of `from`
    };
    Outcome outcome = Outcome::added;
    int from = 0;
    int to = 0;
    int retries = 0;  // the retry texts that the program wrote before it read this pair
};

// A dialogue as its transcript shows it: the graph of vertexCount vertices
// starts empty, every pair is one step, and the reversal, when the transcript
// reaches it, is the last.
struct Dialogue {
    int vertexCount = 0;
    std::vector<Pair> pairs;
    bool reversed = false;  // false when the transcript ends before the reversal
    int retriesAtEnd = 0;   // the retry texts before the pair that ended the pairs
};

// The largest graph that the caller takes. Reading stops as soon as a
// transcript's graph is seen to be larger: at the count for its vertices, at
// the first listing beyond the limit for its edges.
struct Limits {
    int maxVertices = texts::maxVertexCount;
    int maxEdges = INT_MAX;
};

// How many lines of the shell may stand before the banner in a copy of a
// terminal.
inline constexpr int shellLines = 10;

// The outcome of reading a transcript.
struct Reading {
    enum class State {
        whole,           // a whole transcript, the reversal included
        cutShort,        // a transcript that ends early; `detail` says where
        notATranscript,  // `detail` says what was expected at `line`, after "expected "
        noGraph,   // a true transcript of a dialogue that never had a graph; `detail` says why
        tooLarge,  // the graph is over the limits; `detail` says "this graph has ..."
    };
    State state = State::notATranscript;
    int line = 0;  // the line (from 1) where reading stopped
    std::string detail;
};

// Reads a transcript from `in` into `dialogue`, which it replaces. The text
// is read in large blocks; only the lists of the graph and one listing's
// text are kept, never the transcript, and a prompt's line of any number of
// retry texts is scanned, never stored.
//
// Besides the program's own output it reads copies of a terminal: input
// typed where the program waited (after the count's question, a prompt or a
// retry text), with its line break; trailing blanks removed, CR LF line ends,
// a UTF-8 byte-order mark; lines of the shell before the banner (which must
// start on one of the first `shellLines` + 1 lines) and one line after the
// last line the program writes. A line that begins as the listing's header
// or the announcement of the reversal does is the program's, never typed.
// Typed input is followed as the program reads it: what a line holds beyond
// the reads due is read at the next prompts, which show no echo of it, and
// a text that is not an int makes the program retry, dropping the rest of
// its line. Where the program waited for the count or a whole pair, all
// typed before read, a line that holds one integer alone, or two, must be
// the count or the pair that the transcript shows next.
//
// Not a transcript, with the line and what was expected there: any text that
// is not graph-reversal's output or such a copy, a listing other than the one
// the steps give, a message that is not due, more text after the end, a line
// longer than the program writes for the graph (or a person types), or an end
// before the invitation to enter pairs. Where the text ends too early, the
// line is its last. No graph: a refused count, or no memory for the graph.
// Too large: a graph over the limits, at the note of its count or at the
// listing that adds one edge too many.
//
// Cut short when the text ends before the reversed listing is complete, or
// the program had no memory for the reversal: the dialogue then holds the
// pairs whose text is complete, and is not reversed. The program ends every
// line with a line feed, so a last line without one is cut: it is checked as
// far as it goes, and the pair (or the reversal) it belongs to is dropped.
Reading readTranscript(std::istream& in, Dialogue& dialogue, const Limits& limits = {});

// The number of pairs that added an adjacency: the edges of the graph.
int addedCount(const Dialogue& dialogue);

// The message that the program wrote for a rejected pair, without its end of
// line; empty for an added one.
std::string messageText(const Pair& pair, int vertexCount);

}  // namespace picture

#endif
