#include "layout.h"

#include <sched.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <sstream>
#include <type_traits>
#include <utility>

#include "fixed_places.h"
#include "isolated.h"

namespace picture {

namespace {

// Up to this size the edges are routed around the vertices: dot, which never
// ran an edge over a vertex in our measurements, routes 60 vertices and 150
// edges in a tenth of a second, but 150 and 400 in twenty seconds.
const int routedVertices = 60;
const int routedEdges = 150;
// Up to this size dot's ranks are tried beside neato's places, which draw
// rings and sparse graphs rounder. neato's own router takes a quarter of a
// second at 30 and 60, seconds at 60 and 150: it is tried only where ours
// has faults, once more with more room around the vertices where its routes
// run over one. Larger graphs are placed compact by neato alone.
const int roundVertices = 30;
const int roundEdges = 60;
// And up to this size circo, whose circles suit rings best, but which takes
// a third of a second at 30 and 60, and crashes on some graphs.
const int circleVertices = 20;
const int circleEdges = 40;
// Larger graphs have straight edges: neato places medium ones better than
// sfdp, which stays fast on the largest.
const int neatoVertices = 150;
const int neatoEdges = 600;
// Components of up to this many vertices go to dot when the graph is larger.
const std::size_t maxSmallComponent = 7;

// The page's drawing at 1024x768, in CSS pixels, a little under the least
// it gets there (667x505, with the widest listing beside it): of the
// routings, the one drawn largest in it is kept, and the page's edges are
// made wide enough for it. A wider pane draws every layout larger.
const Point pane{640, 500};

// Points that the two edges of an opposite pair must come apart by somewhere
// to be seen as two: dot keeps twin edges at least 7.7 apart with its
// vertices 18 apart in a rank, neato at times only 2.
const double oppositeGap = 7;

// A routing without faults drawn at least this large in the pane (CSS pixels
// to a point) is kept without trying the engines after it: its labels are
// already 15 pixels tall, and each attempt costs a child process.
const double largeEnough = 0.7;

// A routing drawn smaller than this in the pane has page labels under 12
// pixels, the least for 60 vertices: 13.4 pixels at 0.54.
const double readable = 0.5;

// The same above 20 vertices or 40 edges, where a routing is seldom drawn
// as large: labels 15 pixels tall on the page at 1024x768, over the 14
// wanted up to 30 vertices.
const double largeEnoughOver20 = 0.6;

// Points between the grid of small components and the rest of a large graph.
const double componentGap = 72;

// Graphviz's least ellipse, which holds every label up to three digits.
const Point vertexSize{0.75 * pointsPerInch, 0.5 * pointsPerInch};
// Points added all round each vertex while the edges are routed: the routers
// keep their routes off the larger outline, and so, with a point to spare,
// the clearance off the one that is drawn.
const double routingMargin = clearance + 1;
// Spacing that neato keeps between the vertices of a compact layout, in
// points beyond their routing margin: its default of 4 draws the benchmarks'
// 60 vertices and 150 edges 7 % larger, and no route nearer a vertex.
const char* const compactSep = "+2";

// The same, for neato's places that our router routes at more than 30
// vertices, whose arrowheads are 18 points long on the page: at +2 and +3,
// two that end at neighbouring vertices from the narrow gap between them lay
// over one another in the geometry tests' two graphs of 60 vertices.
const char* const placesSep = "+4";

// Points from a self-loop's ends to the control points beside them: the
// live view's loop, from the routes' own router, reaches as far.
const double loopOut = 32;

// The width of the base of the shortest arrowhead, Graphviz's at our size:
// two that meet a vertex nearer than that lie over one another.
const double arrowheadBase = 0.7 * arrowLength;

bool isSmall(GraphSize size, int maxVertices, int maxEdges) {
    return size.vertices <= maxVertices && size.edges <= maxEdges;
}

// Points round a vertex's outline between the ends of two routes: an
// arrowhead's length, which is its base's width with some to spare, so that
// two never overlap. The arrowheads are longest, in points, on the page,
// which draws a layout smaller than its pictures do.
double endGap(const Figure& figure) { return arrowheadAt(paneScale(figure)); }

// How to place vertices: an engine, a variant of its layout, and whether the
// edges are routed around the vertices or left straight.
struct Engine {
    const char* name;     // Graphviz's, or "rows": the live view's places, from the count alone
    const char* variant;  // dot: the direction of its ranks; neato: the room left around vertices
    bool routed;
    // Tried only when no routing before it is without faults: Graphviz's
    // routers, where our own is ten times as fast.
    bool onlyAfterFaults = false;
    // Routed around boxes that hold the vertices: neato's router takes a
    // fifth of the time it takes around ellipses, which it cuts into many
    // more corners.
    bool boxed = false;
    // Placed by the engine alone (splines=false, a tenth of the time of a
    // routed neato layout from 30 vertices up), its routes then made by
    // routeOnPlaces round the places.
    bool ownRoutes = false;
    // Tried only when no routing before it without faults is drawn large
    // enough to read.
    bool onlyWhenSmall = false;
};

// Whether Graphviz's router makes the engine's routes.
bool graphvizRoutes(const Engine& engine) { return engine.routed && !engine.ownRoutes; }

// Routed by Graphviz's router, or by our own.
Engine routedBy(const char* name, const char* variant) { return {name, variant, true}; }
Engine placedBy(const char* name, const char* variant) {
    Engine engine{name, variant, true};
    engine.ownRoutes = true;
    return engine;
}
Engine afterFaults(Engine engine) {
    engine.onlyAfterFaults = true;
    return engine;
}

// The engines that route a graph of this size, in the order tried; those
// tried only at times come last, so that the others may run side by side.
std::vector<Engine> routers(GraphSize size) {
    if (!isSmall(size, routedVertices, routedEdges)) return {};
    // Larger graphs are drawn compact, or their labels come out too small to
    // read: dot puts the benchmarks' 60 vertices in 34 ranks, 2,300 points
    // wide and tall, where neato lays them out 900 points across. neato's own
    // router takes 0.35 s there around boxes, and is tried, with dot's, only
    // when our routing on neato's places has faults. Where those places come
    // out too large for the pane, as a ring of 60 does, the live view's rows
    // are tried: they keep a graph's shape less, but their labels large.
    if (!isSmall(size, roundVertices, roundEdges)) {
        Engine boxedNeato = afterFaults(routedBy("neato", compactSep));
        boxedNeato.boxed = true;
        Engine rows = placedBy("rows", "");
        rows.onlyWhenSmall = true;
        return {placedBy("neato", placesSep), rows, boxedNeato, afterFaults(routedBy("dot", "TB"))};
    }
    std::vector<Engine> engines{routedBy("dot", "TB"), routedBy("dot", "LR")};
    // Above 20 vertices neato's places, routed by ours in 10 ms, come first,
    // and where they are drawn large enough dot's ranks, 20 to 35 ms, are
    // not waited for.
    const Engine places = placedBy("neato", compactSep);
    if (isSmall(size, circleVertices, circleEdges)) {
        engines.push_back(places);
        engines.push_back(routedBy("circo", ""));
    } else {
        engines.insert(engines.begin(), places);
    }
    // neato's own router, with more room around the vertices the second
    // time, which keeps its routes off them.
    engines.push_back(afterFaults(routedBy("neato", "")));
    engines.push_back(afterFaults(routedBy("neato", "+12")));
    return engines;
}

// The engine's own attributes: dot's ranks packed close, the others keeping
// vertices apart.
void declareEngine(const Cgraph& g, const Engine& engine) {
    g.declare(AGRAPH, "splines", graphvizRoutes(engine) ? "true" : "false");
    if (std::string(engine.name) == "dot") {
        g.declare(AGRAPH, "rankdir", engine.variant);
        g.declare(AGRAPH, "nodesep", "0.25");  // twin edges are drawn some 8 points apart
        g.declare(AGRAPH, "ranksep", "0.25");
        g.declare(AGRAPH, "pack", "true");  // components in a grid, not in one long row
        g.declare(AGRAPH, "packmode", "array");
    } else if (std::string(engine.name) == "circo") {
        g.declare(AGRAPH, "mindist", "0.3");
    } else {
        g.declare(AGRAPH, "overlap", "false");
        if (*engine.variant != '\0') g.declare(AGRAPH, "sep", engine.variant);
    }
    if (engine.boxed) g.declare(AGNODE, "shape", "box");
    // The routes end at both rims; the drawing adds the arrowheads, at
    // either end.
    g.declare(AGEDGE, "dir", "none");
}

// The number of vertices in the component of each vertex, the edges taken in
// either direction: a union-find over the added pairs.
std::vector<std::size_t> componentSizes(const Dialogue& dialogue) {
    const auto count = static_cast<std::size_t>(dialogue.vertexCount);
    std::vector<std::size_t> parent(count);
    for (std::size_t v = 0; v < count; ++v) parent[v] = v;
    const auto root = [&parent](std::size_t v) {
        while (parent[v] != v) v = parent[v] = parent[parent[v]];
        return v;
    };
    for (const Pair& pair : dialogue.pairs)
        if (pair.outcome == Pair::Outcome::added)
            parent[root(static_cast<std::size_t>(pair.from))] =
                root(static_cast<std::size_t>(pair.to));
    std::vector<std::size_t> size(count, 0);
    for (std::size_t v = 0; v < count; ++v) ++size[root(v)];
    std::vector<std::size_t> sizes(count);
    for (std::size_t v = 0; v < count; ++v) sizes[v] = size[root(v)];
    return sizes;
}

// The box that some vertices fill once placed.
struct Box {
    double width = 0;
    double height = 0;
};

// The edges to lay out, by pair: null where there is none. The second edge
// of an opposite pair is laid out as a second edge of the first, `turned`,
// and its route turned round: the engines keep such twins apart, where they
// may draw u -> v and v -> u as one line.
struct LaidOutEdges {
    std::vector<Agedge_t*> edges;
    std::vector<bool> turned;
};

LaidOutEdges addLaidOutEdges(const Cgraph& g, const Dialogue& dialogue,
                             const std::vector<Agnode_t*>& nodes) {
    LaidOutEdges added{std::vector<Agedge_t*>(dialogue.pairs.size(), nullptr),
                       std::vector<bool>(dialogue.pairs.size(), false)};
    for (std::size_t k = 0; k < dialogue.pairs.size(); ++k) {
        const Pair& pair = dialogue.pairs[k];
        if (pair.outcome != Pair::Outcome::added) continue;
        Agnode_t* const from = nodes[static_cast<std::size_t>(pair.from)];
        Agnode_t* const to = nodes[static_cast<std::size_t>(pair.to)];
        if (from == nullptr) continue;  // both ends are chosen, or neither
        added.turned[k] = g.find(to, from) != nullptr;
        added.edges[k] = added.turned[k] ? g.twin(to, from, k) : g.edge(from, to);
    }
    return added;
}

// `route`, which ends on the outlines of vertices `margin` larger than those
// drawn at `from` and `to` (of one `size`), run on to the drawn outlines: each
// end and the control point beside it moved alike, so that the route leaves
// and meets each vertex as it did.
Route reachingOutlines(Route route, Point from, Point to, Point size) {
    if (route.size() < 4) return route;
    const auto onto = [size](Point& end, Point& beside, Point centre) {
        const double reach =
            std::hypot((end.x - centre.x) / (size.x / 2), (end.y - centre.y) / (size.y / 2));
        if (reach <= 1) return;
        const Point by{(end.x - centre.x) * (1 / reach - 1), (end.y - centre.y) * (1 / reach - 1)};
        end = {end.x + by.x, end.y + by.y};
        beside = {beside.x + by.x, beside.y + by.y};
    };
    onto(route[0], route[1], from);
    onto(route[route.size() - 1], route[route.size() - 2], to);
    return route;
}

// The box that the `chosen` vertices of `layout` and their routes fill as
// drawn, where Graphviz's own holds the larger outlines that they were routed
// around; all of it moved to stand on `rise`, against the left edge.
Box drawnBox(Layout& layout, const std::vector<bool>& chosen, double rise) {
    const double far = std::numeric_limits<double>::infinity();
    Point low{far, far};
    Point high{-far, -far};
    const auto take = [&low, &high](Point p) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    };
    for (std::size_t v = 0; v < chosen.size(); ++v) {
        if (!chosen[v]) continue;
        take({layout.at[v].x - layout.size[v].x / 2, layout.at[v].y - layout.size[v].y / 2});
        take({layout.at[v].x + layout.size[v].x / 2, layout.at[v].y + layout.size[v].y / 2});
    }
    for (const Route& route : layout.routes)
        for (const Point& p : route) take(p);
    const Point by{-low.x, rise - low.y};
    for (std::size_t v = 0; v < chosen.size(); ++v)
        if (chosen[v]) layout.at[v] = {layout.at[v].x + by.x, layout.at[v].y + by.y};
    for (Route& route : layout.routes)
        std::transform(route.begin(), route.end(), route.begin(), [by](Point p) {
            return Point{p.x + by.x, p.y + by.y};
        });
    return {high.x - low.x, high.y - low.y};
}

// Places the `chosen` vertices, with the edges between them, by `engine`,
// and writes their places, sizes and routes into `layout`, raised by `rise`.
// Nothing when Graphviz could not.
std::optional<Box> place(const Graphviz& graphviz, const Engine& engine, const Dialogue& dialogue,
                         const std::vector<bool>& chosen, double rise, Layout& layout) {
    if (std::find(chosen.begin(), chosen.end(), true) == chosen.end()) return Box{};
    const Cgraph g("layout");
    declareLook(g);
    declareEngine(g, engine);
    const double margin = engine.routed ? routingMargin : 0;
    if (engine.routed) {
        g.declare(AGNODE, "width", inches(vertexSize.x + 2 * margin));
        g.declare(AGNODE, "height", inches(vertexSize.y + 2 * margin));
    }
    std::vector<Agnode_t*> nodes(chosen.size(), nullptr);
    for (std::size_t v = 0; v < chosen.size(); ++v)
        if (chosen[v]) nodes[v] = g.node(std::to_string(v));
    const LaidOutEdges edges = addLaidOutEdges(g, dialogue, nodes);

    const LaidOut laidOut(graphviz, g, engine.name);
    // Rendering to DOT attaches the places to the graph as attributes.
    if (!laidOut.ok() || !rendered(graphviz, g, "dot")) return std::nullopt;

    const std::vector<double> corners = numbersOf(Cgraph::valueOf(g.get(), "bb"));
    if (corners.size() != 4) return std::nullopt;
    const Box box{corners[2] - corners[0], corners[3] - corners[1]};
    const auto moved = [&corners, rise](Point p) {
        return Point{p.x - corners[0], p.y - corners[1] + rise};
    };
    bool placed = true;
    for (std::size_t v = 0; v < nodes.size(); ++v) {
        if (nodes[v] == nullptr) continue;
        const std::vector<double> at = numbersOf(Cgraph::valueOf(nodes[v], "pos"));
        placed = placed && at.size() == 2;
        if (at.size() != 2) continue;
        layout.at[v] = moved({at[0], at[1]});
        layout.size[v] = {
            std::stod(Cgraph::valueOf(nodes[v], "width")) * pointsPerInch - 2 * margin,
            std::stod(Cgraph::valueOf(nodes[v], "height")) * pointsPerInch - 2 * margin};
    }
    for (std::size_t k = 0; graphvizRoutes(engine) && k < edges.edges.size(); ++k) {
        if (edges.edges[k] == nullptr) continue;
        Route& route = layout.routes[k];
        route = routeOf(Cgraph::valueOf(edges.edges[k], "pos"));
        for (Point& p : route) p = moved(p);
        if (edges.turned[k]) std::reverse(route.begin(), route.end());
        const Pair& pair = dialogue.pairs[k];
        route = reachingOutlines(route, layout.at[static_cast<std::size_t>(pair.from)],
                                 layout.at[static_cast<std::size_t>(pair.to)],
                                 layout.size[static_cast<std::size_t>(pair.from)]);
    }
    if (!placed) return std::nullopt;
    return graphvizRoutes(engine) ? drawnBox(layout, chosen, rise) : box;
}

// A layout with every vertex at the origin and no route, to be filled in.
Layout emptyLayout(const Dialogue& dialogue, const std::string& engine) {
    Layout layout;
    layout.engine = engine;
    layout.at.resize(static_cast<std::size_t>(dialogue.vertexCount));
    layout.size.resize(layout.at.size());
    layout.routes.resize(dialogue.pairs.size());
    return layout;
}

// The pairs' ends, by pair, as the faults are counted on.
std::vector<Ends> endsOf(const Dialogue& dialogue) {
    std::vector<Ends> ends(dialogue.pairs.size());
    std::transform(dialogue.pairs.begin(), dialogue.pairs.end(), ends.begin(),
                   [](const Pair& pair) {
                       return Ends{pair.from, pair.to};
                   });
    return ends;
}

// How many more times the routes of `after` pass near a vertex they do not
// join than those of `before`, the same figure but for the ends of some
// routes: counted on the first and last pieces that differ alone, which are
// few. A piece that comes near a vertex that the rest of its route passes
// near already is counted too, which errs on the side of leaving it.
int crossingsAdded(const Figure& before, const Figure& after, const std::vector<Ends>& ends) {
    Figure was;
    was.at = before.at;
    was.size = before.size;
    Figure is = was;
    std::vector<Ends> ofPieces;
    const auto same = [](const Point* a, const Point* b) {
        return std::equal(a, a + 4, b, [](Point p, Point q) { return p.x == q.x && p.y == q.y; });
    };
    for (std::size_t k = 0; k < before.routes.size(); ++k) {
        const Route& one = before.routes[k];
        const Route& other = after.routes[k];
        if (one.size() < 4 || one.size() != other.size()) continue;
        for (const std::size_t first : {std::size_t{0}, one.size() - 4}) {
            if (same(&one[first], &other[first])) continue;
            was.routes.emplace_back(one.begin() + static_cast<std::ptrdiff_t>(first),
                                    one.begin() + static_cast<std::ptrdiff_t>(first + 4));
            is.routes.emplace_back(other.begin() + static_cast<std::ptrdiff_t>(first),
                                   other.begin() + static_cast<std::ptrdiff_t>(first + 4));
            ofPieces.push_back(ends[k]);
            if (one.size() == 4) break;
        }
    }
    return ofPieces.empty() ? 0 : crossings(is, ofPieces) - crossings(was, ofPieces);
}

// Each route of `layout` turned to meet its vertices nearer the square, one
// at a time, where that brings it near no other vertex. The shortest paths
// leave a vertex with no tangent of their own, along a straight piece that
// may cross the outline at a slant, and the page's arrowheads, twice as long
// as a picture's at 60 vertices, then lie over a neighbour's converging on
// it.
void squareEachEnd(Layout& layout, const std::vector<Ends>& ends) {
    const double slant = M_PI / 6;
    // One route at a time, on the places alone: a route's faults are its own.
    Figure was;
    was.at = layout.at;
    was.size = layout.size;
    Figure is = was;
    const auto keeps = [&was, &is, &ends](std::size_t k, const Route& route, const Route& turned) {
        was.routes = {route};
        is.routes = {turned};
        return crossingsAdded(was, is, {ends[k]}) <= 0;
    };
    // A route on the places alone, to be turned by meetSquarely.
    const auto alone = [&was](const Route& route) {
        Figure one = was;
        one.routes = {route};
        return one;
    };
    for (std::size_t k = 0; k < layout.routes.size(); ++k) {
        Route& route = layout.routes[k];
        if (route.size() < 4) continue;
        const std::size_t last = route.size() - 1;
        if (ends[k].from == ends[k].to) {
            // A self-loop whose ends were spread apart flattens against its
            // vertex: it is sent out square from both ends again, as far as
            // it was drawn out.
            Figure one = alone(route);
            Route& out = one.routes[0];
            const auto outTo = [](Point end, Point& beside) {
                const double reach = std::hypot(beside.x - end.x, beside.y - end.y);
                if (reach > 0 && reach < loopOut)
                    beside = {end.x + (beside.x - end.x) * loopOut / reach,
                              end.y + (beside.y - end.y) * loopOut / reach};
            };
            outTo(out[0], out[1]);
            outTo(out[last], out[last - 1]);
            meetSquarely(one, {ends[k]}, 0);
            if (keeps(k, route, out)) route = out;
            continue;
        }
        Route handled = route;
        const auto tangent = [](Point end, Point& beside, Point next) {
            if (std::hypot(beside.x - end.x, beside.y - end.y) < 0.5)
                beside = {end.x + (next.x - end.x) / 3, end.y + (next.y - end.y) / 3};
        };
        tangent(handled[0], handled[1], handled[3]);
        tangent(handled[last], handled[last - 1], handled[last - 3]);
        if (keeps(k, route, handled)) route = handled;
        // Turned with the control points beside its ends as far from them as
        // they were, or nearer, which bends less of the route.
        for (const double reach : {1.0, 0.5, 0.25}) {
            Figure one = alone(route);
            Route& turned = one.routes[0];
            const auto nearer = [reach](Point end, Point& beside) {
                beside = {end.x + (beside.x - end.x) * reach, end.y + (beside.y - end.y) * reach};
            };
            nearer(turned[0], turned[1]);
            nearer(turned[last], turned[last - 1]);
            meetSquarely(one, {ends[k]}, slant);
            if (keeps(k, route, turned)) {
                route = turned;
                break;
            }
        }
    }
}

// The ends of the routes of `layout` spread round each vertex as far apart as
// its outline holds them: the page's arrowhead's length, or less down to its
// base's width, or that between the ends of one kind alone, or at the least
// the length of the shortest arrowhead a picture has. A spread that brings a
// route near a vertex it does not join is left undone.
void spreadAtEachVertex(Figure& layout, const std::vector<Ends>& ends) {
    const double gap = endGap(layout);
    const std::array<std::pair<double, double>, 7> gaps{{{gap, 1},
                                                         {0.85 * gap, 1},
                                                         {0.7 * gap, 1},
                                                         {gap, 0.5},
                                                         {0.85 * gap, 0.5},
                                                         {arrowLength, 1},
                                                         {arrowLength, 0.5}}};
    // A vertex with one route's end or none has nothing to spread. Spreading
    // one vertex's ends moves those routes alone: they are spread on a figure
    // of their own and kept where that adds no fault, where a copy of every
    // route for each vertex and gap took more than the spreading.
    std::vector<int> endCount(layout.at.size(), 0);
    std::vector<std::vector<std::size_t>> routesAt(layout.at.size());
    for (std::size_t k = 0; k < ends.size(); ++k)
        if (!layout.routes[k].empty()) {
            const auto from = static_cast<std::size_t>(ends[k].from);
            const auto to = static_cast<std::size_t>(ends[k].to);
            ++endCount[from];
            ++endCount[to];
            routesAt[from].push_back(k);
            if (to != from) routesAt[to].push_back(k);
        }
    Figure was;
    was.at = layout.at;
    was.size = layout.size;
    Figure is = was;
    std::vector<Ends> endsThere;
    for (const auto& [apart, mixedShare] : gaps)
        for (std::size_t v = 0; v < layout.at.size(); ++v) {
            if (endCount[v] < 2) continue;
            was.routes.clear();
            endsThere.clear();
            for (const std::size_t k : routesAt[v]) {
                was.routes.push_back(layout.routes[k]);
                endsThere.push_back(ends[k]);
            }
            is.routes = was.routes;
            spreadEnds(is, endsThere, apart, mixedShare, static_cast<int>(v));
            if (crossingsAdded(was, is, endsThere) > 0) continue;
            for (std::size_t i = 0; i < routesAt[v].size(); ++i)
                layout.routes[routesAt[v][i]] = is.routes[i];
        }
}

// The whole graph placed by `engine`, the ends of its routes spread round
// each vertex.
std::optional<Layout> placedWhole(const Graphviz& graphviz, const Engine& engine,
                                  const Dialogue& dialogue) {
    Layout layout = emptyLayout(dialogue, engine.name);
    if (std::string(engine.name) == "rows") {
        static_cast<Figure&>(layout) = placesFor(dialogue.vertexCount);
    } else {
        const std::optional<Box> all =
            place(graphviz, engine, dialogue, std::vector<bool>(layout.at.size(), true), 0, layout);
        if (!all) return std::nullopt;
        layout.width = all->width;
        layout.height = all->height;
        if (engine.ownRoutes) {
            // Routes round the outermost vertices, and self-loops, need a
            // frame beyond the engine's box.
            std::transform(layout.at.begin(), layout.at.end(), layout.at.begin(), [](Point p) {
                return Point{p.x + routeFrameMargin, p.y + routeFrameMargin};
            });
            layout.width += 2 * routeFrameMargin;
            layout.height += 2 * routeFrameMargin;
        }
    }
    if (engine.ownRoutes) {
        routeOnPlaces(layout, dialogue);
        // Cut to what the drawing fills.
        const Box drawn = drawnBox(layout, std::vector<bool>(layout.at.size(), true), 0);
        layout.width = drawn.width;
        layout.height = drawn.height;
    }
    // The ends spread round each vertex, then a route that grazes its vertex
    // turned to meet it square, where that brings it near no other vertex.
    const std::vector<Ends> ends = endsOf(dialogue);
    spreadAtEachVertex(layout, ends);
    Layout square = layout;
    meetSquarely(square, ends, M_PI / 3);
    if (crossingsAdded(layout, square, ends) <= 0) layout = square;
    if (engine.ownRoutes) squareEachEnd(layout, ends);
    return layout;
}

// A large graph, with straight edges. The force-directed engines take
// seconds for every few hundred components, and most components of a large
// sparse graph are small: dot draws those clearly, packed in a grid below the
// rest.
std::optional<Layout> placedStraight(const Graphviz& graphviz, const Dialogue& dialogue,
                                     GraphSize size) {
    const Engine spread{isSmall(size, neatoVertices, neatoEdges) ? "neato" : "sfdp", "", false};
    Layout layout = emptyLayout(dialogue, spread.name);
    const std::vector<std::size_t> sizes = componentSizes(dialogue);
    std::vector<bool> small(sizes.size());
    std::vector<bool> large(sizes.size());
    for (std::size_t v = 0; v < sizes.size(); ++v) {
        small[v] = sizes[v] <= maxSmallComponent;
        large[v] = !small[v];
    }
    const std::optional<Box> grid =
        place(graphviz, {"dot", "TB", false}, dialogue, small, 0, layout);
    if (!grid) return std::nullopt;
    const double gap = grid->height > 0 ? componentGap : 0;
    const std::optional<Box> rest =
        place(graphviz, spread, dialogue, large, grid->height + gap, layout);
    if (!rest) return std::nullopt;
    layout.width = std::max(grid->width, rest->width);
    layout.height = rest->height > 0 ? grid->height + gap + rest->height : grid->height;
    return layout;
}

// A layout's figure as text, to be handed from a child process, and read
// back into a layout of the same graph: each number to ten digits, as
// printf's %.10g writes it, without a stream's cost for each of thousands.
std::string encoded(const Figure& figure) {
    std::string text;
    const auto add = [&text](char before, double value) {
        std::array<char, 32> digits{};
        const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                           std::chars_format::general, 10);
        if (before != '\0') text += before;
        text.append(digits.data(), written.ptr);
    };
    add('\0', figure.width);
    add(' ', figure.height);
    for (std::size_t v = 0; v < figure.at.size(); ++v) {
        add('\n', figure.at[v].x);
        add(' ', figure.at[v].y);
        add(' ', figure.size[v].x);
        add(' ', figure.size[v].y);
    }
    text += '\n';
    for (const Route& route : figure.routes) {
        text += std::to_string(route.size());
        for (const Point& p : route) {
            add(' ', p.x);
            add(' ', p.y);
        }
        text += '\n';
    }
    return text;
}

bool decode(const std::string& bytes, Figure& figure) {
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    bool whole = true;
    // The next number, past the white space before it, as a stream reads
    // it; a stream takes no infinity, nor what is not a number.
    const auto next = [&](auto& value) {
        while (at != end && std::isspace(static_cast<unsigned char>(*at)) != 0) ++at;
        const std::from_chars_result read = std::from_chars(at, end, value);
        if constexpr (std::is_floating_point_v<std::decay_t<decltype(value)>>)
            whole = whole && std::isfinite(value);
        whole = whole && read.ec == std::errc();
        at = read.ptr;
    };
    next(figure.width);
    next(figure.height);
    for (std::size_t v = 0; v < figure.at.size(); ++v) {
        next(figure.at[v].x);
        next(figure.at[v].y);
        next(figure.size[v].x);
        next(figure.size[v].y);
    }
    for (Route& route : figure.routes) {
        std::size_t count = 0;
        next(count);
        route.assign(whole ? count : 0, Point{});
        for (Point& p : route) {
            next(p.x);
            next(p.y);
        }
    }
    return whole;
}

// An edge over a vertex, vertices over one another, opposite edges drawn as
// one and two arrowheads at a vertex over one another, all counted alike.
int faultsOf(const Figure& layout, const std::vector<Ends>& ends) {
    return crossings(layout, ends) + overlaps(layout) +
           drawnAsOne(layout, ends, oppositeGap, arrowheadAt(paneScale(layout))) +
           crowdedEnds(layout, ends, arrowheadBase);
}

// The processors this process may run on: as many routings run at once.
std::size_t processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
}

// A routing handed back, and its faults.
struct Routed {
    Layout layout;
    int faults = 0;
};

// The routings of a graph by its engines, side by side, each in a child
// process of its own that counts the faults of its routing too: at 60
// vertices and 150 edges that takes half as long as the routing. Each is
// started once the ones before it are and a processor is free, or once it
// is wanted; a child still running when this object goes is killed, and left
// to be waited for with `children`, so that the drawing goes on meanwhile.
class Routings {
    const Graphviz& graphviz;
    const std::vector<Engine>& engines;
    const Dialogue& dialogue;
    const std::vector<Ends>& ends;
    Budget budget;
    Isolated& children;
    std::vector<std::size_t> child;  // by engine, once started
    std::size_t started = 0;         // engines started, or passed over
    std::size_t atOnce = processors();

    void start(std::size_t e) {
        child[e] = children.start(
            [this, e](std::string& bytes) {
                const std::optional<Layout> layout = placedWhole(graphviz, engines[e], dialogue);
                if (layout)
                    bytes = std::to_string(faultsOf(*layout, ends)) + '\n' + encoded(*layout);
                return layout.has_value();
            },
            budget.clock, budget.memoryNeeded, budget.cpu);
    }

public:
    Routings(const Graphviz& gv, const std::vector<Engine>& en, const Dialogue& d,
             const std::vector<Ends>& ed, Budget b, Isolated& c)
        : graphviz(gv),
          engines(en),
          dialogue(d),
          ends(ed),
          budget(b),
          children(c),
          child(en.size()) {}
    ~Routings() {
        for (std::size_t e = 0; e < started; ++e) children.abandon(child[e]);
    }
    Routings(const Routings&) = delete;
    Routings& operator=(const Routings&) = delete;

    // The routing by engine `e`, started now if it was not, with the next
    // ones while it runs and processors are free; nothing, and how the
    // attempt ended in `outcome`, when it made none. Those tried only at
    // times are started only once wanted: at 60 vertices the rows, started
    // beside neato's places and then passed over, took a quarter of a run's
    // processor time for nothing.
    std::optional<Routed> take(std::size_t e, Attempt::Outcome& outcome) {
        for (; started < engines.size() &&
               (started <= e ||
                (children.running() < atOnce && !children.ended(child[e]) &&
                 !engines[started].onlyAfterFaults && !engines[started].onlyWhenSmall));
             ++started)
            start(started);
        const Attempt attempt = children.wait(child[e]);
        outcome = attempt.outcome;
        Routed routed{emptyLayout(dialogue, engines[e].name), 0};
        const std::size_t figure = attempt.bytes.find('\n');
        if (outcome != Attempt::Outcome::done || figure == std::string::npos) return std::nullopt;
        std::istringstream faults(attempt.bytes.substr(0, figure));
        faults >> routed.faults;
        if (!faults || !decode(attempt.bytes.substr(figure + 1), routed.layout))
            return std::nullopt;
        return routed;
    }

    // Passes over engine `e`: started on a processor that was free, it is no
    // longer wanted.
    void pass(std::size_t e) {
        if (e < started) children.abandon(child[e]);
        started = std::max(started, e + 1);
    }
};

double filled(const Layout& layout) { return paneScale(layout); }

}  // namespace

double paneScale(const Figure& figure) { return fill(figure, pane, padInches * pointsPerInch); }

std::string failureOf(Attempt::Outcome outcome) {
    switch (outcome) {
        case Attempt::Outcome::outOfCpu:
            return "ran out of time";
        case Attempt::Outcome::timedOut:
            return "was still waiting at the wall-clock limit";
        case Attempt::Outcome::outOfMemory:
            return "ran out of memory";
        case Attempt::Outcome::crashed:
            return "crashed";
        default:
            return "failed";
    }
}

RoutingRules routingRules() { return {vertexSize, routingMargin, oppositeGap}; }

double routeEndGap(const Figure& figure) { return endGap(figure); }

int faultCount(const Figure& figure, const Dialogue& dialogue) {
    return faultsOf(figure, endsOf(dialogue));
}

GraphSize sizeOf(const Dialogue& dialogue) { return {dialogue.vertexCount, addedCount(dialogue)}; }

std::optional<Layout> layOut(const Graphviz& graphviz, const Dialogue& dialogue, GraphSize size,
                             Budget routing, Isolated& children) {
    // Of the routings, the fewest faults, then the largest in the pane.
    const std::vector<Engine> engines = routers(size);
    const std::vector<Ends> ends = endsOf(dialogue);
    const double enough =
        isSmall(size, circleVertices, circleEdges) ? largeEnough : largeEnoughOver20;
    std::optional<Layout> best;
    int fewest = 0;
    Attempt::Outcome failure = Attempt::Outcome::done;
    const bool ready = engines.empty() || graphviz.readyToFork();
    if (!ready) failure = Attempt::Outcome::notStarted;
    // Taken in order, so that the same one is chosen as if they ran one
    // after another.
    Routings routings(graphviz, engines, dialogue, ends, routing, children);
    for (std::size_t e = 0; ready && e < engines.size(); ++e) {
        const bool sound = best && fewest == 0;
        if ((engines[e].onlyAfterFaults && sound) ||
            (engines[e].onlyWhenSmall && sound && filled(*best) >= readable)) {
            routings.pass(e);
            continue;
        }
        Attempt::Outcome outcome = Attempt::Outcome::done;
        const std::optional<Routed> routed = routings.take(e, outcome);
        if (!routed) {
            failure = outcome;
            continue;
        }
        if (!best || routed->faults < fewest ||
            (routed->faults == fewest && filled(routed->layout) > filled(*best))) {
            best = routed->layout;
            fewest = routed->faults;
        }
        // The routings still running are killed with `routings`, and waited
        // for with `children`.
        if (fewest == 0 && filled(*best) >= enough) break;
    }
    if (best) return best;
    std::optional<Layout> straight = placedStraight(graphviz, dialogue, size);
    if (straight && !engines.empty())
        straight->note = "Graphviz " + failureOf(failure) +
                         " routing the edges around the vertices: they are drawn straight";
    return straight;
}

}  // namespace picture
