// The texts of graph-reversal, each as it stands on its line, without the
// line feeds around it; numbers go between the pieces of a text. The reader
// matches a transcript against them, and the page shows them.
#ifndef PICTURE_TEXTS_H
#define PICTURE_TEXTS_H

#include <initializer_list>
#include <string>
#include <string_view>

namespace picture::texts {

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
inline constexpr std::string_view noMemoryToAddStart =
    "Not enough memory to add an edge to a graph of ";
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

// A text made of its pieces, such as a text with its numbers.
inline std::string join(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (const std::string_view piece : pieces) text.append(piece);
    return text;
}

}  // namespace picture::texts

#endif
