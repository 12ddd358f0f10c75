// A picture in pixels made fast: Graphviz's cairo renderer draws a laid-out
// graph onto an image surface held here, and libpng compresses it at a zlib
// level and filter chosen for speed.
#ifndef PICTURE_RASTER_H
#define PICTURE_RASTER_H

#include <optional>
#include <string>

#include "graphviz.h"

namespace picture {

// The PNG of the laid-out `g`, the same pixels as Graphviz's own png device
// draws: its size from the drawing's box, pad and dots an inch as Graphviz
// reckons them, the page white unless `g` says otherwise, RGB where every
// pixel is opaque. Graphviz's device compresses at zlib's default with every
// filter tried on each row, which took two thirds of a picture's time.
// Nothing when Graphviz or cairo cannot draw it.
std::optional<std::string> renderedPng(const Graphviz& graphviz, const Cgraph& g);

}  // namespace picture

#endif
