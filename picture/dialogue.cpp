/*
 * Counts the pairs that became edges and rebuilds the text a rejected pair got, going by each
 * pair's recorded outcome without checking it against a graph.
 */
#include "dialogue.h"

#include <algorithm>

#include "numbers.h"
#include "texts.h"

namespace picture {

int addedCount(const Dialogue& dialogue) {
    return static_cast<int>(
        std::count_if(dialogue.pairs.begin(), dialogue.pairs.end(),
                      [](const Pair& pair) { return pair.outcome == Pair::Outcome::added; }));
}

std::string messageText(const Pair& pair, int vertexCount) {
    using namespace texts;
    switch (pair.outcome) {
        case Pair::Outcome::outOfBounds:
            // The last number is the highest vertex: 4 for a vertexCount of 5.
            return join({boundsStart, decimal(pair.from), separator, decimal(pair.to), boundsMiddle,
                         decimal(vertexCount - 1), abortEnd});
        case Pair::Outcome::duplicate:
            // `to` comes first and again last: the pair 2, 7 gives 7, 2, 7.
            return join({duplicateStart, decimal(pair.to), duplicateMiddle, decimal(pair.from),
                         duplicateEnd, decimal(pair.to)});
        case Pair::Outcome::added:
            break;
    }
    return {};
}

}  // namespace picture
