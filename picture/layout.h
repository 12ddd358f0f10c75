// Where the vertices stand and how the edges run: the layout that every
// drawing of a dialogue shares, the Graphviz engines that may make it, the
// sizes each is tried up to, the choice among their layouts, and the text
// that carries a layout back from the child process that made it.
#ifndef PICTURE_LAYOUT_H
#define PICTURE_LAYOUT_H

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "geometry.h"
#include "graphviz.h"
#include "isolated.h"
#include "transcript.h"

namespace picture {

// The figure of the graph after the dialogue's last pair, its routes by pair:
// a pair not added has none.
struct Layout : Figure {
    std::string engine;  // the Graphviz engine that placed the vertices
    std::string note;    // why the drawing is plainer than it should be; empty when it is not
};

// How large a graph is, worked out once for all that depends on it.
struct GraphSize {
    int vertices = 0;
    int edges = 0;  // the added pairs
};

GraphSize sizeOf(const Dialogue& dialogue);

// What a child process may take: it is killed once it has used `cpu` of
// processor time, or, as the last guard against one that waits for ever,
// once `clock` has passed; its death is taken for running out of memory when
// `memoryNeeded` bytes cannot be had.
struct Budget {
    std::chrono::seconds cpu;
    std::chrono::seconds clock;
    std::size_t memoryNeeded;
};

// How large the figure is drawn in the page's pane on a screen of 1024x768:
// CSS pixels to a point.
double paneScale(const Figure& figure);

// Places the vertices of the graph after the dialogue's last pair, of `size`,
// and routes its edges around them where that can be done in time. Each
// engine that routes is tried in a child process of its own, one of
// `children`, within `routing`, so that a crash or a hang in Graphviz costs
// only that attempt; those no longer wanted once a routing is kept are
// killed, and waited for with `children`, so that the caller draws
// meanwhile. Of the routings, the one with the fewest faults (an edge over a
// vertex it does not join, vertices overlapping, opposite edges drawn as one)
// and then the one drawn largest in the page's pane is kept. Larger graphs,
// or a graph that no engine could route, get straight edges between places
// that a force-directed engine chose. Nothing when Graphviz could not place
// the vertices.
std::optional<Layout> layOut(const Graphviz& graphviz, const Dialogue& dialogue, GraphSize size,
                             Budget routing, Isolated& children);

// What went wrong in a routing attempt, as a note says it: "crashed", "ran out of time".
std::string failureOf(Attempt::Outcome outcome);

// What every routed drawing keeps to: the size each vertex is drawn at; the
// points that routes are kept off the drawn outlines while they are routed;
// the points the two edges of an opposite pair come apart by.
struct RoutingRules {
    Point vertexSize;
    double margin = 0;
    double oppositeGap = 0;
};

RoutingRules routingRules();

// Points round a vertex's outline between the ends of two routes in
// `figure`: an arrowhead's base as the figure is drawn in the page's pane,
// with some to spare, so that two never overlap.
double routeEndGap(const Figure& figure);

// The faults of `figure`, a drawing of the graph after the dialogue's last
// pair: an edge over a vertex it does not join, vertices overlapping, and
// opposite edges drawn as one, all counted alike.
int faultCount(const Figure& figure, const Dialogue& dialogue);

}  // namespace picture

#endif
