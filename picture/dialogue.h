// A dialogue of graph-reversal as its transcript shows it: the count, every
// pair and what the program did with it, and whether the reversal followed;
// with the message that the program wrote for a rejected pair.
#ifndef PICTURE_DIALOGUE_H
#define PICTURE_DIALOGUE_H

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

// The number of pairs that added an adjacency: the edges of the graph.
int addedCount(const Dialogue& dialogue);

// The message that the program wrote for a rejected pair, without its end of
// line; empty for an added one.
std::string messageText(const Pair& pair, int vertexCount);

}  // namespace picture

#endif
