/*
 * Turns a dialogue's pairs into numbered steps and works out, for a given step, the words, the
 * legend marks, each edge's look and the adjacency lists. The constructor does the ordering once:
 * it puts the added pairs into `walk`, the order of the reversal, and records where each entry
 * stands in its list. The queries only read this, so steps can be asked for in any order. They
 * divide the steps alike: 0 is the empty graph, then one step per pair, then, where there is a
 * reversal, its start and one step per entry of `walk`.
 */
#include "lesson.h"

#include <algorithm>
#include <cstddef>

#include "listing.h"
#include "texts.h"

namespace picture {

namespace {

std::string joined(const std::string& a, const std::string& b) {
    return a.empty() || b.empty() ? a + b : a + " " + b;
}

// The program's lines: `count` retry texts, then `rest`.
std::string programLines(int count, const std::string& rest) {
    std::string text;
    for (int i = 0; i < count; ++i) text += std::string(texts::retry) + "\n";
    text += rest;
    // Without a `rest`, the line feed after the last retry text would end the message in an empty
    // line.
    if (rest.empty() && !text.empty()) text.pop_back();
    return text;
}

// What a student may misread in retry texts: the program dropped what it
// could not read, and then `then`.
std::string retryNote(int count, const std::string& then) {
    const std::string times = count == 1 ? "" : " (" + std::to_string(count) + " times)";
    return "Not a whole number" + times + ": the program dropped the rest of the line, then " +
           then + ".";
}

// At least one end of `pair` must be `vertexCount` or more, since `bad[0]` is read unchecked. An
// end that stands twice is named once: with 3 vertices, the pair 5 5 gives "5 is not a vertex".
std::string outOfBoundsNote(int vertexCount, const Pair& pair) {
    std::vector<int> bad;
    for (const int id : {pair.from, pair.to})
        if (id >= vertexCount && std::find(bad.begin(), bad.end(), id) == bad.end())
            bad.push_back(id);
    const std::string which = bad.size() == 1 ? std::to_string(bad[0]) + " is not a vertex"
                                              : std::to_string(bad[0]) + " and " +
                                                    std::to_string(bad[1]) + " are not vertices";
    const std::string vertices = vertexCount == 0 ? "the graph has none"
                                 : vertexCount == 1
                                     ? "the only vertex is 0"
                                     : "the vertices are 0 to " + std::to_string(vertexCount - 1);
    return which + ": " + vertices +
           ". The program goes on despite its \"Abort.\": it drops the pair.";
}

std::string edgeText(int from, int to) {
    return std::to_string(from) + " -> " + std::to_string(to);
}

}  // namespace

// The switch has no default, and `current` leaves it for the return at the end, so every path
// returns a text.
const char* legendWords(Mark mark) {
    switch (mark) {
        case Mark::edge:
            return "edge";
        case Mark::added:
            return "just added (red, dashed)";
        case Mark::existing:
            return "already there (blue, dotted)";
        case Mark::toTurn:
            return "still to turn (grey)";
        case Mark::turned:
            return "turned";
        case Mark::current:
            break;
    }
    return "turned now (red, dashed)";
}

std::string lineText(int v, const std::vector<int>& list) {
    std::string text;
    writeLineStart(text, v);
    for (const int id : list) writeEntry(text, id);
    return text;
}

// Members are initialised in the order the header declares them, so `pairCount` is set before
// `reversalStart` and `last` read it. Three pairs, two of them added, give a reversal that starts
// at step 4 and a last step of 6.
Lesson::Lesson(const Dialogue& d)
    : dialogue(d),
      inList(d.pairs.size(), -1),
      addedBefore(d.pairs.size() + 1, 0),
      pairCount(static_cast<int>(d.pairs.size())),
      reversalStart(d.reversed ? pairCount + 1 : -1),
      last(pairCount) {
    // Holds the indices of the added pairs by source. Added pairs 2 -> 0, 0 -> 1 and 2 -> 1, in
    // this order, give a `walk` of 1, 0, 2 and an `inList` of 0, 0, 1. An added pair's source is
    // used as an index unchecked, so it must be below `vertexCount`.
    std::vector<std::vector<int>> bySource(static_cast<std::size_t>(d.vertexCount));
    for (std::size_t k = 0; k < d.pairs.size(); ++k) {
        const bool added = d.pairs[k].outcome == Pair::Outcome::added;
        // Set before the `continue`, so that a rejected pair carries the count on to the next
        // step.
        addedBefore[k + 1] = addedBefore[k] + (added ? 1 : 0);
        if (!added) continue;
        std::vector<int>& list = bySource[static_cast<std::size_t>(d.pairs[k].from)];
        inList[k] = static_cast<int>(list.size());
        list.push_back(static_cast<int>(k));
    }
    // Ascending sources here are what make each reversed list ascending, as the reversal appends
    // the sources in this order.
    for (const std::vector<int>& list : bySource) walk.insert(walk.end(), list.begin(), list.end());
    // `walk` is filled even without a reversal, because `pairThatAdded` searches it; only the
    // steps that turn edges depend on `reversed`.
    if (d.reversed) last = reversalStart + static_cast<int>(walk.size());
}

const Pair* Lesson::pairTakenAt(int k) const {
    return k >= 1 && k <= pairCount ? &dialogue.pairs[static_cast<std::size_t>(k - 1)] : nullptr;
}

// The step that starts the reversal turns nothing and gives -1; the one after it gives `walk[0]`.
// There is no upper check, so `k` must not pass `last`.
int Lesson::turnedAt(int k) const {
    return reversalStart != -1 && k > reversalStart
               ? walk[static_cast<std::size_t>(k - reversalStart - 1)]
               : -1;
}

// Gives an index into `dialogue.pairs`, not a step number, which is one more. `looks` and `lists`
// use the result as an index without testing for -1, so a pair marked as a duplicate must have its
// equal among the added ones.
int Lesson::pairThatAdded(const Pair& duplicate) const {
    for (const int k : walk) {
        const Pair& pair = dialogue.pairs[static_cast<std::size_t>(k)];
        if (pair.from == duplicate.from && pair.to == duplicate.to) return k;
    }
    return -1;
}

Said Lesson::said(int k) const {
    const int vertexCount = dialogue.vertexCount;
    const int edgeCount = static_cast<int>(walk.size());
    const Pair* const pair = pairTakenAt(k);
    const int turned = turnedAt(k);
    Said said;
    // The order of these cases matters: `turned` is -1 at the steps of the pairs too, so it means
    // the start of the reversal only once step 0 and the pairs are ruled out.
    if (k == 0) {
        said.caption = "Start: " + std::to_string(vertexCount) +
                       (vertexCount == 1 ? " vertex" : " vertices") + ", no edges";
    } else if (pair != nullptr) {
        const bool added = pair->outcome == Pair::Outcome::added;
        said.caption =
            "Pair " + std::to_string(k) + " of " + std::to_string(pairCount) + ": " +
            (added ? edgeText(pair->from, pair->to) + " added"
                   : std::to_string(pair->from) + " " + std::to_string(pair->to) + " rejected");
        said.message = programLines(pair->retries, messageText(*pair, vertexCount));
        std::string why;
        if (pair->outcome == Pair::Outcome::outOfBounds) why = outOfBoundsNote(vertexCount, *pair);
        if (pair->outcome == Pair::Outcome::duplicate)
            why = "The edge " + edgeText(pair->from, pair->to) + " is already there: pair " +
                  std::to_string(pairThatAdded(*pair) + 1) + " added it. It is marked.";
        said.note =
            joined(pair->retries == 0
                       ? ""
                       : retryNote(pair->retries, "read " + std::to_string(pair->from) + " and " +
                                                      std::to_string(pair->to) + " as this pair"),
                   why);
    } else if (turned == -1) {
        const int retries = dialogue.retriesAtEnd;
        said.caption = "Reversal: the reversed graph starts empty";
        said.message = programLines(retries, std::string(texts::ready));
        said.note = joined(
            retries == 0 ? "" : retryNote(retries, "read the negative pair that ends the pairs"),
            edgeCount == 0   ? "The graph has no edges, so the reversed graph stays empty."
            : edgeCount == 1 ? "Its one edge is turned next."
                             : "Its " + std::to_string(edgeCount) +
                                   " edges are turned one by one, from the lowest source up.");
    } else {
        const Pair& edge = dialogue.pairs[static_cast<std::size_t>(turned)];
        said.caption = "Reversal, edge " + std::to_string(k - reversalStart) + " of " +
                       std::to_string(edgeCount) + ": " + edgeText(edge.from, edge.to) +
                       " becomes " + edgeText(edge.to, edge.from);
        said.note = std::to_string(edge.from) + " goes at the end of the list of " +
                    std::to_string(edge.to) + " in the reversed graph.";
    }
    // Added to whatever the step already says, since the last step may be of any kind: step 0
    // where there are no pairs and no reversal, or the reversal's start where no edge was added.
    if (k == last)
        said.note =
            joined(said.note, reversalStart == -1 ? "The transcript ends before the reversal."
                                                  : "The reversal is complete: every list is in "
                                                    "ascending order.");
    return said;
}

// Pushes the marks in the order of the legend, and only those that some edge has at this step.
std::vector<Mark> Lesson::marks(int k) const {
    std::vector<Mark> drawn;
    if (inReversal(k)) {
        const int turned = k - reversalStart;
        const bool current = turnedAt(k) != -1;
        if (turned < static_cast<int>(walk.size())) drawn.push_back(Mark::toTurn);
        // The edge being turned is counted in `turned` but has its own mark, so at the first
        // turning step, where `turned` is 1, no other edge is turned yet.
        if (turned > (current ? 1 : 0)) drawn.push_back(Mark::turned);
        if (current) drawn.push_back(Mark::current);
        return drawn;
    }
    const Pair* const pair = pairTakenAt(k);
    int plain = addedBefore[static_cast<std::size_t>(std::min(k, pairCount))];
    const bool added = pair != nullptr && pair->outcome == Pair::Outcome::added;
    const bool duplicate = pair != nullptr && pair->outcome == Pair::Outcome::duplicate;
    // The count includes the edge that gets the special mark, be it just added or already there.
    // After 0 1 and a second 0 1, step 2 counts one edge, `plain` falls to 0 and only `existing`
    // is drawn.
    if (added || duplicate) --plain;
    if (plain > 0) drawn.push_back(Mark::edge);
    if (added) drawn.push_back(Mark::added);
    if (duplicate) drawn.push_back(Mark::existing);
    return drawn;
}

std::vector<Look> Lesson::looks(int k) const {
    std::vector<Look> looks(dialogue.pairs.size(), Look::hidden);
    if (inReversal(k)) {
        const int turned = k - reversalStart;
        for (std::size_t i = 0; i < walk.size(); ++i)
            looks[static_cast<std::size_t>(walk[i])] =
                static_cast<int>(i) >= turned ? Look::toTurn : Look::turned;
        // Overwrites the `turned` that the loop gave this edge. At the reversal's start `turned`
        // is 0 and `turnedAt` gives -1, which must not become an index.
        if (turned > 0) looks[static_cast<std::size_t>(turnedAt(k))] = Look::current;
        return looks;
    }
    for (int i = 0; i < std::min(k, pairCount); ++i)
        if (dialogue.pairs[static_cast<std::size_t>(i)].outcome == Pair::Outcome::added)
            looks[static_cast<std::size_t>(i)] = Look::edge;
    const Pair* const pair = pairTakenAt(k);
    if (pair != nullptr && pair->outcome == Pair::Outcome::added)
        looks[static_cast<std::size_t>(k - 1)] = Look::added;
    if (pair != nullptr && pair->outcome == Pair::Outcome::duplicate)
        looks[static_cast<std::size_t>(pairThatAdded(*pair))] = Look::existing;
    return looks;
}

// Replays the pairs from the beginning for each call, so no step depends on another having been
// asked for. In the reversal the original graph stays complete while `reversed` grows by one entry
// a step.
Lists Lesson::lists(int k) const {
    Lists lists;
    const auto count = static_cast<std::size_t>(dialogue.vertexCount);
    lists.graph.resize(count);
    lists.reversed.resize(count);
    for (int i = 0; i < std::min(k, pairCount); ++i) {
        const Pair& pair = dialogue.pairs[static_cast<std::size_t>(i)];
        if (pair.outcome == Pair::Outcome::added)
            lists.graph[static_cast<std::size_t>(pair.from)].push_back(pair.to);
    }
    const int turned = inReversal(k) ? k - reversalStart : 0;
    for (int i = 0; i < turned; ++i) {
        const Pair& pair =
            dialogue.pairs[static_cast<std::size_t>(walk[static_cast<std::size_t>(i)])];
        lists.reversed[static_cast<std::size_t>(pair.to)].push_back(pair.from);
    }
    const Pair* const pair = pairTakenAt(k);
    const int turnedPair = turnedAt(k);
    if (turnedPair != -1) {
        const Pair& edge = dialogue.pairs[static_cast<std::size_t>(turnedPair)];
        // The original list is already full here, so the entry's place comes from `inList`; in the
        // reversed list the entry was just appended and is the last.
        lists.graphMark = {edge.from, inList[static_cast<std::size_t>(turnedPair)]};
        lists.reversedMark = {
            edge.to,
            static_cast<int>(lists.reversed[static_cast<std::size_t>(edge.to)].size()) - 1};
    } else if (pair != nullptr && pair->outcome == Pair::Outcome::added) {
        lists.graphMark = {
            pair->from,
            static_cast<int>(lists.graph[static_cast<std::size_t>(pair->from)].size()) - 1};
    } else if (pair != nullptr && pair->outcome == Pair::Outcome::duplicate) {
        // The mark goes to the entry the earlier pair made, which later entries may have followed.
        lists.graphMark = {pair->from, inList[static_cast<std::size_t>(pairThatAdded(*pair))]};
    }
    return lists;
}

// Entries are only ever appended, so the lists of the last step hold the longest lines. The search
// starts from the empty line of the number after the last vertex, which gives a width even when
// there are no vertices.
std::size_t Lesson::widestLine() const {
    const Lists end = lists(last);
    std::size_t widest = lineText(dialogue.vertexCount, {}).size();
    for (int v = 0; v < dialogue.vertexCount; ++v) {
        const auto at = static_cast<std::size_t>(v);
        widest = std::max(
            {widest, lineText(v, end.graph[at]).size(), lineText(v, end.reversed[at]).size()});
    }
    return widest;
}

}  // namespace picture
