/*
 * Keeps a graph's adjacency lists together with the text of their listing, and compares incoming
 * bytes with that text instead of parsing them. `ListedGraph` changes the lists and the text in
 * the same call, so the two agree. `ListingText` records the offset of each line's feed, which
 * tells it where an entry goes and which line a difference belongs to.
 */
#include "listing.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "numbers.h"
#include "texts.h"

namespace picture {

namespace {

// How many bytes `a` and `b` have in common at their start: compared in
// blocks with memcmp, which is many times faster than byte by byte.
std::size_t commonLength(std::string_view a, std::string_view b) {
    const std::size_t block = 256;
    const std::size_t length = std::min(a.size(), b.size());
    std::size_t common = 0;
    // Stops at a block that differs or when less than a block is left, so the bytewise search
    // below covers at most 256 bytes. With a first difference at 530, two blocks pass and the
    // search adds 18.
    while (common + block <= length &&
           std::memcmp(a.data() + common, b.data() + common, block) == 0)
        common += block;
    a = a.substr(common, block);
    return common + static_cast<std::size_t>(
                        std::mismatch(a.begin(), a.end(),
                                      b.begin() + static_cast<std::ptrdiff_t>(common), b.end())
                            .first -
                        a.begin());
}

}  // namespace

void writeLineStart(std::string& text, int v) {
    NumberText number{};
    text.append(decimal(v, number)).append(texts::arrow);
}

void writeEntry(std::string& text, int id) {
    NumberText number{};
    text.append(decimal(id, number)).append(texts::separator);
}

// The vertex whose line feed stands at `offset`; lineCount() if none does.
std::size_t ListingText::lineEndingAt(std::size_t offset) const {
    // The binary search needs `feeds` ascending, which `addLine` and `addEntry` keep.
    const auto found = std::lower_bound(feeds.begin(), feeds.end(), offset);
    return found != feeds.end() && *found == offset
               ? static_cast<std::size_t>(found - feeds.begin())
               : feeds.size();
}

// Accepts the same listing, or one with a single entry more at the end of a line. With lines
// written as "v-> a, ", the text of two empty vertices against bytes where vertex 0 has gained "1,
// " differs first at offset 4, vertex 0's line feed; `grown` is 0, `entry` 1 and `length` 10 + 3 =
// 13.
ListingMatch ListingText::matchAtStart(std::string_view bytes) const {
    const std::size_t common = commonLength(text, bytes);
    if (common == text.size()) return {true, lineCount(), -1, text.size()};
    ListingMatch match{false, lineEndingAt(common), -1, 0};
    const std::string_view after = bytes.substr(common);
    const std::string_view number = after.substr(0, after.find(texts::separator));
    // A `number` as long as `after` means that no separator was found.
    if (match.grown == lineCount() || number.empty() || number.size() == after.size() ||
        !readsAsInt(number, match.entry) || !canonical(number) || match.entry < 0)
        return match;
    const std::size_t added = number.size() + texts::separator.size();
    match.length = text.size() + added;
    // After the new entry the rest of the old text must follow unchanged; bytes that end too early
    // compare unequal.
    match.holdsIt = bytes.substr(common + added, text.size() - common) == text.substr(common);
    return match;
}

void ListingText::addLine(int v) {
    writeLineStart(text, v);
    // Taken before the feed is appended, so the offset is that of the feed itself.
    feeds.push_back(text.size());
    text += '\n';
}

void ListingText::addEntry(std::size_t v, int id) {
    std::string entry;
    writeEntry(entry, id);
    text.insert(feeds[v], entry);
    // Starts at `v`, because the entry goes in before that line's own feed and pushes it back too.
    for (std::size_t u = v; u < feeds.size(); ++u) feeds[u] += entry.size();
}

bool ListedGraph::holds(int from, int to) const {
    if (from < 0 || static_cast<std::size_t>(from) >= lists.size()) return false;
    const std::vector<int>& list = lists[static_cast<std::size_t>(from)];
    return std::find(list.begin(), list.end(), to) != list.end();
}

void ListedGraph::addVertex() {
    // The size before the list is added is the new vertex's number, so the line has to be written
    // first.
    text.addLine(static_cast<int>(lists.size()));
    lists.emplace_back();
}

// Checks neither the range of `from` nor whether the edge is there already; `holds` can tell the
// latter.
void ListedGraph::addAdjacency(int from, int to) {
    lists[static_cast<std::size_t>(from)].push_back(to);
    text.addEntry(static_cast<std::size_t>(from), to);
    ++adjacencies;
}

std::vector<Edge> ListedGraph::reversalOrder() const {
    std::vector<Edge> edges;
    for (std::size_t v = 0; v < lists.size(); ++v)
        std::transform(lists[v].begin(), lists[v].end(), std::back_inserter(edges), [v](int to) {
            return Edge{static_cast<int>(v), to};
        });
    // Stability keeps the sources ascending within each target. Lists 0: 2, 1 and 1: 2 give 0 ->
    // 1, 0 -> 2, 1 -> 2, with the edges still in their original direction.
    std::stable_sort(edges.begin(), edges.end(),
                     [](const Edge& a, const Edge& b) { return a.to < b.to; });
    return edges;
}

}  // namespace picture
