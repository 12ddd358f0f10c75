// The transcript reader of graph-picture: it takes what graph-reversal wrote
// and turns it back into the steps of the dialogue, checking every listing on
// the way. It needs nothing but the standard library, so that it can be used
// and tested without Graphviz.
#ifndef PICTURE_TRANSCRIPT_H
#define PICTURE_TRANSCRIPT_H

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace picture {

// One pair that the dialogue handled, in the order the user entered them.
struct Pair {
    enum class Outcome {
        added,        // `to` was appended to the list of `from`
        outOfBounds,  // rejected by addEdge: from or to is not a vertex
        duplicate,    // rejected by addAdj: `to` is already in the list of `from`
    };
    Outcome outcome;
    int from;
    int to;
};

// A dialogue as its transcript shows it: the graph of vertexCount vertices
// starts empty, every pair is one step, and the reversal, when the transcript
// reaches it, is the last.
struct Dialogue {
    int vertexCount = 0;
    std::vector<Pair> pairs;
    bool reversed = false;  // false when the transcript ends before the reversal
};

// The outcome of reading a transcript.
struct Reading {
    bool ok = false;
    int line = 0;         // when not ok: the line (from 1) where the text stops being a transcript
    std::string problem;  // when not ok: what was expected there, as a short phrase
    bool noGraph =
        false;         // when not ok: the text is a transcript, but of no graph, as `problem` says
    std::string note;  // when ok: set when the transcript is cut short, and says where
};

// Reads a whole transcript from `in` into `dialogue`, which it replaces. The
// text is read as a stream, line by line; only the lists of the graph are
// kept, never the text.
//
// Not ok, with the line and what was expected there: any text that is not
// graph-reversal's output, a listing other than the one the steps give, a
// message that is not due, text after the last line the program writes, a
// line longer than any the program writes for the graph, or an end before
// the invitation to enter pairs (the program writes it once the graph
// exists). The problem reads after "expected "; where the text ends too
// early, the line is its last. Not ok and noGraph, with the line and what
// happened, for a true transcript that holds no graph: a refused count, or
// no memory for the graph.
//
// Ok with a note when the text ends before the reversed listing is complete,
// or the program had no memory for the reversal: the dialogue then holds the
// pairs whose text is complete, and is not reversed. The program ends every
// line with a line feed, so a last line without one is cut: it is checked as
// far as it goes, and the pair (or the reversal) it belongs to is dropped, the
// prompt's line of an interrupted program included.
Reading readTranscript(std::istream& in, Dialogue& dialogue);

// The number of pairs that added an adjacency: the edges of the graph.
int addedCount(const Dialogue& dialogue);

// One list of ids per vertex.
using Lists = std::vector<std::vector<int>>;

// The lists after the first `pairCount` pairs of the dialogue, one for every
// vertex; the pairs are taken to be as readTranscript gives them.
Lists listsAfter(const Dialogue& dialogue, std::size_t pairCount);

// The reversal of `lists`: every entry v in the list of u becomes u in the
// list of v, each list in ascending order, as Graph::reverse builds it.
Lists reversed(const Lists& lists);

// The listing of `lists` exactly as printAdj writes it, header included.
std::string listingText(const Lists& lists);

// The message that the program wrote for a rejected pair, without its end of
// line; empty for an added one.
std::string messageText(const Pair& pair, int vertexCount);

}  // namespace picture

#endif
