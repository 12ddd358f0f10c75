// The plane geometry of a drawing, free of Graphviz: points, the cubic Bezier
// routes that edges run along, and the faults a layout can have (an edge over
// a vertex it does not join, vertices overlapping, opposite edges drawn as
// one line), with how large a layout comes out in a pane.
#ifndef PICTURE_GEOMETRY_H
#define PICTURE_GEOMETRY_H

#include <cstddef>
#include <vector>

namespace picture {

// A place or a size, in points.
struct Point {
    double x = 0;
    double y = 0;
};

// An edge's path as cubic Bezier pieces: its first point, then three more for
// each piece. Empty where the edge is drawn straight.
using Route = std::vector<Point>;

// The least box that holds some points: a curve stays within the box of its
// control points, which is how most tests of a route against a vertex end.
struct Bounds {
    Point low, high;
};

// The bounds of the `count` points from `first` on; for no point, a box
// that holds nothing, low at infinity and high below every point.
Bounds boundsOf(const Point* first, std::size_t count);

// The vertices that an edge joins, by id.
struct Ends {
    int from = 0;
    int to = 0;
};

// Where every vertex stands and how every edge runs, in points, with the
// origin at the lower left.
struct Figure {
    std::vector<Point> at, size;  // each vertex's centre, and its width and height
    // By edge: its route from the rim of its first vertex to the rim of its
    // second, or empty where it is drawn straight between the two.
    std::vector<Route> routes;
    double width = 0, height = 0;
};

// `route` cut short where an arrowhead `length` long begins, the arrowhead
// reaching to the route's end: its last piece is cut, and any piece after it
// that the arrowhead covers whole is left out. Empty for a route of no piece.
Route cutForArrowhead(Route route, double length);

// Points that an edge keeps from the outline of every vertex it does not
// join: nearer, it reads as an edge of that vertex.
const double clearance = 3;

// The figure with the ends of the routes at each vertex moved apart along its
// outline until every two routes' ends, and every two starts, lie at least
// `gap` points apart round it, and an end and a start `mixedShare` of that,
// where the outline is long enough for that; each end's neighbouring control
// point moves with it, so that the route meets the vertex as it did.
// Arrowheads that meet a vertex at one point hide one another; a side of a
// drawing has them at the routes' ends alone, or at their starts alone, so
// that with a share of a half, too, two arrowheads lie `gap` apart.
// With `only` given, the ends at that vertex alone are spread.
void spreadEnds(Figure& figure, const std::vector<Ends>& ends, double gap, double mixedShare = 1,
                int only = -1);

// The figure with each end of a route that meets its vertex more than
// `slant` radians off the square turned to meet it square: the control point
// beside the end moved onto the outline's normal there, as far from the end
// as it was. An arrowhead along a route that grazes its vertex lies along the
// outline, over its neighbours'.
void meetSquarely(Figure& figure, const std::vector<Ends>& ends, double slant);

// How many times an edge passes over a vertex that is not one of its ends, or
// within `clearance` of its outline, counted once for each edge and vertex;
// `ends` is by edge, as the routes are.
int crossings(const Figure& figure, const std::vector<Ends>& ends);

// How many pairs of routes' ends at one vertex, or of starts, lie nearer than
// `gap` round its outline: their arrowheads, on one side of a drawing, lie
// over one another.
int crowdedEnds(const Figure& figure, const std::vector<Ends>& ends, double gap);

// How many pairs of vertices overlap.
int overlaps(const Figure& figure);

// How many pairs of opposite edges, u -> v and v -> u, both routed, never come
// apart by more than `gap` points, and so read as one line. They are measured
// only farther than `margin` from their ends, where their arrowheads stand
// and where they leave their vertices' rims at points of their own.
int drawnAsOne(const Figure& figure, const std::vector<Ends>& ends, double gap, double margin);

// How large the figure is drawn in a pane of `pane` points, with `pad` points
// around it on every side: the less it must be scaled down, the larger its
// labels.
double fill(const Figure& figure, Point pane, double pad);

}  // namespace picture

#endif
