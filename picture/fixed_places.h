// A drawing whose vertices stand where they were put before any edge was
// known: their places, chosen from the count alone, and the routes of edges
// run around those places without moving them, as the live drawing needs.
#ifndef PICTURE_FIXED_PLACES_H
#define PICTURE_FIXED_PLACES_H

#include <string>

#include "geometry.h"
#include "layout.h"
#include "transcript.h"

namespace picture {

// The most that is routed: larger graphs' edges are drawn straight.
const int maxRoutedVertices = 60;
const int maxRoutedEdges = 150;

// Points from the outermost outlines to the frame: room for the routes
// around the outermost vertices and for a self-loop.
const double routeFrameMargin = 30;

// The places of `vertexCount` vertices, with no route: on a circle for a few,
// in rows for more, with room between them for routes to pass, and the frame
// (width and height, from the origin) wide enough for every route to stay
// within it.
Figure placesFor(int vertexCount);

// The route of every added pair of `dialogue` on the places of `figure`,
// which it writes into figure.routes: each keeps `clearance` and more off
// every vertex it does not join and stays within the frame, the two edges of
// an opposite pair run apart, and the ends round a vertex are spread. Graphviz
// smooths each path into curves; where it cannot, the path's own lines are
// kept. A self-loop is a small loop beside its vertex.
void routeOnPlaces(Figure& figure, const Dialogue& dialogue);

// The page's drawing of `dialogue` on `places` (from placesFor), in `svg`:
// routed in a child process within `routing` when the graph is small enough,
// and with straight edges otherwise, or when that child crashed or ran out
// of its budget; `note` then says why, and is "" when the edges are routed.
// Returns why there is no drawing at all, in one line, or "".
std::string drawOnPlaces(const Figure& places, const Dialogue& dialogue, Budget routing,
                         std::string& svg, std::string& note);

}  // namespace picture

#endif
