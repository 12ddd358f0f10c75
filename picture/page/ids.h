// The ids of a drawing's vertices and edges, which the page's script finds
// them by: "b-v3" is vertex 3 before the reversal, "a-e12" the edge of pair
// 12 (from 0, as in dialogue.pairs) after it.
#ifndef PICTURE_PAGE_IDS_H
#define PICTURE_PAGE_IDS_H

#include <cstddef>
#include <optional>
#include <string>

namespace picture {

// The graph before its reversal, or the reversed one.
enum class Side { before, after };

std::string vertexId(Side side, std::size_t vertex);
std::string edgeId(Side side, std::size_t pair);

// The pair whose edge has the id `id` as Graphviz's SVG writes it, its hyphen
// escaped ("b&#45;e12"), if it is an edge's.
std::optional<std::size_t> pairOfEdgeId(const std::string& id);

}  // namespace picture

#endif
