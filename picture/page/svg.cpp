#include "svg.h"

#include <algorithm>
#include <vector>

#include "ids.h"
#include "page.h"

namespace picture {

namespace {

// The edges of the pairs, one group of them, in blocks of pairsPerBlock pairs
// in their order, one group each, so that the page can show or hide a block
// at once; `width` is the edges' stroke-width, which each inherits, "" for
// the default.
std::string inBlocks(const std::vector<std::string>& edges, const std::string& width) {
    std::string blocks =
        "<g class=\"edges\"" + (width.empty() ? "" : " stroke-width=\"" + width + "\"") + ">\n";
    for (std::size_t first = 0; first < edges.size(); first += pairsPerBlock) {
        blocks += "<g class=\"block\">\n";
        for (std::size_t k = first; k < std::min(first + pairsPerBlock, edges.size()); ++k)
            blocks += edges[k];
        blocks += "</g>\n";
    }
    return blocks + "</g>\n";
}

// The stroke-width that an edge's path `line` gives, else `width`.
std::string widthIn(const std::string& line, const std::string& width) {
    const std::string attribute = " stroke-width=\"";
    const std::size_t given = line.find(attribute);
    if (given == std::string::npos) return width;
    const std::size_t start = given + attribute.size();
    return line.substr(start, line.find('"', start) - start);
}

}  // namespace

std::optional<std::string> slimmed(const std::string& svg, const Dialogue& dialogue) {
    const std::size_t pairCount = dialogue.pairs.size();
    std::string head;                           // up to the graph's background
    std::string tail;                           // after it
    std::vector<std::string> edges(pairCount);  // by pair, empty for a pair not added
    std::string edge;                           // the id of the edge whose group is open, if one is
    bool graphOpened = false;                   // on the line after the graph's own group
    bool background = false;                    // whether the graph's background came
    std::string width;  // the edges' stroke-width, which Graphviz gives each alike
    for (std::size_t start = 0, end = 0; start < svg.size(); start = end + 1) {
        end = std::min(svg.find('\n', start), svg.size());
        const std::string line = svg.substr(start, end - start);
        const bool graphTitle = graphOpened && line.rfind("<title>", 0) == 0;
        graphOpened = line.find(" class=\"graph\"") != std::string::npos;
        if (line.rfind("<!--", 0) == 0 || graphTitle) continue;
        if (edge.empty() && line.rfind("<g id=\"", 0) == 0 &&
            line.find(" class=\"edge\"") != std::string::npos) {
            edge = line.substr(7, line.find('"', 7) - 7);  // "b&#45;e<k>"
        } else if (edge.empty()) {
            (background ? tail : head) += line + '\n';
            background = background || line.rfind("<polygon ", 0) == 0;
        } else if (const std::size_t route = line.find(" d=\"");
                   line.rfind("<path ", 0) == 0 && route != std::string::npos) {
            const std::optional<std::size_t> k = pairOfEdgeId(edge);
            if (!k || *k >= pairCount) return std::nullopt;
            edges[*k] = "<path id=\"" + edge + "\" class=\"edge\"" + line.substr(route) + '\n';
            width = widthIn(line.substr(0, route), width);
        } else if (line == "</g>") {
            edge.clear();
        }
    }
    for (std::size_t k = 0; k < pairCount; ++k)
        if (dialogue.pairs[k].outcome == Pair::Outcome::added && edges[k].empty())
            return std::nullopt;
    if (!edge.empty()) return std::nullopt;
    return head + inBlocks(edges, width) + tail;
}

}  // namespace picture
