// The rules that every transcript of the program keeps, whatever its input:
// the oracle for inputs whose exact transcript nobody wrote down. It follows
// the transcript from the banner to the end and replays every listing, so it
// knows which pairs were accepted and which messages were due.
#ifndef TRANSCRIPT_RULES_H
#define TRANSCRIPT_RULES_H

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace transcript {

const long long maxVertexCount = 100000000;

const std::string banner =
    "Directed Graphs - Graph Reversal (Solution) \n"
    "You can copy/paste example: 5 0 1 1 2 2 3 3 4 -1 -1\n"
    " How many nodes do you want in your graph(ex: 5)? ";
const std::string retry = "That's not an integer - please try again: ";
const std::string header = "\nAdjacencies: All Vertices and their respective adj lists:\n";
const std::string ready = "\n\n\nReady to reverse the graph\n";
const std::string invitation =
    "Enter pairs of ids, or any negative pair of values when done entering pairs\n";

// The question before every pair, for a graph of n vertices.
inline std::string prompt(long long n) {
    return "\nEnter 2 vertex IDs (an edge pair), each between 0 and " + std::to_string(n - 1) +
           " (separated by a space, then return): ";
}

// The texts that the tests build transcripts from.

// Everything up to the first prompt, for a graph of n vertices.
inline std::string opening(long long n) {
    return banner + "NOTE: All vertex IDs must be from zero to " + std::to_string(n - 1) +
           " (inclusive)\n" + invitation;
}

// A listing of the given lines, each without its line feed.
inline std::string listing(std::initializer_list<const char*> lines) {
    std::string text = header;
    for (const char* line : lines) text += std::string(line) + "\n";
    return text;
}

inline std::string reversal(std::initializer_list<const char*> lines) {
    return ready + listing(lines);
}

// The whole transcript of a refused count, as the program writes the count.
inline std::string refusal(const std::string& count) {
    return banner + "The number of nodes must be from 0 to 100000000, not " + count + ". Abort.\n";
}

// One list of ids per vertex, as a listing shows them.
using Lists = std::vector<std::vector<long long>>;

// Consumes the text from the front, piece by piece.
class Reader {
    const std::string& text;
    std::size_t at = 0;

public:
    explicit Reader(const std::string& t) : text(t) {}

    bool atEnd() const { return at == text.size(); }

    bool take(const std::string& literal) {
        if (text.compare(at, literal.size(), literal) != 0) return false;
        at += literal.size();
        return true;
    }

    // A decimal number as the program writes one: an optional minus sign and
    // digits with no leading zero.
    bool takeNumber(long long& value) {
        std::size_t end = at + (at < text.size() && text[at] == '-' ? 1 : 0);
        const std::size_t digits = end;
        while (end < text.size() && end - digits < 12 && text[end] >= '0' && text[end] <= '9')
            ++end;
        if (end == digits) return false;
        value = std::stoll(text.substr(at, end - at));
        if (std::to_string(value) != text.substr(at, end - at)) return false;
        at = end;
        return true;
    }
};

// A header and one line per vertex in ascending order, each id in range and
// at most once per line.
inline bool readListing(Reader& r, long long n, Lists& lists) {
    if (!r.take(header)) return false;
    lists.assign(static_cast<std::size_t>(n), {});
    for (long long v = 0; v < n; ++v) {
        if (!r.take(std::to_string(v) + "-> ")) return false;
        std::vector<long long>& list = lists[static_cast<std::size_t>(v)];
        long long id = 0;
        while (r.takeNumber(id)) {
            if (id < 0 || id >= n || std::count(list.begin(), list.end(), id) != 0) return false;
            list.push_back(id);
            if (!r.take(", ")) return false;
        }
        if (!r.take("\n")) return false;
    }
    return true;
}

// How many ids `after` holds beyond `before`, or -1 when it does not simply
// extend every list of `before` at its tail.
inline long long appended(const Lists& before, const Lists& after) {
    long long added = 0;
    for (std::size_t v = 0; v < before.size(); ++v) {
        if (after[v].size() < before[v].size() ||
            !std::equal(before[v].begin(), before[v].end(), after[v].begin()))
            return -1;
        added += static_cast<long long>(after[v].size() - before[v].size());
    }
    return added;
}

// Every list of the result holds the vertices that point to it, ascending.
inline Lists transpose(const Lists& lists) {
    Lists result(lists.size());
    for (std::size_t v = 0; v < lists.size(); ++v)
        for (const long long id : lists[v])
            result[static_cast<std::size_t>(id)].push_back(static_cast<long long>(v));
    return result;
}

// Reads a rejection message, if one stands here, and checks that the lists
// before the pair called for it. Returns "" or what is wrong with it.
inline std::string readRejection(Reader& r, const Lists& lists, bool& rejected) {
    const long long n = static_cast<long long>(lists.size());
    long long va = 0;
    long long vb = 0;
    long long number = 0;
    rejected = true;
    if (r.take("AddEdge: edge ")) {
        if (!r.takeNumber(va) || !r.take(", ") || !r.takeNumber(vb) ||
            !r.take("is out of bounds 0, ") || !r.takeNumber(number) || !r.take(". Abort.\n"))
            return "malformed bounds message";
        const bool inRange = va >= 0 && va < n && vb >= 0 && vb < n;
        return number == n - 1 && !inRange ? "" : "bounds message for a pair in range";
    }
    if (r.take("addAdj(): duplicate adjacency ")) {
        if (!r.takeNumber(vb) || !r.take(" already exists for ") || !r.takeNumber(va) ||
            !r.take(". Ignorning add for ") || !r.takeNumber(number) || !r.take("\n") ||
            number != vb || va < 0 || va >= n)
            return "malformed duplicate message";
        const std::vector<long long>& list = lists[static_cast<std::size_t>(va)];
        return std::count(list.begin(), list.end(), vb) != 0
                   ? ""
                   : "duplicate message for an adjacency that is not there";
    }
    rejected = false;
    return "";
}

// Reads everything up to the first prompt: the banner, then the note and
// the invitation for a count n, or a refusal of the count.
inline std::string readOpening(Reader& r, long long& n, bool& refused) {
    if (!r.take(banner)) return "no banner";
    refused = r.take("The number of nodes must be from 0 to " + std::to_string(maxVertexCount) +
                     ", not ");
    if (refused) {
        if (!r.takeNumber(n) || !r.take(". Abort.\n")) return "malformed refusal";
        return n < 0 || n > maxVertexCount ? "" : "refusal of a count in range";
    }
    if (!r.take("NOTE: All vertex IDs must be from zero to ") || !r.takeNumber(n) ||
        !r.take(" (inclusive)\n"))
        return "no note";
    ++n;
    if (n < 0 || n > maxVertexCount) return "count out of range accepted";
    if (!r.take(invitation)) return "no invitation";
    return "";
}

// Follows the pairs up to the announcement of the reversal, replaying each
// listing into `lists`: a rejected pair leaves them as they were, any other
// adds exactly one adjacency.
inline std::string readPairs(Reader& r, Lists& lists) {
    const long long n = static_cast<long long>(lists.size());
    const std::string question = prompt(n);
    for (;;) {
        if (!r.take(question)) return "no prompt";
        while (r.take(retry)) {
        }
        if (r.take(ready)) return "";
        bool rejected = false;
        std::string why = readRejection(r, lists, rejected);
        if (!why.empty()) return why;
        Lists next;
        if (!readListing(r, n, next)) return "malformed listing";
        if (appended(lists, next) != (rejected ? 0 : 1))
            return rejected ? "rejected pair changed the lists" : "pair not added once";
        lists = next;
    }
}

// Returns "" when `out`, the program's standard output, and `status`, its exit
// status, keep every rule; otherwise the first rule that is broken.
inline std::string fault(const std::string& out, int status) {
    Reader r(out);
    long long n = 0;
    bool refused = false;
    std::string why = readOpening(r, n, refused);
    if (!why.empty()) return why;
    if (refused) {
        if (!r.atEnd()) return "text after the refusal";
        return status == 1 ? "" : "refusal without status 1";
    }

    Lists lists(static_cast<std::size_t>(n));
    why = readPairs(r, lists);
    if (!why.empty()) return why;

    Lists reversed;
    if (!readListing(r, n, reversed)) return "malformed reversed listing";
    if (!r.atEnd()) return "text after the reversed listing";
    if (reversed != transpose(lists))
        return "reversed listing is not the transpose of the last one";
    return status == 0 ? "" : "normal end without status 0";
}

}  // namespace transcript

#endif
