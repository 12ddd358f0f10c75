// The geometry of what graph-picture draws, read back from its SVG: no edge
// over a vertex it does not join, no two vertices overlapping, the two edges
// of an opposite pair apart, a self-loop outside its vertex, and every edge
// along the same route before and after the reversal, only its arrowhead at
// the other end. Each graph's page at its last pair is also photographed at
// 1024x768, for a person to look at.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../files.h"

namespace {

using Edge = std::pair<int, int>;

struct Graph {
    int vertexCount;
    std::vector<Edge> edges;  // each added once, in the order typed
};

Graph ring(int n, const std::vector<Edge>& chords = {}) {
    Graph g{n, {}};
    for (int v = 0; v < n; ++v) g.edges.emplace_back(v, (v + 1) % n);
    g.edges.insert(g.edges.end(), chords.begin(), chords.end());
    return g;
}

// `m` distinct edges between distinct vertices, the same on every machine.
Graph random(int n, int m, unsigned seed) {
    std::mt19937 draw(seed);
    Graph g{n, {}};
    std::set<Edge> taken;
    while (static_cast<int>(g.edges.size()) < m) {
        const Edge e(static_cast<int>(draw() % n), static_cast<int>(draw() % n));
        if (e.first != e.second && taken.insert(e).second) g.edges.push_back(e);
    }
    return g;
}

// Four layers of four, each vertex pointing at two of the next layer.
Graph layered() {
    Graph g{16, {}};
    for (int layer = 0; layer < 3; ++layer)
        for (int i = 0; i < 4; ++i)
            for (int j : {i, (i + 1) % 4}) g.edges.emplace_back(4 * layer + i, 4 * layer + 4 + j);
    return g;
}

// A graph that circo's router, on this Graphviz, crashes on.
Graph crashesARouter() {
    return {13, {{0, 3}, {0, 4},  {0, 7}, {1, 0},  {1, 3},  {1, 5},  {1, 7},  {2, 0},
                 {2, 5}, {2, 12}, {3, 8}, {4, 1},  {4, 7},  {6, 1},  {6, 3},  {7, 2},
                 {7, 8}, {7, 12}, {8, 1}, {8, 12}, {11, 5}, {12, 6}, {12, 8}, {12, 11}}};
}

// `m` pairs as bench/dialogue.sh draws them, by MINSTD's generator from
// `seed` (1 there), less those the program ignores as typed before: the
// graph it draws.
Graph benchDialogue(int n, int m, unsigned seed) {
    std::minstd_rand draw(seed);
    Graph g{n, {}};
    std::set<Edge> taken;
    for (int i = 0; i < m; ++i) {
        const int a = static_cast<int>(draw() % static_cast<unsigned>(n));
        const Edge e(a, static_cast<int>(draw() % static_cast<unsigned>(n)));
        if (taken.insert(e).second) g.edges.push_back(e);
    }
    return g;
}

std::string dialogueOf(const Graph& g) {
    std::string input = std::to_string(g.vertexCount);
    for (const Edge& e : g.edges)
        input += ' ' + std::to_string(e.first) + ' ' + std::to_string(e.second);
    return input + " -1 -1\n";
}

struct Case {
    const char* name;
    Graph graph;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const std::vector<Case>& cases() {
    static const std::vector<Case> all{
        {"RingWithChords", ring(12, {{0, 6}, {3, 9}, {2, 7}, {10, 4}})},
        // 5 -> 0 ran over vertex 1 when edges were straight.
        {"SixWithACrossing", {6, {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {1, 4}}}},
        {"Ring20", ring(20)},
        {"Ring30WithThreeChords", ring(30, {{0, 15}, {5, 20}, {10, 25}})},
        {"LayeredDag", layered()},
        {"Random8", random(8, 12, 1)},
        {"Random20", random(20, 35, 3)},
        {"Random30", random(30, 60, 4)},
        {"Random60", random(60, 150, 6)},
        {"OppositePairs",
         {10,
          {{1, 8},
           {8, 1},
           {0, 1},
           {1, 0},
           {2, 3},
           {3, 4},
           {4, 2},
           {2, 4},
           {5, 6},
           {6, 5},
           {7, 9}}}},
        {"SelfLoops", {5, {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 0}, {3, 3}, {4, 3}, {4, 4}}}},
        // Dense: dot's routes and neato's first run over a vertex, and neato's
        // second, with more room around the vertices, keeps them off.
        {"NeedsNeatoWithMoreRoom",
         {8, {{0, 1}, {6, 4}, {4, 5}, {5, 2}, {6, 7}, {5, 1}, {3, 5}, {4, 7}, {6, 2}, {3, 7},
              {5, 6}, {0, 2}, {0, 6}, {2, 4}, {4, 2}, {2, 7}, {2, 0}, {5, 3}, {7, 4}, {6, 3},
              {7, 1}, {4, 0}, {1, 3}, {1, 2}, {7, 6}, {2, 3}, {4, 6}, {3, 2}, {0, 4}, {7, 0},
              {1, 6}, {6, 1}, {4, 1}, {2, 5}, {0, 3}, {5, 0}, {6, 0}, {6, 5}, {1, 5}, {2, 1},
              {5, 7}, {1, 4}, {4, 3}, {3, 0}, {7, 3}, {0, 5}, {5, 4}}}},
        // circo's router crashes on this one (SIGSEGV): the other routings draw it.
        {"CrashesARouter", crashesARouter()},
        // The benchmarks' graphs at the sizes of a class.
        {"Bench12", benchDialogue(12, 25, 1)},
        {"Bench30", benchDialogue(30, 60, 1)},
        {"Bench60", benchDialogue(60, 150, 1)},
    };
    return all;
}

struct Point {
    double x, y;
};

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

struct Vertex {
    Point centre;
    double rx, ry;
    // How far out `p` lies, as a share of the radius in its direction: under 1 within.
    double reach(Point p) const { return std::hypot((p.x - centre.x) / rx, (p.y - centre.y) / ry); }
    // How far `p` lies from the outline, 0 within it, to a hundredth of a
    // point on the vertices drawn here.
    double gap(Point p) const {
        if (reach(p) < 1) return 0;
        double nearest = INFINITY;
        for (int s = 0; s < 3600; ++s) {
            const double angle = s * M_PI / 1800;
            nearest = std::min(nearest, distance(p, {centre.x + rx * std::cos(angle),
                                                     centre.y + ry * std::sin(angle)}));
        }
        return nearest;
    }
};

// An edge as drawn: the points along its path, then on to the tip of its
// arrowhead, which Graphviz draws straight where the path may bend.
struct Drawn {
    std::vector<Point> path;
    std::vector<Point> points;     // the path's, then the arrowhead's
    std::vector<Point> arrowhead;  // its corners; none on the page, whose style draws it
    Point start() const { return points.front(); }
    Point tip() const { return points.back(); }
};

std::vector<double> numbers(const std::string& text) {
    std::vector<double> values;
    const std::regex number(R"(-?\d+(\.\d+)?)");
    for (std::sregex_iterator m(text.begin(), text.end(), number), end; m != end; ++m)
        values.push_back(std::stod(m->str()));
    return values;
}

// The points along an SVG path of cubic pieces, "M x,y C x,y x,y x,y ...".
std::vector<Point> sampled(const std::vector<double>& d) {
    std::vector<Point> p;
    for (std::size_t i = 0; i + 1 < d.size(); i += 2) p.push_back({d[i], d[i + 1]});
    std::vector<Point> points;
    for (std::size_t i = 0; i + 3 < p.size(); i += 3) {
        // A piece no longer than its control points' polygon, a point at
        // least every half point along it.
        const double length =
            distance(p[i], p[i + 1]) + distance(p[i + 1], p[i + 2]) + distance(p[i + 2], p[i + 3]);
        const int steps = std::max(24, static_cast<int>(std::ceil(2 * length)));
        for (int s = 0; s <= steps; ++s) {
            const double t = 1.0 * s / steps;
            const double a = (1 - t) * (1 - t) * (1 - t);
            const double b = 3 * t * (1 - t) * (1 - t);
            const double c = 3 * t * t * (1 - t);
            const double e = t * t * t;
            points.push_back({a * p[i].x + b * p[i + 1].x + c * p[i + 2].x + e * p[i + 3].x,
                              a * p[i].y + b * p[i + 1].y + c * p[i + 2].y + e * p[i + 3].y});
        }
    }
    return points;
}

// One side of a drawing, "b" or "a", by the ids of its elements.
struct Side {
    std::map<int, Vertex> vertices;
    std::map<int, Drawn> edges;  // by pair
};

std::map<std::string, Side> sidesOf(const std::string& svg) {
    std::map<std::string, Side> sides;
    const std::regex node(
        R"re(<g id="([ab])&#45;v(\d+)" class="node">\s*<title>[^<]*</title>\s*<ellipse[^>]* cx="([-\d.]+)" cy="([-\d.]+)" rx="([\d.]+)" ry="([\d.]+)")re");
    for (std::sregex_iterator m(svg.begin(), svg.end(), node), end; m != end; ++m) {
        std::map<int, Vertex>& vertices = sides[(*m)[1]].vertices;
        vertices[std::stoi((*m)[2])] = {
            {std::stod((*m)[3]), std::stod((*m)[4])}, std::stod((*m)[5]), std::stod((*m)[6])};
    }
    const std::regex edge(
        R"re(<g id="([ab])&#45;e(\d+)" class="edge">(?:\s*<title>[^<]*</title>)?\s*<path[^>]* d="([^"]*)"/>\s*<polygon[^>]* points="([^"]*)")re");
    for (std::sregex_iterator m(svg.begin(), svg.end(), edge), end; m != end; ++m) {
        Drawn drawn;
        drawn.path = drawn.points = sampled(numbers((*m)[3]));
        if (drawn.points.empty()) continue;
        // The arrowhead's tip is its corner farthest from where the path ends.
        const std::vector<double> corners = numbers((*m)[4]);
        for (std::size_t i = 0; i + 1 < corners.size(); i += 2)
            drawn.arrowhead.push_back({corners[i], corners[i + 1]});
        Point tip = drawn.tip();
        for (std::size_t i = 0; i + 1 < corners.size(); i += 2)
            if (distance({corners[i], corners[i + 1]}, drawn.tip()) > distance(tip, drawn.tip()))
                tip = {corners[i], corners[i + 1]};
        const Point from = drawn.tip();
        for (int s = 1; s <= 8; ++s)
            drawn.points.push_back(
                {from.x + (tip.x - from.x) * s / 8.0, from.y + (tip.y - from.y) * s / 8.0});
        sides[(*m)[1]].edges[std::stoi((*m)[2])] = drawn;
    }
    // The page's one drawing: routes alone, whose arrowhead the page puts at
    // the route's end, its tip where the route ends (and, for the reversal,
    // at the other end of the same route, as the page's browser tests check).
    const std::regex route(R"re(<path id="b&#45;e(\d+)" class="edge" d="([^"]*)"/>)re");
    for (std::sregex_iterator m(svg.begin(), svg.end(), route), end; m != end; ++m) {
        Drawn drawn;
        drawn.path = drawn.points = sampled(numbers((*m)[2]));
        if (!drawn.points.empty()) sides["b"].edges[std::stoi((*m)[1])] = drawn;
    }
    return sides;
}

// How far `p` lies from the line through the points `line`.
double away(Point p, const std::vector<Point>& line) {
    double nearest = INFINITY;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const Point a = line[i];
        const Point b = line[i + 1];
        const double length = distance(a, b) * distance(a, b);
        const double t =
            length == 0
                ? 0
                : std::clamp(((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / length, 0.0,
                             1.0);
        nearest = std::min(nearest, distance(p, {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}));
    }
    return nearest;
}

// The farthest that any point of `a` lies from the line through `b`.
double farthest(const std::vector<Point>& a, const std::vector<Point>& b) {
    double worst = 0;
    for (const Point& p : a) worst = std::max(worst, away(p, b));
    return worst;
}

std::vector<Point> moved(std::vector<Point> points, Point by) {
    std::transform(points.begin(), points.end(), points.begin(), [by](Point p) {
        return Point{p.x + by.x, p.y + by.y};
    });
    return points;
}

// The directory of the test's build, where ctest runs it.
const std::string here = std::filesystem::current_path().string();

// The drawing of a graph in `format`, written to `page` if given, else to a
// file of this process's own, removed once read: the tests run side by side.
std::string picture(const Case& c, const std::string& format, const std::string& page = "") {
    const std::string base = here + "/geometry-" + c.name + "-" + std::to_string(getpid());
    const std::string out = page.empty() ? base + "." + format : page;
    writeFile(base + ".in", dialogueOf(c.graph));
    const std::string command = "'" PROGRAM_PATH "' < '" + base + ".in' | '" PICTURE_PATH "' -f " +
                                format + " -o '" + out + "' 2> '" + base + ".err'";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    EXPECT_EQ(readFile(base + ".err"), "") << "no note: every graph here can be routed";
    std::string drawing = readFile(out);
    std::filesystem::remove(base + ".in");
    std::filesystem::remove(base + ".err");
    if (page.empty()) std::filesystem::remove(out);
    return drawing;
}

// Each graph of the table drawn in a format, and read back.
class Geometry : public ::testing::TestWithParam<std::tuple<Case, const char*>> {
protected:
    static const Case& graph() { return std::get<0>(GetParam()); }
    static std::map<std::string, Side> drawnSides() {
        return sidesOf(picture(graph(), std::get<1>(GetParam())));
    }
};

// The two sides of a picture, both drawn by Graphviz.
class BothSides : public Geometry {};

TEST_P(Geometry, EveryEdgeAndEveryVertexIsDrawn) {
    std::map<std::string, Side> sides = drawnSides();
    const Graph& g = graph().graph;
    EXPECT_EQ(sides["b"].vertices.size(), static_cast<std::size_t>(g.vertexCount));
    EXPECT_EQ(sides["b"].edges.size(), g.edges.size());
}

TEST_P(BothSides, EveryEdgeIsDrawnOnBothSidesAndEveryVertexAtOnePlace) {
    std::map<std::string, Side> sides = drawnSides();
    const Graph& g = graph().graph;
    for (const char* side : {"b", "a"}) {
        EXPECT_EQ(sides[side].vertices.size(), static_cast<std::size_t>(g.vertexCount)) << side;
        EXPECT_EQ(sides[side].edges.size(), g.edges.size()) << side;
    }
    const Point shift{sides["a"].vertices[0].centre.x - sides["b"].vertices[0].centre.x,
                      sides["a"].vertices[0].centre.y - sides["b"].vertices[0].centre.y};
    for (const auto& [v, vertex] : sides["b"].vertices) {
        EXPECT_NEAR(sides["a"].vertices[v].centre.x, vertex.centre.x + shift.x, 0.02) << v;
        EXPECT_NEAR(sides["a"].vertices[v].centre.y, vertex.centre.y + shift.y, 0.02) << v;
    }
}

TEST_P(Geometry, NoEdgePassesOverAVertexItDoesNotJoin) {
    std::map<std::string, Side> sides = drawnSides();
    const Graph& g = graph().graph;
    for (auto& [name, side] : sides)
        for (const auto& [k, edge] : side.edges)
            for (const auto& [v, vertex] : side.vertices) {
                if (v == g.edges[k].first || v == g.edges[k].second) continue;
                double nearest = INFINITY;
                for (const Point& p : edge.points) nearest = std::min(nearest, vertex.reach(p));
                EXPECT_GE(nearest, 0.99) << name << " edge " << g.edges[k].first << "->"
                                         << g.edges[k].second << " over vertex " << v;
            }
}

// Nearer than that, a line reads as an edge of the vertex it grazes.
TEST_P(Geometry, EveryEdgeKeepsThreePointsFromTheOutlineOfEveryVertexItDoesNotJoin) {
    std::map<std::string, Side> sides = drawnSides();
    const Graph& g = graph().graph;
    for (auto& [name, side] : sides)
        for (const auto& [k, edge] : side.edges)
            for (const auto& [v, vertex] : side.vertices) {
                if (v == g.edges[k].first || v == g.edges[k].second) continue;
                double nearest = INFINITY;
                for (const Point& p : edge.points)
                    if (std::abs(p.x - vertex.centre.x) < vertex.rx + 3 &&
                        std::abs(p.y - vertex.centre.y) < vertex.ry + 3)
                        nearest = std::min(nearest, vertex.gap(p));
                EXPECT_GE(nearest, 3) << name << " edge " << g.edges[k].first << "->"
                                      << g.edges[k].second << " by vertex " << v;
            }
}

// Whether two convex polygons overlap by more than `slack` points: no line
// along one of their sides keeps them apart.
bool overlap(const std::vector<Point>& a, const std::vector<Point>& b, double slack) {
    for (const std::vector<Point>* polygon : {&a, &b})
        for (std::size_t i = 0; i < polygon->size(); ++i) {
            const Point p = (*polygon)[i];
            const Point q = (*polygon)[(i + 1) % polygon->size()];
            const double length = distance(p, q);
            if (length == 0) continue;
            const Point normal{(q.y - p.y) / length, (p.x - q.x) / length};
            const auto extent = [normal](const std::vector<Point>& points) {
                double low = std::numeric_limits<double>::infinity();
                double high = -low;
                for (const Point& r : points) {
                    low = std::min(low, r.x * normal.x + r.y * normal.y);
                    high = std::max(high, r.x * normal.x + r.y * normal.y);
                }
                return std::pair(low, high);
            };
            const auto [lowA, highA] = extent(a);
            const auto [lowB, highB] = extent(b);
            if (std::min(highA, highB) - std::max(lowA, lowB) <= slack) return false;
        }
    return true;
}

// Two arrowheads over one another hide which edge each ends.
TEST_P(BothSides, NoTwoArrowheadsOverlap) {
    std::map<std::string, Side> sides = drawnSides();
    const Graph& g = graph().graph;
    for (auto& [name, side] : sides)
        for (const auto& [k, one] : side.edges)
            for (const auto& [j, other] : side.edges) {
                if (j <= k) continue;
                EXPECT_FALSE(overlap(one.arrowhead, other.arrowhead, 0.5))
                    << name << " arrowheads of " << g.edges[k].first << "->" << g.edges[k].second
                    << " and " << g.edges[j].first << "->" << g.edges[j].second;
            }
}

TEST_P(Geometry, NoTwoVerticesOverlap) {
    std::map<std::string, Side> sides = drawnSides();
    for (const char* name : {"b", "a"}) {
        const Side& side = sides[name];
        for (const auto& [u, a] : side.vertices)
            for (const auto& [v, b] : side.vertices) {
                if (v <= u) continue;
                // Around a's rim, no point within b.
                double nearest = b.reach(a.centre);
                for (int s = 0; s < 72; ++s) {
                    const double angle = s * M_PI / 36;
                    nearest = std::min(nearest, b.reach({a.centre.x + a.rx * std::cos(angle),
                                                         a.centre.y + a.ry * std::sin(angle)}));
                }
                EXPECT_GE(nearest, 1.0) << name << " vertices " << u << " and " << v;
            }
    }
}

// The edges u -> v and v -> u come apart somewhere by seven points, many
// times a line's width: two curves, not one line.
TEST_P(Geometry, OppositeEdgesAreTwoCurves) {
    std::map<std::string, Side> sides = drawnSides();
    const Graph& g = graph().graph;
    std::map<Edge, int> pairOf;
    for (std::size_t k = 0; k < g.edges.size(); ++k) pairOf[g.edges[k]] = static_cast<int>(k);
    for (const auto& [e, k] : pairOf) {
        const auto back = pairOf.find({e.second, e.first});
        if (e.first >= e.second || back == pairOf.end()) continue;
        const Side& side = sides["b"];
        EXPECT_GE(farthest(side.edges.at(k).points, side.edges.at(back->second).points), 7)
            << e.first << " <-> " << e.second;
    }
}

TEST_P(Geometry, ASelfLoopReachesWellOutsideItsVertex) {
    std::map<std::string, Side> sides = drawnSides();
    const Graph& g = graph().graph;
    for (auto& [name, side] : sides)
        for (const auto& [k, edge] : side.edges) {
            if (g.edges[k].first != g.edges[k].second) continue;
            const Vertex& vertex = side.vertices[g.edges[k].first];
            double outmost = 0;
            for (const Point& p : edge.points) outmost = std::max(outmost, vertex.reach(p));
            EXPECT_GE(outmost, 1.3) << name << " loop on " << g.edges[k].first;
        }
}

// Each side as a projector or a slide shows it, 1024 pixels wide, read from
// the back of a room: labels 14 pixels tall up to 30 vertices and 12 up to
// 60, edges 1.5 pixels wide, arrowheads 8 pixels long. The side's width is
// what its vertices and edges span, with the drawing's pad of a quarter inch
// on either side.
TEST_P(BothSides, EachSideShown1024PixelsWideCanBeRead) {
    const double unseen = std::numeric_limits<double>::infinity();
    const std::string svg = picture(graph(), "svg");
    std::map<std::string, Side> sides = sidesOf(svg);
    // By side, the least font size of a label and the least width of an edge.
    std::map<std::string, double> font{{"a", unseen}, {"b", unseen}};
    std::map<std::string, double> width = font;
    const std::regex label(
        R"re(<g id="([ab])&#45;v\d+" class="node">\s*<title>[^<]*</title>\s*<ellipse[^>]*/>\s*<text[^>]* font-size="([\d.]+)")re");
    for (std::sregex_iterator m(svg.begin(), svg.end(), label), end; m != end; ++m)
        font[(*m)[1]] = std::min(font[(*m)[1]], std::stod((*m)[2]));
    const std::regex line(
        R"re(<g id="([ab])&#45;e\d+" class="edge">(?:\s*<title>[^<]*</title>)?\s*<path([^>]*) d=")re");
    const std::regex stroke(R"re(stroke-width="([\d.]+)")re");
    for (std::sregex_iterator m(svg.begin(), svg.end(), line), end; m != end; ++m) {
        std::smatch given;
        const std::string attributes = (*m)[2];
        // Graphviz leaves out a stroke-width of 1.
        const double w = std::regex_search(attributes, given, stroke) ? std::stod(given[1]) : 1;
        width[(*m)[1]] = std::min(width[(*m)[1]], w);
    }
    const double labelTarget = graph().graph.vertexCount <= 30 ? 14 : 12;
    for (auto& [name, side] : sides) {
        double left = unseen;
        double right = -unseen;
        for (const auto& [v, vertex] : side.vertices) {
            left = std::min(left, vertex.centre.x - vertex.rx);
            right = std::max(right, vertex.centre.x + vertex.rx);
        }
        double arrowhead = unseen;
        for (const auto& [k, drawn] : side.edges) {
            for (const Point& p : drawn.points) {
                left = std::min(left, p.x);
                right = std::max(right, p.x);
            }
            // From its tip, the corner farthest from where the path ends, to
            // the middle of its base.
            std::vector<Point> corners = drawn.arrowhead;
            if (corners.size() > 3) corners.resize(3);  // the first again, closing it
            ASSERT_EQ(corners.size(), 3U) << name << " edge " << k;
            const Point pathEnd = drawn.path.back();
            std::sort(corners.begin(), corners.end(), [pathEnd](Point a, Point b) {
                return distance(a, pathEnd) > distance(b, pathEnd);
            });
            const Point base{(corners[1].x + corners[2].x) / 2, (corners[1].y + corners[2].y) / 2};
            arrowhead = std::min(arrowhead, distance(corners[0], base));
        }
        const double scale = 1024 / (right - left + 36);
        EXPECT_GE(font[name] * scale, labelTarget)
            << name << ": labels at " << scale << " px a point";
        if (side.edges.empty()) continue;
        EXPECT_GE(width[name] * scale, 1.5) << name << ": edges at " << scale << " px a point";
        EXPECT_GE(arrowhead * scale, 8) << name << ": arrowheads at " << scale << " px a point";
    }
}

// The after edge runs along the before edge's route, back to front, its
// arrowhead at the other end. Away from the arrowheads, which are straight,
// each path lies within a point of the other.
TEST_P(BothSides, AnEdgeAndItsReversalTakeTheSameRoute) {
    std::map<std::string, Side> sides = drawnSides();
    const Point shift{sides["a"].vertices[0].centre.x - sides["b"].vertices[0].centre.x,
                      sides["a"].vertices[0].centre.y - sides["b"].vertices[0].centre.y};
    const double arrowhead = 9;  // points, with some to spare
    for (const auto& [pair, drawnBefore] : sides["b"].edges) {
        const int k = pair;
        const Drawn& before = drawnBefore;
        ASSERT_EQ(sides["a"].edges.count(k), 1U) << k;
        Drawn after = sides["a"].edges[k];
        after.path = moved(after.path, {-shift.x, -shift.y});
        after.points = moved(after.points, {-shift.x, -shift.y});
        EXPECT_LE(distance(after.tip(), before.start()), 1) << "edge " << k;
        EXPECT_LE(distance(after.start(), before.tip()), 1) << "edge " << k;
        const auto alongOther = [&](const Drawn& one, const Drawn& other) {
            for (const Point& p : one.path) {
                const bool nearAnEnd = distance(p, before.start()) < arrowhead ||
                                       distance(p, before.tip()) < arrowhead;
                if (!nearAnEnd) {
                    EXPECT_LE(away(p, other.points), 1) << "edge " << k;
                }
            }
        };
        alongOther(before, after);
        alongOther(after, before);
    }
}

std::string nameOf(const ::testing::TestParamInfo<Geometry::ParamType>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
}

INSTANTIATE_TEST_SUITE_P(Table, Geometry,
                         ::testing::Combine(::testing::ValuesIn(cases()),
                                            ::testing::Values("svg", "html")),
                         nameOf);
INSTANTIATE_TEST_SUITE_P(Table, BothSides,
                         ::testing::Combine(::testing::ValuesIn(cases()), ::testing::Values("svg")),
                         nameOf);

#ifdef CHROMIUM_PATH
class Screenshot : public ::testing::TestWithParam<Case> {};

// At the last pair's step, where the page shows the whole graph before its
// reversal, with the last edge marked as new.
TEST_P(Screenshot, OfThePageAtItsLastPair) {
    const Case& c = GetParam();
    const std::string page = here + "/screenshot-" + c.name + ".html";
    picture(c, "html", page);
    const std::string png = here + "/screenshot-" + c.name + ".png";
    std::filesystem::remove(png);
    const std::string profile = here + "/profile-" + c.name;
    const std::string command =
        std::string("timeout 60 '" CHROMIUM_PATH "' --headless --disable-gpu --no-first-run ") +
        (geteuid() == 0 ? "--no-sandbox " : "") +
        "--disable-background-networking --disable-component-update --disable-sync "
        "--hide-scrollbars --user-data-dir='" +
        profile + "' --window-size=1024,768 --screenshot='" + png + "' 'file://" + page +
        "#step=" + std::to_string(c.graph.edges.size()) + "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::filesystem::remove_all(profile);
    EXPECT_TRUE(std::filesystem::exists(png)) << png;
}

INSTANTIATE_TEST_SUITE_P(Table, Screenshot, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return info.param.name;
                         });
#endif

}  // namespace
