// The adjacency listing as graph-reversal writes it: the one writer of its
// lines ("v-> a, b, "), the graph as its listings have shown it, with the
// text of the last listing, how a text stands to that, and the order of the
// reversed listing.
#ifndef PICTURE_LISTING_H
#define PICTURE_LISTING_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace picture {

// Appends the start of vertex v's line, "v-> ", to `text`.
void writeLineStart(std::string& text, int v);

// Appends one entry of a list, "id, ", to `text`.
void writeEntry(std::string& text, int id);

// How the text at hand stands to a listing: it holds the listing's lines
// as they stood, but that one of them may end in one more entry.
struct ListingMatch {
    bool holdsIt = false;
    std::size_t grown = 0;   // the vertex whose line has grown; the line count when none has
    int entry = -1;          // the entry it has grown by
    std::size_t length = 0;  // the bytes of the listing in the text
};

// The lines of a listing, each with its line feed, and where each one
// ends: the listing that the next one is compared with, whole.
class ListingText {
    std::string text;
    std::vector<std::size_t> feeds;  // where the line feed of each line stands

public:
    std::size_t lineCount() const { return feeds.size(); }

    std::string_view whole() const { return text; }

    // The line of vertex v, without its line feed.
    std::string_view line(std::size_t v) const {
        const std::size_t start = v == 0 ? 0 : feeds[v - 1] + 1;
        return std::string_view(text).substr(start, feeds[v] - start);
    }

    // How `bytes` start: with these lines, one of them perhaps grown.
    ListingMatch matchAtStart(std::string_view bytes) const;

    // Adds the line of vertex v, its list empty.
    void addLine(int v);

    // Adds `id` at the end of the list of vertex v.
    void addEntry(std::size_t v, int id);

private:
    std::size_t lineEndingAt(std::size_t offset) const;
};

struct Edge {
    int from;
    int to;
};

// The graph as its listings have shown it: the list of every vertex whose
// line has been read (a text can only claim a count of vertices, but shows
// their lines one by one), and the text of the last listing.
class ListedGraph {
    std::vector<std::vector<int>> lists;
    ListingText text;
    std::size_t adjacencies = 0;

public:
    // The vertices whose lines have been read.
    std::size_t vertexCount() const { return lists.size(); }

    std::size_t edgeCount() const { return adjacencies; }

    const ListingText& listing() const { return text; }

    // Whether the list of `from` holds `to`.
    bool holds(int from, int to) const;

    // Adds the next vertex, its list empty.
    void addVertex();

    // Appends `to` to the list of `from`.
    void addAdjacency(int from, int to);

    // The adjacencies in the order in which the reversed listing shows
    // them: by head, and for one head by tail.
    std::vector<Edge> reversalOrder() const;
};

}  // namespace picture

#endif
