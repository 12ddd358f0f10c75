// The transcript reader of graph-picture: it takes what graph-reversal wrote
// and turns it back into the steps of the dialogue, checking every listing on
// the way. It needs nothing but the standard library, so that it can be used
// and tested without Graphviz. This file, with transcript.cpp, owns the
// grammar of a transcript; the reader's other parts are the program's texts
// (texts.h), its numbers (numbers.h), the dialogue it reads into
// (dialogue.h), line input and the scanner (line_input.h), the rows that a
// terminal wrapped (wrapped.h), the input typed in a copy of a terminal
// (typed_input.h) and the listings (listing.h).
#ifndef PICTURE_TRANSCRIPT_H
#define PICTURE_TRANSCRIPT_H

#include <climits>
#include <istream>
#include <string>

#include "dialogue.h"
#include "texts.h"

namespace picture {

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
// is read in large blocks; only the lists of the graph, one listing's text
// and the ids typed ahead of the program's reads are kept, never the
// transcript, and a prompt's line of any number of retry texts is scanned,
// never stored.
//
// Besides the program's own output it reads copies of a terminal: input
// typed where the program waited (after the count's question, a prompt or a
// retry text), with its line break; trailing blanks removed or added, CR LF
// line ends, a UTF-8 byte-order mark; long lines wrapped into rows of a
// window at least 20 columns wide; lines of the shell before the banner
// (which must start on one of the first `shellLines` + 1 lines) and one line
// after the last line the program writes. A line that begins as the listing's header
// or the announcement of the reversal does is the program's, never typed.
// Typed input is followed as the program reads it: what a line holds beyond
// the reads due is read at the next prompts, which show no echo of it, and
// a text that is not an int makes the program retry, dropping the rest of
// its line. The count and every pair that the program reads from typed
// lines must be those that its answers show.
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
// the program had no memory for an edge or the reversal: the dialogue then holds the
// pairs whose text is complete, and is not reversed. The program ends every
// line with a line feed, so a last line without one is cut: it is checked as
// far as it goes, and the pair (or the reversal) it belongs to is dropped.
Reading readTranscript(std::istream& in, Dialogue& dialogue, const Limits& limits = {});

// Told of each step of a dialogue as soon as its text has been read: the
// count, each pair with its listing, the reversal.
class StepObserver {
public:
    StepObserver() = default;
    StepObserver(const StepObserver&) = delete;
    StepObserver& operator=(const StepObserver&) = delete;
    virtual ~StepObserver() = default;

    // `dialogue` as far as it has been read.
    virtual void stepRead(const Dialogue& dialogue) = 0;
};

// As readTranscript, of a text that is still arriving, as a session is typed:
// `in` gives what has arrived at each read, waiting only for its first byte,
// and gives nothing only at the end. `observer` is told of each step as it
// completes, without waiting for the rest of the text.
Reading followTranscript(std::istream& in, Dialogue& dialogue, const Limits& limits,
                         StepObserver& observer);

}  // namespace picture

#endif
