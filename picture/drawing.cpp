#include "drawing.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <new>
#include <sstream>

#include "isolated.h"
#include "page.h"

namespace picture {

namespace {

// Up to this size the edges are routed around the vertices: dot, which never
// ran an edge over a vertex in our measurements, routes 60 vertices and 150
// edges in a tenth of a second, but 150 and 400 in twenty seconds.
const int routedVertices = 60;
const int routedEdges = 150;
// Up to this size neato routes too: it draws rings and sparse graphs rounder
// than dot's ranks, but takes a quarter of a second at 30 and 60, and seconds
// at 60 and 150. Where its routes run over a vertex, it is tried once more
// with more room around the vertices, which keeps them off.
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

// Each routing's time: dot takes a fifth of a second on the largest graph it
// routes, even on a loaded machine; a hang costs no more than this.
const int routingMilliseconds = 4000;
const std::size_t routingMemory = std::size_t{64} << 20;

// The page's pane at 1024x768, in CSS pixels: of the routings, the one drawn
// largest in it is kept. A wider pane draws every layout larger.
const double paneWidth = 650;
const double paneHeight = 600;

const double sideGap = 72;       // points between the two sides of a picture
const double titleRise = 40;     // points from the top of a side up to its title
const double minSideWidth = 96;  // points, so that a narrow graph's titles stay apart
const double pointsPerInch = 72;
const double padInches = 0.25;  // around a drawing
// Three times the dots an inch of Graphviz's default, so that a projected
// picture stays sharp: the example comes out at 1289x1109 pixels.
const int defaultDpi = 216;
// An ARGB pixel takes 4 bytes: a PNG over this many would take Graphviz's
// renderer past a few hundred megabytes, so its dots an inch are lowered.
const double pixelBudget = 25e6;
const double arrowSize = 0.8;
// Points that the two edges of an opposite pair must come apart by somewhere
// to be seen as two: dot keeps twin edges at least 7.7 apart with its
// vertices 18 apart in a rank, neato at times only 2.
const double oppositeGap = 7;
const double arrowLength = 10 * arrowSize;  // points: Graphviz's arrowhead is 10 at size 1

// cgraph takes its strings as char* but only reads and copies them: each
// call gets a copy of its own to take.
class Text {
    std::string text;

public:
    explicit Text(const std::string& t) : text(t) {}
    operator char*() { return text.data(); }
};

// A cgraph graph, closed with this object.
class Cgraph {
    Agraph_t* graph;

public:
    explicit Cgraph(const std::string& name) : graph(agopen(Text(name), Agdirected, nullptr)) {}
    ~Cgraph() { agclose(graph); }
    Cgraph(const Cgraph&) = delete;
    Cgraph& operator=(const Cgraph&) = delete;

    Agraph_t* get() const { return graph; }

    Agnode_t* node(const std::string& name) const { return agnode(graph, Text(name), 1); }

    Agedge_t* edge(Agnode_t* tail, Agnode_t* head) const {
        return agedge(graph, tail, head, nullptr, 1);
    }

    // One more edge from `tail` to `head`, told apart from the others by
    // the name `index`.
    Agedge_t* twin(Agnode_t* tail, Agnode_t* head, std::size_t index) const {
        return agedge(graph, tail, head, Text(std::to_string(index)), 1);
    }

    Agedge_t* find(Agnode_t* tail, Agnode_t* head) const {
        return agedge(graph, tail, head, nullptr, 0);
    }

    // The default of an attribute for every object of a kind (AGRAPH, AGNODE, AGEDGE).
    void declare(int kind, const std::string& name, const std::string& value) const {
        agattr(graph, kind, Text(name), Text(value));
    }

    static void set(void* object, const std::string& name, const std::string& value) {
        agsafeset(object, Text(name), Text(value), Text(""));
    }

    static std::string valueOf(void* object, const std::string& name) {
        const char* const value = agget(object, Text(name));
        return value != nullptr ? value : "";
    }
};

// Laid out, and free of its layout with this object.
class LaidOut {
    const Graphviz& graphviz;
    Agraph_t* graph;

public:
    LaidOut(const Graphviz& gv, const Cgraph& g, const char* engine)
        : graphviz(gv), graph(gvLayout(gv.get(), g.get(), engine) == 0 ? g.get() : nullptr) {}
    ~LaidOut() {
        if (graph != nullptr) gvFreeLayout(graphviz.get(), graph);
    }
    LaidOut(const LaidOut&) = delete;
    LaidOut& operator=(const LaidOut&) = delete;

    bool ok() const { return graph != nullptr; }
};

bool isSmall(int vertices, int edges, int maxVertices, int maxEdges) {
    return vertices <= maxVertices && edges <= maxEdges;
}

// The look shared by the layout and every drawing: labels large enough to be
// read on a projector, in Graphviz's default ellipses, which its routers
// handle where circles crash them.
void declareLook(const Cgraph& g) {
    g.declare(AGNODE, "fontname", "Helvetica");
    g.declare(AGNODE, "fontsize", "22");  // the most that leaves the ellipses at their least
    g.declare(AGEDGE, "arrowsize", std::to_string(arrowSize));
}

// "b-v3", "a-e12": which side, what kind of object, and which.
std::string idOf(const std::string& prefix, char kind, std::size_t index) {
    std::string id = prefix;
    id += kind;
    id += std::to_string(index);
    return id;
}

std::string point(Point p) {
    std::ostringstream text;
    text << p.x << ',' << p.y;
    return text.str();
}

std::string inches(double points) { return std::to_string(points / pointsPerInch); }

// Reads "x,y" or "llx,lly,urx,ury" as Graphviz writes them.
std::vector<double> numbers(const std::string& text) {
    std::vector<double> values;
    std::istringstream in(text);
    double value = 0;
    while (in >> value) {
        values.push_back(value);
        in.ignore(1);  // the comma
    }
    return values;
}

// The points of an edge's "pos" as Graphviz writes it, "x,y x,y ...", without
// the ends of arrowheads ("e,x,y"), which an edge without them lacks anyway.
std::vector<Point> routeOf(const std::string& pos) {
    std::vector<Point> route;
    std::istringstream in(pos.substr(0, pos.find(';')));  // the first curve, if there are more
    for (std::string token; in >> token;) {
        const std::vector<double> at = numbers(token);
        if (at.size() == 2) route.push_back({at[0], at[1]});
    }
    return route;
}

Point between(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The point at `t` along one cubic piece, p[0] to p[3].
Point along(const Point* p, double t) {
    const Point a = between(p[0], p[1], t);
    const Point b = between(p[1], p[2], t);
    const Point c = between(p[2], p[3], t);
    return between(between(a, b, t), between(b, c, t), t);
}

// A route as an edge's "pos" that Graphviz draws as it stands, with no arrowhead.
std::string routeText(const std::vector<Point>& route) {
    std::ostringstream pos;
    const char* separator = "";
    for (const Point& p : route) {
        pos << separator << point(p);
        separator = " ";
    }
    return pos.str();
}

// A route as an edge's "pos", its last piece cut short where the arrowhead
// begins, which reaches to the route's end: Graphviz draws the arrowhead there.
std::string withArrowhead(std::vector<Point> route) {
    if (route.size() < 4) return "";
    Point* const last = &route[route.size() - 4];
    const Point end = last[3];
    double low = 0;  // where the piece is still farther from its end than the arrowhead is long
    double high = 1;
    for (int i = 0; i < 30; ++i) {
        const double t = (low + high) / 2;
        (distance(along(last, t), end) > arrowLength ? low : high) = t;
    }
    // The first part of the piece, split at `low`.
    const Point cut = along(last, low);
    const Point a = between(last[0], last[1], low);
    const Point b = between(last[1], last[2], low);
    last[1] = a;
    last[2] = between(a, b, low);
    last[3] = cut;
    std::ostringstream pos;
    pos << "e," << point(end);
    for (const Point& p : route) pos << ' ' << point(p);
    return pos.str();
}

// The vertices 0 to count - 1 as nodes of g, indexed by id, each named by
// `prefix` and its id.
std::vector<Agnode_t*> addVertices(const Cgraph& g, int count, const std::string& prefix) {
    std::vector<Agnode_t*> nodes;
    nodes.reserve(static_cast<std::size_t>(count));
    for (int v = 0; v < count; ++v) nodes.push_back(g.node(prefix + std::to_string(v)));
    return nodes;
}

// The graph before its reversal, or the reversed one.
enum class Side { before, after };

// The edge of every added pair between `nodes`, reversed on the after side,
// by pair: null for a pair not added.
std::vector<Agedge_t*> addEdges(const Cgraph& g, const Dialogue& dialogue,
                                const std::vector<Agnode_t*>& nodes, Side side) {
    std::vector<Agedge_t*> edges(dialogue.pairs.size(), nullptr);
    for (std::size_t k = 0; k < dialogue.pairs.size(); ++k) {
        const Pair& pair = dialogue.pairs[k];
        if (pair.outcome != Pair::Outcome::added) continue;
        Agnode_t* const from = nodes[static_cast<std::size_t>(pair.from)];
        Agnode_t* const to = nodes[static_cast<std::size_t>(pair.to)];
        edges[k] = side == Side::before ? g.edge(from, to) : g.edge(to, from);
    }
    return edges;
}

// What a side is drawn for. A picture holds both sides in one graph, their
// vertices named apart, and every edge with its arrowhead. The page's
// drawing holds one side, each vertex named by its id (which is what a
// drawing shows on hovering), and the routes alone: the page puts their
// arrowheads.
enum class For { picture, page };

// Adds one side of a drawing: every vertex at its place, moved by `shift`,
// and its edges along their routes, the after side's run backwards.
void addSide(const Cgraph& g, const Dialogue& dialogue, const Layout& layout, Side side,
             Point shift, For purpose) {
    const std::string prefix = side == Side::before ? "b-" : "a-";
    const std::vector<Agnode_t*> nodes =
        addVertices(g, dialogue.vertexCount, purpose == For::picture ? prefix : "");
    for (std::size_t v = 0; v < nodes.size(); ++v) {
        Cgraph::set(nodes[v], "label", std::to_string(v));
        Cgraph::set(nodes[v], "id", idOf(prefix, 'v', v));
        Cgraph::set(nodes[v], "pos", point({layout.at[v].x + shift.x, layout.at[v].y + shift.y}));
        Cgraph::set(nodes[v], "width", inches(layout.size[v].x));
        Cgraph::set(nodes[v], "height", inches(layout.size[v].y));
    }
    const std::vector<Agedge_t*> edges = addEdges(g, dialogue, nodes, side);
    for (std::size_t k = 0; k < edges.size(); ++k) {
        if (edges[k] == nullptr) continue;
        Cgraph::set(edges[k], "id", idOf(prefix, 'e', k));
        std::vector<Point> route = layout.routes[k];
        if (route.empty()) continue;  // Graphviz draws it straight
        std::transform(route.begin(), route.end(), route.begin(), [shift](Point p) {
            return Point{p.x + shift.x, p.y + shift.y};
        });
        if (side == Side::after) std::reverse(route.begin(), route.end());
        Cgraph::set(edges[k], "pos",
                    purpose == For::picture ? withArrowhead(route) : routeText(route));
    }
}

void addTitle(const Cgraph& g, const std::string& name, const std::string& title, Point at) {
    Agnode_t* const n = g.node(name);
    Cgraph::set(n, "shape", "plaintext");
    Cgraph::set(n, "fixedsize", "false");
    Cgraph::set(n, "fontsize", "24");
    Cgraph::set(n, "label", title);
    Cgraph::set(n, "id", name);
    Cgraph::set(n, "pos", point(at));
}

// The attributes of a drawing at the layout's places: "nop" keeps the
// vertices where they are and every edge along the route it is given; an
// edge without one it draws straight, which cannot crash.
void declareDrawing(const Cgraph& g) {
    declareLook(g);
    g.declare(AGNODE, "fixedsize", "true");  // the size the layout gave each vertex
    g.declare(AGRAPH, "splines", "false");
    g.declare(AGRAPH, "outputorder", "edgesfirst");  // vertices over edges
    g.declare(AGRAPH, "pad", std::to_string(padInches));
    Cgraph::set(g.get(), "id", agnameof(g.get()));
}

// What Graphviz renders of a laid-out graph in `format`, made in memory so
// that writing it, and any failure to, stays with the caller; empty when
// Graphviz cannot render it.
std::string rendered(const Graphviz& graphviz, const Cgraph& g, const char* format) {
    char* data = nullptr;
    unsigned int length = 0;
    const bool ok = gvRenderData(graphviz.get(), g.get(), format, &data, &length) == 0;
    std::string text = ok && data != nullptr ? std::string(data, length) : "";
    if (data != nullptr) gvFreeRenderData(data);
    return text;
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

// How to place vertices: an engine, a variant of its layout, and whether the
// edges are routed around the vertices or left straight.
struct Engine {
    const char* name;
    const char* variant;  // dot: the direction of its ranks; neato: the room left around vertices
    bool routed;
    bool onlyAfterFaults = false;  // tried only when the routing before it had faults
};

// The engine's own attributes: dot's ranks packed close, the others keeping
// vertices apart.
void declareEngine(const Cgraph& g, const Engine& engine) {
    g.declare(AGRAPH, "splines", engine.routed ? "true" : "false");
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
    // The routes end at both rims; the drawing adds the arrowheads, at
    // either end.
    g.declare(AGEDGE, "dir", "none");
}

// The box that some vertices fill once placed, and whether Graphviz could.
struct Box {
    bool ok = true;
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

// Places the `chosen` vertices, with the edges between them, by `engine`,
// and writes their places, sizes and routes into `layout`, raised by `rise`.
Box place(const Graphviz& graphviz, const Engine& engine, const Dialogue& dialogue,
          const std::vector<bool>& chosen, double rise, Layout& layout) {
    Box box;
    if (std::find(chosen.begin(), chosen.end(), true) == chosen.end()) return box;
    const Cgraph g("layout");
    declareLook(g);
    declareEngine(g, engine);
    std::vector<Agnode_t*> nodes(chosen.size(), nullptr);
    for (std::size_t v = 0; v < chosen.size(); ++v)
        if (chosen[v]) nodes[v] = g.node(std::to_string(v));
    const LaidOutEdges edges = addLaidOutEdges(g, dialogue, nodes);

    const LaidOut laidOut(graphviz, g, engine.name);
    // Rendering to DOT attaches the places to the graph as attributes.
    box.ok = laidOut.ok() && !rendered(graphviz, g, "dot").empty();
    if (!box.ok) return box;

    const std::vector<double> corners = numbers(Cgraph::valueOf(g.get(), "bb"));
    box.ok = corners.size() == 4;
    if (!box.ok) return box;
    box.width = corners[2] - corners[0];
    box.height = corners[3] - corners[1];
    const auto moved = [&corners, rise](Point p) {
        return Point{p.x - corners[0], p.y - corners[1] + rise};
    };
    for (std::size_t v = 0; v < nodes.size(); ++v) {
        if (nodes[v] == nullptr) continue;
        const std::vector<double> at = numbers(Cgraph::valueOf(nodes[v], "pos"));
        box.ok = box.ok && at.size() == 2;
        if (at.size() != 2) continue;
        layout.at[v] = moved({at[0], at[1]});
        layout.size[v] = {std::stod(Cgraph::valueOf(nodes[v], "width")) * pointsPerInch,
                          std::stod(Cgraph::valueOf(nodes[v], "height")) * pointsPerInch};
    }
    for (std::size_t k = 0; engine.routed && k < edges.edges.size(); ++k) {
        if (edges.edges[k] == nullptr) continue;
        std::vector<Point>& route = layout.routes[k];
        route = routeOf(Cgraph::valueOf(edges.edges[k], "pos"));
        for (Point& p : route) p = moved(p);
        if (edges.turned[k]) std::reverse(route.begin(), route.end());
    }
    return box;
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

// The whole graph placed by `engine`.
Layout placedWhole(const Graphviz& graphviz, const Engine& engine, const Dialogue& dialogue) {
    Layout layout = emptyLayout(dialogue, engine.name);
    const Box all =
        place(graphviz, engine, dialogue, std::vector<bool>(layout.at.size(), true), 0, layout);
    layout.ok = all.ok;
    layout.width = all.width;
    layout.height = all.height;
    return layout;
}

// A large graph, with straight edges. The force-directed engines take
// seconds for every few hundred components, and most components of a large
// sparse graph are small: dot draws those clearly, packed in a grid below the
// rest.
Layout placedStraight(const Graphviz& graphviz, const Dialogue& dialogue) {
    const int edges = addedCount(dialogue);
    const Engine spread{
        isSmall(dialogue.vertexCount, edges, neatoVertices, neatoEdges) ? "neato" : "sfdp", "",
        false};
    Layout layout = emptyLayout(dialogue, spread.name);
    const std::vector<std::size_t> sizes = componentSizes(dialogue);
    std::vector<bool> small(sizes.size());
    std::vector<bool> large(sizes.size());
    for (std::size_t v = 0; v < sizes.size(); ++v) {
        small[v] = sizes[v] <= maxSmallComponent;
        large[v] = !small[v];
    }
    const Box grid = place(graphviz, {"dot", "TB", false}, dialogue, small, 0, layout);
    const double gap = grid.height > 0 ? sideGap : 0;
    const Box rest = place(graphviz, spread, dialogue, large, grid.height + gap, layout);
    layout.ok = grid.ok && rest.ok;
    layout.width = std::max(grid.width, rest.width);
    layout.height = rest.height > 0 ? grid.height + gap + rest.height : grid.height;
    return layout;
}

// A layout as text, to be handed from a child process, and read back.
std::string encoded(const Layout& layout) {
    std::ostringstream text;
    text.precision(10);
    text << layout.width << ' ' << layout.height << '\n';
    for (std::size_t v = 0; v < layout.at.size(); ++v)
        text << layout.at[v].x << ' ' << layout.at[v].y << ' ' << layout.size[v].x << ' '
             << layout.size[v].y << '\n';
    for (const std::vector<Point>& route : layout.routes) {
        text << route.size();
        for (const Point& p : route) text << ' ' << p.x << ' ' << p.y;
        text << '\n';
    }
    return text.str();
}

bool decode(const std::string& bytes, Layout& layout) {
    std::istringstream text(bytes);
    text >> layout.width >> layout.height;
    for (std::size_t v = 0; v < layout.at.size(); ++v)
        text >> layout.at[v].x >> layout.at[v].y >> layout.size[v].x >> layout.size[v].y;
    for (std::vector<Point>& route : layout.routes) {
        std::size_t count = 0;
        text >> count;
        route.assign(text ? count : 0, Point{});
        for (Point& p : route) text >> p.x >> p.y;
    }
    return !text.fail();
}

// Whether `p` lies within the ellipse of a vertex at `centre` of `size`.
bool within(Point p, Point centre, Point size) {
    const double dx = (p.x - centre.x) / (size.x / 2);
    const double dy = (p.y - centre.y) / (size.y / 2);
    return dx * dx + dy * dy < 1;
}

// Points along a route, close enough on each of its pieces to tell where it
// runs.
std::vector<Point> pointsAlong(const std::vector<Point>& route) {
    const int steps = 16;
    std::vector<Point> points;
    for (std::size_t i = 0; i + 3 < route.size(); i += 3)
        for (int s = 0; s <= steps; ++s) points.push_back(along(&route[i], 1.0 * s / steps));
    return points;
}

// How many times an edge passes over a vertex that is not one of its ends,
// counted once for each edge and vertex.
int crossings(const Dialogue& dialogue, const Layout& layout) {
    int count = 0;
    for (std::size_t k = 0; k < layout.routes.size(); ++k) {
        const std::vector<Point> points = pointsAlong(layout.routes[k]);
        const Pair& pair = dialogue.pairs[k];
        for (std::size_t v = 0; v < layout.at.size(); ++v) {
            if (static_cast<int>(v) == pair.from || static_cast<int>(v) == pair.to) continue;
            const bool over = std::any_of(points.begin(), points.end(), [&layout, v](Point p) {
                return within(p, layout.at[v], layout.size[v]);
            });
            count += over ? 1 : 0;
        }
    }
    return count;
}

// How many pairs of opposite edges, u -> v and v -> u, never come apart by
// more than `oppositeGap`, and so read as one line.
int merged(const Dialogue& dialogue, const Layout& layout) {
    std::map<std::pair<int, int>, std::size_t> pairOf;
    for (std::size_t k = 0; k < layout.routes.size(); ++k)
        if (!layout.routes[k].empty()) pairOf[{dialogue.pairs[k].from, dialogue.pairs[k].to}] = k;
    int count = 0;
    for (const auto& [ends, k] : pairOf) {
        const auto back = pairOf.find({ends.second, ends.first});
        if (ends.first >= ends.second || back == pairOf.end()) continue;
        const std::vector<Point> one = pointsAlong(layout.routes[k]);
        const std::vector<Point> other = pointsAlong(layout.routes[back->second]);
        const bool apart = std::any_of(one.begin(), one.end(), [&other](Point p) {
            return std::all_of(other.begin(), other.end(),
                               [p](Point q) { return distance(p, q) > oppositeGap; });
        });
        count += apart ? 0 : 1;
    }
    return count;
}

// How many pairs of vertices overlap: for each, whether a point around the
// rim of one lies within the other.
int overlaps(const Layout& layout) {
    const int steps = 32;
    int count = 0;
    for (std::size_t u = 0; u < layout.at.size(); ++u)
        for (std::size_t v = u + 1; v < layout.at.size(); ++v) {
            bool found = within(layout.at[u], layout.at[v], layout.size[v]);
            for (int s = 0; s < steps && !found; ++s) {
                const double angle = 2 * M_PI * s / steps;
                const Point rim{layout.at[u].x + layout.size[u].x / 2 * std::cos(angle),
                                layout.at[u].y + layout.size[u].y / 2 * std::sin(angle)};
                found = within(rim, layout.at[v], layout.size[v]);
            }
            count += found ? 1 : 0;
        }
    return count;
}

// How large the layout is drawn in the page's pane: the less it must be
// scaled down, the larger its labels.
double fill(const Layout& layout) {
    const double pad = 2 * padInches * pointsPerInch;  // on both sides
    return std::min(paneWidth / (layout.width + pad), paneHeight / (layout.height + pad));
}

// The engines that route a graph of this size, in the order tried.
std::vector<Engine> routers(const Dialogue& dialogue) {
    const int vertices = dialogue.vertexCount;
    const int edges = addedCount(dialogue);
    std::vector<Engine> engines;
    if (!isSmall(vertices, edges, routedVertices, routedEdges)) return engines;
    engines.push_back({"dot", "TB", true});
    engines.push_back({"dot", "LR", true});
    if (isSmall(vertices, edges, roundVertices, roundEdges)) {
        engines.push_back({"neato", "", true});
        engines.push_back({"neato", "+12", true, true});
    }
    if (isSmall(vertices, edges, circleVertices, circleEdges))
        engines.push_back({"circo", "", true});
    return engines;
}

// What went wrong in a routing attempt, for the note.
std::string failureOf(Attempt::Outcome outcome) {
    switch (outcome) {
        case Attempt::Outcome::timedOut:
            return "ran out of time";
        case Attempt::Outcome::outOfMemory:
            return "ran out of memory";
        case Attempt::Outcome::crashed:
            return "crashed";
        default:
            return "failed";
    }
}

// The graph placed and routed by `engine` in a child process.
Layout routedBy(const Graphviz& graphviz, const Engine& engine, const Dialogue& dialogue,
                Attempt::Outcome& outcome) {
    const Attempt attempt = runIsolated(
        [&](std::string& bytes) {
            const Layout layout = placedWhole(graphviz, engine, dialogue);
            bytes = encoded(layout);
            return layout.ok;
        },
        std::chrono::milliseconds(routingMilliseconds), routingMemory);
    outcome = attempt.outcome;
    Layout layout = emptyLayout(dialogue, engine.name);
    layout.ok = outcome == Attempt::Outcome::done && decode(attempt.bytes, layout);
    return layout;
}

// The edges of the pairs, one group of them, in blocks of pairsPerBlock pairs
// in their order, one group each, so that the page can show or hide a block
// at once.
std::string inBlocks(const std::vector<std::string>& edges) {
    std::string blocks = "<g class=\"edges\">\n";
    for (std::size_t first = 0; first < edges.size(); first += pairsPerBlock) {
        blocks += "<g class=\"block\">\n";
        for (std::size_t k = first; k < std::min(first + pairsPerBlock, edges.size()); ++k)
            blocks += edges[k];
        blocks += "</g>\n";
    }
    return blocks + "</g>\n";
}

// Graphviz's SVG with what a page of tens of thousands of edges need not
// parse, style or move when it opens. Its comments go, and the graph's
// title, which would name the drawing before the reversal in its copy after
// it too. Each edge, which Graphviz writes as a group of a title and a path,
// one to a line, becomes that path alone, on one line, with the group's id
// and class and without colours, which the page's style gives every edge at
// once. The edges go right after the graph's background, under the
// vertices, in blocks. Empty if the SVG is not as this expects: an edge of an
// added pair without its path, or a group left open.
std::string slimmed(const std::string& svg, const Dialogue& dialogue) {
    const std::size_t pairCount = dialogue.pairs.size();
    std::string head;                           // up to the graph's background
    std::string tail;                           // after it
    std::vector<std::string> edges(pairCount);  // by pair, empty for a pair not added
    std::string edge;                           // the id of the edge whose group is open, if one is
    bool graphOpened = false;                   // on the line after the graph's own group
    bool background = false;                    // whether the graph's background came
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
            const std::size_t k = std::stoul(edge.substr(edge.rfind('e') + 1));
            edges.at(k) = "<path id=\"" + edge + "\" class=\"edge\"" + line.substr(route) + '\n';
        } else if (line == "</g>") {
            edge.clear();
        }
    }
    for (std::size_t k = 0; k < pairCount; ++k)
        if (dialogue.pairs[k].outcome == Pair::Outcome::added && edges[k].empty()) return "";
    return edge.empty() ? head + inBlocks(edges) + tail : "";
}

}  // namespace

bool Graphviz::renders(const std::string& format) const {
    int count = 0;
    char** const devices = gvPluginList(context, "device", &count, nullptr);
    bool found = false;
    for (int i = 0; i < count; ++i) {
        found = found || format == devices[i];
        std::free(devices[i]);
    }
    std::free(devices);
    return found;
}

Layout layOut(const Graphviz& graphviz, const Dialogue& dialogue) {
    // Of the routings, the fewest edges over vertices, vertices over one
    // another and opposite edges drawn as one, then the largest in the pane.
    const std::vector<Engine> engines = routers(dialogue);
    Layout best;
    int fewest = 0;
    int last = 0;  // the faults of the routing before, or 1 if it failed
    Attempt::Outcome failure = Attempt::Outcome::done;
    for (const Engine& engine : engines) {
        if (engine.onlyAfterFaults && last == 0) continue;
        Attempt::Outcome outcome = Attempt::Outcome::done;
        const Layout layout = routedBy(graphviz, engine, dialogue, outcome);
        if (!layout.ok) failure = outcome;
        last = layout.ok ? crossings(dialogue, layout) + overlaps(layout) + merged(dialogue, layout)
                         : 1;
        if (!layout.ok) continue;
        if (!best.ok || last < fewest || (last == fewest && fill(layout) > fill(best))) {
            best = layout;
            fewest = last;
        }
    }
    if (best.ok) return best;
    Layout straight = placedStraight(graphviz, dialogue);
    if (!engines.empty())
        straight.note = "Graphviz " + failureOf(failure) +
                        " routing the edges around the vertices: they are drawn straight";
    return straight;
}

std::string dotText(const Dialogue& dialogue) {
    char* data = nullptr;
    std::size_t length = 0;
    std::FILE* const text = open_memstream(&data, &length);
    if (text == nullptr) return "";
    const auto write = [text, &dialogue](Side side) {
        const Cgraph g(side == Side::before ? "before" : "after");
        addEdges(g, dialogue, addVertices(g, dialogue.vertexCount, ""), side);
        return agwrite(g.get(), text) == 0;
    };
    const bool written = write(Side::before) && (!dialogue.reversed || write(Side::after));
    const bool closed = std::fclose(text) == 0;
    std::string dot = written && closed ? std::string(data, length) : "";
    std::free(data);
    return dot;
}

std::string renderPicture(const Graphviz& graphviz, const std::string& format,
                          const Dialogue& dialogue, const Layout& layout, int dpi) {
    const Cgraph g("reversal");
    declareDrawing(g);
    // A wide layout's sides one above the other, others side by side,
    // whichever comes nearer the 4:3 of a projector.
    const bool stacked = 3 * layout.width > 4 * layout.height;
    const double sideWidth = std::max(layout.width, minSideWidth);
    const Point after = !dialogue.reversed ? Point{}
                        : stacked          ? Point{0, 0}
                                           : Point{sideWidth + sideGap, 0};
    const Point before =
        dialogue.reversed && stacked ? Point{0, layout.height + titleRise + sideGap} : Point{};
    addSide(g, dialogue, layout, Side::before, before, For::picture);
    addTitle(g, "before-title", "Before",
             {before.x + layout.width / 2, before.y + layout.height + titleRise});
    if (dialogue.reversed) {
        addSide(g, dialogue, layout, Side::after, after, For::picture);
        addTitle(g, "after-title", "After",
                 {after.x + layout.width / 2, after.y + layout.height + titleRise});
    }
    if (format == "png") {
        const double width = (after.x + sideWidth) / pointsPerInch + 0.5;  // with the pad
        const double height = (before.y + layout.height + titleRise) / pointsPerInch + 0.75;
        const double chosen = dpi > 0 ? dpi : defaultDpi;
        const double budget = std::sqrt(pixelBudget / (width * height));
        Cgraph::set(g.get(), "dpi", std::to_string(std::min(chosen, budget)));
    }
    const LaidOut laidOut(graphviz, g, "nop2");
    return laidOut.ok() ? rendered(graphviz, g, format.c_str()) : "";
}

std::string pageDrawing(const Graphviz& graphviz, const Dialogue& dialogue, const Layout& layout) {
    const Cgraph g("b-graph");
    declareDrawing(g);
    g.declare(AGEDGE, "dir", "none");  // an edge that Graphviz draws straight, too
    addSide(g, dialogue, layout, Side::before, {}, For::page);
    const LaidOut laidOut(graphviz, g, "nop2");
    const std::string svg = laidOut.ok() ? rendered(graphviz, g, "svg") : "";
    // The page holds the element itself, without the XML prolog before it.
    const std::size_t start = svg.find("<svg");
    return start == std::string::npos ? "" : slimmed(svg.substr(start), dialogue);
}

namespace {

// Far more than the largest picture takes, so that only a hang reaches it.
const int drawingSeconds = 120;
// What a drawing needs, to tell a child that ran out of memory from one that
// crashed: cgraph takes about 280 bytes a vertex and, with its attributes,
// some 200 an edge; the text made from them is smaller.
const std::size_t bytesPerVertex = 280;
const std::size_t bytesPerEdge = 200;

// The step-through page, with its drawing.
std::string page(const Graphviz& graphviz, const Dialogue& dialogue, const std::string& name,
                 const Layout& layout) {
    const std::string drawing = pageDrawing(graphviz, dialogue, layout);
    if (drawing.empty()) return "";
    std::ostringstream page;
    writePage(page, dialogue, name, drawing);
    return page.str();
}

// What the child does: makes the drawing in `bytes`, after a first line
// that holds the layout's note, and says whether it could. A drawing is
// never empty, so an empty one made says that this installation of Graphviz
// cannot render `format`.
bool makeDrawing(const std::string& format, const Dialogue& dialogue, const std::string& name,
                 int dpi, std::string& bytes) {
    if (format == "dot") {
        bytes = '\n' + dotText(dialogue);
        // Written to memory, the text fails only where the memory does.
        if (bytes.size() == 1) throw std::bad_alloc();
        return true;
    }
    const Graphviz graphviz;
    if (!graphviz.ok()) return false;
    if (format != "html" && !graphviz.renders(format)) {
        bytes = "\n";
        return true;
    }
    const Layout layout = layOut(graphviz, dialogue);
    if (!layout.ok) return false;
    const std::string drawing = format == "html"
                                    ? page(graphviz, dialogue, name, layout)
                                    : renderPicture(graphviz, format, dialogue, layout, dpi);
    bytes = layout.note + '\n' + drawing;
    return !drawing.empty();
}

// Why an attempt at `format` that did not succeed failed, in one line.
std::string attemptProblem(Attempt::Outcome outcome, const std::string& format) {
    using Outcome = Attempt::Outcome;
    switch (outcome) {
        case Outcome::done:
            return "this installation of Graphviz cannot render " + format;
        case Outcome::failed:
            return "Graphviz could not lay out or render the graph";
        case Outcome::outOfMemory:
            return "out of memory drawing the graph; nothing was written";
        case Outcome::crashed:
            return "Graphviz crashed drawing the graph; nothing was written";
        case Outcome::timedOut:
            return "Graphviz took more than " + std::to_string(drawingSeconds) +
                   " seconds to draw the graph; nothing was written";
        case Outcome::notStarted:
            break;
    }
    return "no process could be started to draw the graph";
}

}  // namespace

std::string draw(const std::string& format, const Dialogue& dialogue, const std::string& name,
                 int dpi, Drawing& drawing) {
    const std::size_t memoryNeeded =
        bytesPerVertex * static_cast<std::size_t>(dialogue.vertexCount) +
        bytesPerEdge * static_cast<std::size_t>(addedCount(dialogue));
    Attempt attempt = runIsolated(
        [&](std::string& bytes) { return makeDrawing(format, dialogue, name, dpi, bytes); },
        std::chrono::seconds(drawingSeconds), memoryNeeded);
    const std::size_t noteEnd = attempt.bytes.find('\n');
    if (attempt.outcome != Attempt::Outcome::done || noteEnd == std::string::npos ||
        noteEnd + 1 == attempt.bytes.size())
        return attemptProblem(attempt.outcome, format);
    drawing.note = attempt.bytes.substr(0, noteEnd);
    drawing.bytes = std::move(attempt.bytes.erase(0, noteEnd + 1));
    return "";
}

}  // namespace picture
