#include "live_drawing.h"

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
    return drawOnPlaces(placesFor(vertexCount_), dialogue, liveRouting, svg, note_);
}

}  // namespace picture
