// A picture in pixels made fast: Graphviz's cairo renderer draws a laid-out
// graph band by band onto an image surface held here, and libpng compresses
// the bands drawn, in a thread beside, at a zlib level and filter chosen for
// speed.
#ifndef PICTURE_RASTER_H
#define PICTURE_RASTER_H

#include <optional>
#include <string>

#include "graphviz.h"

namespace picture {

// The PNG of `g`, laid out, its pad and dots an inch given and no margin:
// the same pixels as Graphviz's own png device draws of it, at the size it
// reckons from the drawing's box, the pad and the dots an inch, without
// alpha where every pixel is opaque, grey where every pixel is a grey.
// Graphviz's device compresses at zlib's default with every filter tried on
// each row, which took nine tenths of its time. `g` names its background:
// Graphviz's renderer, drawing for us, paints none of its own. Nothing
// when Graphviz or cairo cannot draw it.
std::optional<std::string> renderedPng(const Graphviz& graphviz, const Cgraph& g);

}  // namespace picture

#endif
