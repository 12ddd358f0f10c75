// The steps of a dialogue as a lesson shows them, one after another: what
// each says, the marks its drawing uses with the legend's words for them,
// how every edge is drawn, and the adjacency lists with the entries it
// marks. The step-through page works out the same from the same pairs in
// its script; the slide deck's test holds the two to the same words.
#ifndef PICTURE_LESSON_H
#define PICTURE_LESSON_H

#include <string>
#include <vector>

#include "dialogue.h"

namespace picture {

// The marks of a drawing, in the legend's order.
enum class Mark { edge, added, existing, toTurn, turned, current };

// The legend's words for a mark.
const char* legendWords(Mark mark);

// What a step says: its caption, the program's own lines for it (its retry
// texts, a rejection, the announcement of the reversal), and a plain
// explanation.
struct Said {
    std::string caption;
    std::string message;
    std::string note;
};

// How a step draws an edge: not yet, or with the mark it has.
enum class Look { hidden, edge, added, existing, toTurn, turned, current };

// An entry that a step marks in a list: the list's vertex and the entry's
// place in it; vertex -1 where it marks none.
struct Marked {
    int vertex = -1;
    int entry = -1;
};

// The adjacency lists at a step, before the reversal and in it, with the
// entry marked in each.
struct Lists {
    std::vector<std::vector<int>> graph, reversed;
    Marked graphMark, reversedMark;
};

class Lesson {
    const Dialogue& dialogue;
    std::vector<int> walk;         // the added pairs in the order the reversal turns them
    std::vector<int> inList;       // by pair: where its entry stands in its source's list
    std::vector<int> addedBefore;  // by step: the edges the first k pairs added
    int pairCount;
    int reversalStart;  // the step that starts the reversal; -1 when there is none
    int last;

    const Pair* pairTakenAt(int k) const;
    int turnedAt(int k) const;  // the pair whose edge step k turns, or -1
    int pairThatAdded(const Pair& duplicate) const;

public:
    // The lesson of `dialogue`, which must outlive it.
    explicit Lesson(const Dialogue& dialogue);

    // Step 0 is the empty graph, step k the graph after pair k; then, where
    // the transcript reaches it, the reversal starts and every edge is turned,
    // sources ascending and each source's list in its own order.
    int lastStep() const { return last; }
    bool inReversal(int k) const { return reversalStart != -1 && k > pairCount; }

    Said said(int k) const;
    std::vector<Mark> marks(int k) const;
    // By pair, as in dialogue.pairs.
    std::vector<Look> looks(int k) const;
    Lists lists(int k) const;
    // The length of the longest line that any step lists.
    std::size_t widestLine() const;
};

// A list as the program writes it: "v-> a, b, ".
std::string lineText(int v, const std::vector<int>& list);

}  // namespace picture

#endif
