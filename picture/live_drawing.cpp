#include "live_drawing.h"

#include <string_view>

#include <chrono>
#include <cstddef>

#include "fixed_places.h"

namespace picture {

namespace {

// What routing a live drawing may take: it takes some tenths of a second at
// the largest graph routed live, and a stuck child must not hold the page's
// drawings back long.
constexpr Budget liveRouting{std::chrono::seconds(2), std::chrono::seconds(10),
                             std::size_t{64} << 20};

}  // namespace

LiveDrawing::LiveDrawing(int vertexCount) : vertexCount_(vertexCount) {}

std::string LiveDrawing::draw(const Dialogue& dialogue, std::string& svg) {
    if (dialogue.vertexCount != vertexCount_)
        return "the session has " + std::to_string(dialogue.vertexCount) +
               " vertices, where its drawing placed " + std::to_string(vertexCount_);
    std::string problem = drawOnPlaces(placesFor(vertexCount_), dialogue, liveRouting, svg, note_);
    // The element alone, as the page takes it: Graphviz ends its text with a
    // line feed.
    const std::size_t end = svg.rfind("</svg>");
    if (problem.empty() && end != std::string::npos)
        svg.erase(end + std::string_view("</svg>").size());
    return problem;
}

}  // namespace picture
