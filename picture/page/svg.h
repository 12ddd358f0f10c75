// The page's drawing made from Graphviz's SVG: what a page of tens of
// thousands of edges need not parse, style or move when it opens is taken
// out, and the edges are grouped in the blocks that the page shows and hides
// at once.
#ifndef PICTURE_PAGE_SVG_H
#define PICTURE_PAGE_SVG_H

#include <optional>
#include <string>

#include "transcript.h"

namespace picture {

// Graphviz's <svg> element of the graph before the reversal, slimmed. Its
// comments go, and the graph's title, which would name the drawing before
// the reversal in its copy after it too. Each edge, which Graphviz writes as
// a group of a title and a path, one to a line, becomes that path alone, on
// one line, with the group's id and class and without colours, which the
// page's style gives every edge at once. The edges go right after the
// graph's background, under the vertices, in blocks of pairsPerBlock pairs
// in their order. Nothing if the SVG is not as this expects: an edge of an
// added pair without its path, or a group left open.
std::optional<std::string> slimmed(const std::string& svg, const Dialogue& dialogue);

}  // namespace picture

#endif
