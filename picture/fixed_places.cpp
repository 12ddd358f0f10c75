#include "fixed_places.h"

#include <fontconfig/fontconfig.h>
#include <graphviz/pathplan.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <queue>
#include <set>
#include <utility>
#include <vector>

#include "graphviz.h"
#include "isolated.h"
#include "render.h"

namespace picture {

namespace {

// Points from one vertex's centre to the next: some 40 points between two
// outlines, room for a few routes side by side and for the two of an
// opposite pair, with the clearance kept.
const Point pitch{96, 80};
// Up to this many vertices stand on a circle, where no straight edge passes
// over a vertex; more would make it too large for the pane, and stand in
// rows, as wide as the page's pane (640x500 at 1024x768) is for its height.
const int circleCount = 12;
const double paneAspect = 640.0 / 500.0;
// A self-loop: its ends this far round the outline from its right-hand
// point, its control points this far out.
const double loopAngle = M_PI / 6;
const double loopReach = 28;
// What drawing straight edges may take: far less than the largest graph a
// page holds takes, and the memory it needs, to tell a child that ran out of
// it from one that crashed.
constexpr Budget plainBudget{std::chrono::seconds(30), std::chrono::seconds(60),
                             std::size_t{64} << 20};
// Rounds of spreading the ends round each vertex.
const int spreadRounds = 3;
// Points by which the lines that bound a route may be touched.
const double touching = 0.01;

Point plus(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point minus(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point times(Point a, double k) { return {a.x * k, a.y * k}; }
double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
double cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }
double length(Point a) { return std::hypot(a.x, a.y); }
Point unit(Point a) {
    const double l = length(a);
    return l > 0 ? times(a, 1 / l) : Point{};
}
Point leftOf(Point direction) { return {-direction.y, direction.x}; }

// A vertex as routes see it: an octagon round every point within a margin
// of its ellipse, counter-clockwise, with the outward normal of each side.
struct Obstacle {
    std::vector<Point> corners;
    std::vector<Point> normals;  // of the side from corner i to corner i + 1
    Point low, high;             // its box
};

Obstacle around(Point centre, Point half, double margin) {
    // Each side lies `margin` beyond the ellipse's tangent of the same
    // direction, across its axes and its diagonals: growing the axes by
    // the margin instead would come nearer than that between them.
    std::vector<Point> normals;
    std::vector<double> reach;
    for (int side = 0; side < 8; ++side) {
        const Point n{std::cos(side * M_PI / 4), std::sin(side * M_PI / 4)};
        normals.push_back(n);
        reach.push_back(std::hypot(half.x * n.x, half.y * n.y) + margin);
    }
    Obstacle o;
    for (std::size_t i = 0; i < normals.size(); ++i) {
        const std::size_t j = (i + 1) % normals.size();
        const Point a = normals[i];
        const Point b = normals[j];
        const double det = cross(a, b);
        o.corners.push_back(plus(centre, {(reach[i] * b.y - reach[j] * a.y) / det,
                                          (a.x * reach[j] - b.x * reach[i]) / det}));
    }
    for (std::size_t i = 0; i < o.corners.size(); ++i) {
        const Point side = minus(o.corners[(i + 1) % o.corners.size()], o.corners[i]);
        o.normals.push_back(unit({side.y, -side.x}));
    }
    o.low = minus(centre, plus(half, {margin, margin}));
    o.high = plus(centre, plus(half, {margin, margin}));
    return o;
}

// Whether the segment from `p` to `q` passes through the inside of `o`;
// along its sides and through its corners is outside.
bool passesThrough(Point p, Point q, const Obstacle& o) {
    if (std::max(p.x, q.x) <= o.low.x || std::min(p.x, q.x) >= o.high.x ||
        std::max(p.y, q.y) <= o.low.y || std::min(p.y, q.y) >= o.high.y)
        return false;
    const Point d = minus(q, p);
    double enter = 0;
    double leave = 1;
    for (std::size_t i = 0; i < o.corners.size(); ++i) {
        // Inside this side's half-plane where dist + t * toward < 0.
        const double dist = dot(o.normals[i], minus(p, o.corners[i])) + touching;
        const double toward = dot(o.normals[i], d);
        if (toward == 0) {
            if (dist >= 0) return false;
            continue;
        }
        const double t = -dist / toward;
        if (toward < 0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
        if (enter >= leave) return false;
    }
    return true;
}

bool inside(Point p, const Obstacle& o) {
    if (p.x <= o.low.x || p.x >= o.high.x || p.y <= o.low.y || p.y >= o.high.y) return false;
    for (std::size_t i = 0; i < o.corners.size(); ++i)
        if (dot(o.normals[i], minus(p, o.corners[i])) >= -touching) return false;
    return true;
}

// The obstacles of every vertex grown by one margin, and the graph of the
// lines between their corners that a shortest path may take: those that pass
// through no obstacle and touch each corner as a tangent does. Each corner's
// lines are found when a search first reaches it: most are never reached.
class Obstacles {
public:
    Obstacles(const Figure& figure, double margin) {
        for (std::size_t v = 0; v < figure.at.size(); ++v)
            obstacles.push_back(around(figure.at[v], times(figure.size[v], 0.5), margin));
        for (std::size_t v = 0; v < obstacles.size(); ++v)
            for (std::size_t c = 0; c < obstacles[v].corners.size(); ++c) {
                const Point p = obstacles[v].corners[c];
                const bool free = std::none_of(obstacles.begin(), obstacles.end(),
                                               [p](const Obstacle& o) { return inside(p, o); });
                if (free) corners.push_back({v, c});
            }
        lines.resize(corners.size());
    }

    // The shortest path from `start` to `end`, points within or on the
    // obstacles of vertices `from` and `to`, through no obstacle but theirs.
    std::vector<Point> path(std::size_t from, std::size_t to, Point start, Point end) const {
        if (clear(start, end, from, to)) return {start, end};
        // A* over the corners, with the start and the end as two more nodes:
        // the straight way left to the end never overestimates, so the first
        // path to reach the end is the shortest.
        const std::size_t n = corners.size();
        const std::size_t source = n;
        const std::size_t target = n + 1;
        Ways ways{std::vector<double>(n + 2, unknown),
                  std::vector<double>(n + 2, unknown),
                  std::vector<std::size_t>(n + 2, n + 2),
                  {},
                  {}};
        std::vector<double>& far = ways.far;
        std::vector<std::size_t>& before = ways.before;
        const auto left = [&](std::size_t i) {
            return i == target ? 0 : length(minus(end, at(i)));
        };
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open(
            std::greater<>{}, straightWays(ways, start, end));
        std::vector<bool> done(n + 2, false);
        while (!open.empty()) {
            const double key = open.top().first;
            const std::size_t i = open.top().second;
            open.pop();
            if (i == target) break;
            if (done[i]) continue;
            settle(ways, i, start, from, to);
            // The straight way to a corner the start does not see.
            if (key != ways.queuedBy[i]) continue;
            done[i] = true;
            const double d = far[i];
            const auto relax = [&](std::size_t j, double to) {
                if (d + to >= far[j]) return;
                far[j] = d + to;
                ways.queuedBy[j] = far[j] + left(j);
                before[j] = i;
                open.push({ways.queuedBy[j], j});
            };
            if (tangent(i, end) && clear(at(i), end, from, to))
                relax(target, length(minus(end, at(i))));
            for (const std::size_t j : linesOf(i)) relax(j, length(minus(at(j), at(i))));
        }
        if (before[target] == n + 2) return {start, end};  // walled in: straight
        std::vector<Point> points{end};
        for (std::size_t i = before[target]; i != source; i = before[i]) points.push_back(at(i));
        points.push_back(start);
        std::reverse(points.begin(), points.end());
        return points;
    }

    // Whether the segment passes through no obstacle but those of vertices
    // `own` and `alsoOwn`.
    bool clear(Point p, Point q, std::size_t own = none, std::size_t alsoOwn = none) const {
        for (std::size_t v = 0; v < obstacles.size(); ++v)
            if (v != own && v != alsoOwn && passesThrough(p, q, obstacles[v])) return false;
        return true;
    }

    const Obstacle& of(std::size_t v) const { return obstacles[v]; }
    std::size_t size() const { return obstacles.size(); }

private:
    struct Corner {
        std::size_t vertex;
        std::size_t index;
    };
    std::vector<Obstacle> obstacles;
    std::vector<Corner> corners;
    static constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    // By corner, the corners it sees, once found.
    mutable std::vector<std::optional<std::vector<std::size_t>>> lines;
    static constexpr double unknown = std::numeric_limits<double>::infinity();

    // A search's ways, by node: the shortest found so far, the key it was
    // queued by and the node before it on that way. The straight way from
    // the start to each corner that faces it, and its key, are not among
    // them until settled.
    struct Ways {
        std::vector<double> far, queuedBy;
        std::vector<std::size_t> before;
        std::vector<double> straight, straightKey;
    };
    using Entry = std::pair<double, std::size_t>;

    // The straight ways from `start` to the corners that face it, queued
    // for a search that ends at `end`. Whether the start sees a corner is
    // settled only once the search comes to it: it comes to few of the
    // hundreds of corners, and settling them all first took most of its
    // time. It goes as if they had been settled first: a longer way to a
    // corner, queued before its straight way is settled, is passed over
    // once the straight way is taken.
    std::vector<Entry> straightWays(Ways& ways, Point start, Point end) const {
        ways.straight.assign(corners.size(), unknown);
        ways.straightKey.assign(corners.size(), unknown);
        std::vector<Entry> first;
        for (std::size_t i = 0; i < corners.size(); ++i)
            if (tangent(i, start)) {
                ways.straight[i] = length(minus(at(i), start));
                ways.straightKey[i] = ways.straight[i] + length(minus(end, at(i)));
                first.emplace_back(ways.straightKey[i], i);
            }
        return first;
    }

    // The straight way from `start` to node `i` taken, where it is one, the
    // start sees that corner past every obstacle but those of `from` and
    // `to`, and no way found is shorter.
    void settle(Ways& ways, std::size_t i, Point start, std::size_t from, std::size_t to) const {
        if (i >= corners.size() || ways.straight[i] == unknown) return;
        if (ways.straight[i] <= ways.far[i] && clear(start, at(i), from, to)) {
            ways.far[i] = ways.straight[i];
            ways.queuedBy[i] = ways.straightKey[i];
            ways.before[i] = corners.size();
        }
        ways.straight[i] = unknown;
    }

    const std::vector<std::size_t>& linesOf(std::size_t i) const {
        if (!lines[i]) {
            lines[i].emplace();
            for (std::size_t j = 0; j < corners.size(); ++j)
                if (j != i && tangent(i, at(j)) && tangent(j, at(i)) && clear(at(i), at(j)))
                    lines[i]->push_back(j);
        }
        return *lines[i];
    }

    Point at(std::size_t i) const { return obstacles[corners[i].vertex].corners[corners[i].index]; }

    // Whether a line from corner `i` towards `p` touches its obstacle as a
    // tangent: a shortest path bends only at such corners.
    bool tangent(std::size_t i, Point p) const {
        const std::vector<Point>& round = obstacles[corners[i].vertex].corners;
        const std::size_t c = corners[i].index;
        const Point here = round[c];
        const Point way = minus(p, here);
        const double before = cross(way, minus(round[(c + round.size() - 1) % round.size()], here));
        const double after = cross(way, minus(round[(c + 1) % round.size()], here));
        return before * after >= 0;
    }
};

// The point where the segment from `in`, within the ellipse at `centre` of
// `size`, to `out`, outside it, crosses its outline.
Point onOutline(Point in, Point out, Point centre, Point size) {
    const auto reach = [&](Point p) {
        return std::hypot((p.x - centre.x) / (size.x / 2), (p.y - centre.y) / (size.y / 2));
    };
    double low = 0;
    double high = 1;
    for (int i = 0; i < 40; ++i) {
        const double t = (low + high) / 2;
        (reach(plus(in, times(minus(out, in), t))) < 1 ? low : high) = t;
    }
    return plus(in, times(minus(out, in), high));
}

// `path` moved `by` points to its left, each corner along the bisector of
// its two lines, so that each line keeps that distance.
std::vector<Point> besides(const std::vector<Point>& path, double by) {
    std::vector<Point> moved;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const Point in = i > 0 ? unit(minus(path[i], path[i - 1])) : Point{};
        const Point out = i + 1 < path.size() ? unit(minus(path[i + 1], path[i])) : Point{};
        const Point normal = unit(plus(leftOf(in), leftOf(out)));
        const double cosine = dot(normal, leftOf(i > 0 ? in : out));
        // A sharp bend's corner would go far: it goes at most twice the way.
        const double far = by / std::max(cosine, 0.5);
        moved.push_back(plus(path[i], times(normal, far)));
    }
    return moved;
}

// A path's lines as cubic pieces, each straight.
Route straightPieces(const std::vector<Point>& path) {
    Route route{path.front()};
    for (std::size_t i = 1; i < path.size(); ++i) {
        const Point d = minus(path[i], path[i - 1]);
        route.push_back(plus(path[i - 1], times(d, 1.0 / 3)));
        route.push_back(plus(path[i - 1], times(d, 2.0 / 3)));
        route.push_back(path[i]);
    }
    return route;
}

// The point at `t` along one cubic piece.
Point along(const Point* p, double t) {
    const double s = 1 - t;
    return plus(plus(times(p[0], s * s * s), times(p[1], 3 * s * s * t)),
                plus(times(p[2], 3 * s * t * t), times(p[3], t * t * t)));
}

// The routes of the pairs, drawn on the places of one figure.
class Router {
public:
    Router(const Figure& f, const RoutingRules& r)
        : figure(f),
          rules(r),
          near(f, r.margin),
          frame{{0, 0}, {f.width, 0}, {f.width, f.height}, {0, f.height}} {}

    // The route from the centre of `from` to that of `to`, or, with `apart`,
    // one of an opposite pair, run `apart` points to the left of the path
    // they share.
    Route route(std::size_t from, std::size_t to, double apart) const {
        if (from == to) return loop(from);
        const Obstacles& by = apart == 0 ? near : wide();
        std::vector<Point> path = by.path(from, to, figure.at[from], figure.at[to]);
        if (apart != 0) path = besides(path, apart);
        return following(path, from, to);
    }

    // The route between two points on the outlines of `from` and `to`,
    // where spreading has moved a route's ends.
    Route between(std::size_t from, std::size_t to, Point start, Point end) const {
        return following(near.path(from, to, start, end), from, to);
    }

    // The route along `path`, which runs from within `from` to within `to`.
    Route following(const std::vector<Point>& path, std::size_t from, std::size_t to) const {
        // The path from outline to outline: its bends outside both vertices,
        // between the points where it leaves the one and meets the other.
        std::vector<Point> cut;
        for (std::size_t i = 1; i + 1 < path.size(); ++i)
            if (outside(path[i], from) && outside(path[i], to)) cut.push_back(path[i]);
        const Point leaving = cut.empty() ? path.back() : cut.front();
        const Point meeting = cut.empty() ? path.front() : cut.back();
        cut.insert(cut.begin(),
                   onOutline(path.front(), leaving, figure.at[from], figure.size[from]));
        cut.push_back(onOutline(path.back(), meeting, figure.at[to], figure.size[to]));
        Route smooth = smoothed(cut, from, to);
        return keepsClear(smooth, from, to) ? smooth : straightPieces(cut);
    }

    // Whether `route` keeps off every obstacle but those of its ends, and
    // within the frame.
    bool keepsClear(const Route& route, std::size_t from, std::size_t to) const {
        if (route.size() < 4) return false;
        // A curve stays within the box of its control points: the obstacles
        // whose boxes lie beyond it, most of them, are not tried point by
        // point. A point to spare for rounding.
        const auto [low, high] = boundsOf(route.data(), route.size());
        std::vector<const Obstacle*> nearby;
        for (std::size_t v = 0; v < near.size(); ++v) {
            const Obstacle& o = near.of(v);
            if (v != from && v != to && o.high.x > low.x - 1 && o.low.x < high.x + 1 &&
                o.high.y > low.y - 1 && o.low.y < high.y + 1)
                nearby.push_back(&o);
        }
        for (std::size_t i = 0; i + 3 < route.size(); i += 3)
            for (int s = 0; s <= 32; ++s) {
                const Point p = along(&route[i], s / 32.0);
                if (p.x < 0 || p.y < 0 || p.x > figure.width || p.y > figure.height) return false;
                if (std::any_of(nearby.begin(), nearby.end(),
                                [p](const Obstacle* o) { return inside(p, *o); }))
                    return false;
            }
        return true;
    }

private:
    const Figure& figure;
    RoutingRules rules;
    Obstacles near;
    mutable std::optional<Obstacles> far;  // grown for opposite pairs, made when first needed
    std::vector<Point> frame;

    const Obstacles& wide() const {
        if (!far) far.emplace(figure, rules.margin + rules.oppositeGap / 2 + 3);
        return *far;
    }

    // Whether `p` lies outside the drawn outline of vertex `v`.
    bool outside(Point p, std::size_t v) const {
        return std::hypot((p.x - figure.at[v].x) / (figure.size[v].x / 2),
                          (p.y - figure.at[v].y) / (figure.size[v].y / 2)) > 1;
    }

    // Graphviz's curves through the path's lines, kept off every obstacle but
    // those of its ends and within the frame.
    Route smoothed(const std::vector<Point>& path, std::size_t from, std::size_t to) const {
        const auto [low, high] = boundsOf(path.data(), path.size());
        std::vector<Pedge_t> barriers;
        const auto add = [&barriers](const std::vector<Point>& round) {
            for (std::size_t i = 0; i < round.size(); ++i) {
                const Point a = round[i];
                const Point b = round[(i + 1) % round.size()];
                barriers.push_back({{a.x, a.y}, {b.x, b.y}});
            }
        };
        add(frame);
        // The obstacles near the path: a curve strays little from its lines,
        // and one that strays into an obstacle left out here is not kept.
        const double reach = pitch.x / 4;
        for (std::size_t v = 0; v < near.size(); ++v) {
            const Obstacle& o = near.of(v);
            if (v == from || v == to || o.high.x < low.x - reach || o.low.x > high.x + reach ||
                o.high.y < low.y - reach || o.low.y > high.y + reach)
                continue;
            add(o.corners);
        }
        std::vector<Ppoint_t> points(path.size());
        std::transform(path.begin(), path.end(), points.begin(), [](Point p) {
            return Ppoint_t{p.x, p.y};
        });
        const Ppolyline_t lines{points.data(), static_cast<int>(points.size())};
        std::array<Pvector_t, 2> slopes{};
        Ppolyline_t curve{nullptr, 0};
        if (Proutespline(barriers.data(), static_cast<int>(barriers.size()), lines, slopes.data(),
                         &curve) != 0 ||
            curve.pn < 4)
            return {};
        Route curved(static_cast<std::size_t>(curve.pn));
        std::transform(curve.ps, curve.ps + curve.pn, curved.begin(), [](Ppoint_t p) {
            return Point{p.x, p.y};
        });
        return curved;
    }

    // A small loop on the right of vertex `v`.
    Route loop(std::size_t v) const {
        const Point c = figure.at[v];
        const Point half = times(figure.size[v], 0.5);
        const Point start{c.x + half.x * std::cos(loopAngle), c.y + half.y * std::sin(loopAngle)};
        const Point end{start.x, 2 * c.y - start.y};
        return {start, plus(start, {loopReach, loopReach * 0.6}),
                plus(end, {loopReach, -loopReach * 0.6}), end};
    }
};

// The ends of the routes spread round each vertex, as far as each route
// keeps clear; `opposite` says, by pair, which is one of an opposite pair.
void spreadKeepingClear(Figure& figure, const Router& router, const std::vector<Ends>& ends,
                        const std::vector<bool>& opposite) {
    // The ends as far apart as the drawing's arrowheads are long where the
    // outline holds them, and where it does not, as at a vertex of a dozen
    // edges at 60 vertices, nearer, down to the shortest arrowhead: spread
    // at the widest gap alone, such a vertex would keep its ends where
    // routing put them, some on one another. An end and a start keep the
    // whole gap too, as either may carry an arrowhead.
    const double gap = routeEndGap(figure);
    const std::array<double, 4> gaps{gap, 0.85 * gap, 0.7 * gap, arrowLength};
    // Spreading turns a route's ends a little, and a long straight one may
    // then come near a vertex it passed: that one is routed again between
    // its new ends, or, one of an opposite pair, which would then no longer
    // run apart, keeps the ends it had. The ends spread round those that
    // stayed, again: on the densest graph tried, 8 vertices and 47 pairs,
    // one round left 14 pairs of ends too close, three 4, ten still 3.
    for (int round = 0; round < spreadRounds; ++round) {
        const std::vector<Route> unspread = figure.routes;
        for (const double apart : gaps) spreadEnds(figure, ends, std::max(apart, arrowLength));
        for (std::size_t k = 0; k < figure.routes.size(); ++k) {
            Route& route = figure.routes[k];
            const auto from = static_cast<std::size_t>(ends[k].from);
            const auto to = static_cast<std::size_t>(ends[k].to);
            if (route.empty() || router.keepsClear(route, from, to)) continue;
            const Route again = opposite[k] || from == to
                                    ? Route{}
                                    : router.between(from, to, route.front(), route.back());
            route = router.keepsClear(again, from, to) ? again : unspread[k];
        }
    }
}

}  // namespace

Figure placesFor(int vertexCount) {
    const RoutingRules rules = routingRules();
    const auto count = static_cast<std::size_t>(std::max(vertexCount, 0));
    Figure figure;
    figure.at.resize(count);
    figure.size.assign(count, rules.vertexSize);
    figure.routes.clear();
    if (vertexCount <= circleCount) {
        // From the top, clockwise, neighbours a pitch apart.
        const double radius = count > 1 ? pitch.x / (2 * std::sin(M_PI / vertexCount)) : 0;
        for (std::size_t v = 0; v < count; ++v) {
            const double angle = M_PI / 2 - 2 * M_PI * static_cast<double>(v) / vertexCount;
            figure.at[v] = {radius * std::cos(angle), radius * std::sin(angle)};
        }
    } else {
        // Rows from the top, every other one moved half a pitch, so that
        // an edge between rows seldom runs straight at a vertex.
        const auto columns = static_cast<std::size_t>(
            std::max(1.0, std::round(std::sqrt(vertexCount * paneAspect * pitch.y / pitch.x))));
        for (std::size_t v = 0; v < count; ++v) {
            const std::size_t row = v / columns;
            figure.at[v] = {(static_cast<double>(v % columns) + (row % 2 == 1 ? 0.5 : 0)) * pitch.x,
                            -static_cast<double>(row) * pitch.y};
        }
    }
    const Bounds bounds = boundsOf(figure.at.data(), figure.at.size());
    const Point low = bounds.low;
    const Point high = bounds.high;
    const Point border = plus(times(rules.vertexSize, 0.5), {routeFrameMargin, routeFrameMargin});
    std::transform(figure.at.begin(), figure.at.end(), figure.at.begin(),
                   [low, border](Point p) { return plus(minus(p, low), border); });
    if (count > 0) {
        figure.width = high.x - low.x + 2 * border.x;
        figure.height = high.y - low.y + 2 * border.y;
    }
    return figure;
}

void routeOnPlaces(Figure& figure, const Dialogue& dialogue) {
    const RoutingRules rules = routingRules();
    const Router router(figure, rules);
    std::set<std::pair<int, int>> added;
    for (const Pair& pair : dialogue.pairs)
        if (pair.outcome == Pair::Outcome::added) added.insert({pair.from, pair.to});
    figure.routes.assign(dialogue.pairs.size(), Route{});
    std::vector<Ends> ends(dialogue.pairs.size());
    std::vector<bool> opposite(dialogue.pairs.size(), false);
    for (std::size_t k = 0; k < dialogue.pairs.size(); ++k) {
        const Pair& pair = dialogue.pairs[k];
        ends[k] = {pair.from, pair.to};
        if (pair.outcome != Pair::Outcome::added) continue;
        // The two of an opposite pair each to its own left of the path they
        // share, the lower vertex's edge first: they come apart by twice that.
        opposite[k] = pair.from != pair.to && added.count({pair.to, pair.from}) > 0;
        const double apart = opposite[k] ? rules.oppositeGap / 2 + 2.5 : 0;
        const auto from = static_cast<std::size_t>(pair.from);
        const auto to = static_cast<std::size_t>(pair.to);
        if (!opposite[k] || pair.from < pair.to) {
            figure.routes[k] = router.route(from, to, apart);
        } else {
            Route back = router.route(to, from, -apart);
            std::reverse(back.begin(), back.end());
            figure.routes[k] = back;
        }
    }
    spreadKeepingClear(figure, router, ends, opposite);
    // Graphviz frames a drawing by its routes' control points too: one
    // beyond the frame is brought onto it, so that the frame, and every
    // vertex within it, holds still. The frame is far from every vertex.
    for (Route& route : figure.routes)
        for (Point& p : route)
            p = {std::clamp(p.x, 0.0, figure.width), std::clamp(p.y, 0.0, figure.height)};
}

namespace {

// The page's drawing of `figure`, made with a Graphviz of this process's own.
std::optional<std::string> drawingOf(const Figure& figure, const Dialogue& dialogue) {
    const Graphviz graphviz;
    if (!graphviz.ok()) return std::nullopt;
    Layout layout;
    static_cast<Figure&>(layout) = figure;
    return pageDrawing(graphviz, dialogue, layout, Frame::figure);
}

// The drawing of `figure` in a child process, routed first with `routed`.
Attempt drawnInChild(const Figure& figure, const Dialogue& dialogue, bool routed, Budget budget) {
    return runIsolated(
        [&](std::string& bytes) {
            Figure drawn = figure;
            if (routed) routeOnPlaces(drawn, dialogue);
            drawn.routes.resize(dialogue.pairs.size());
            std::optional<std::string> svg = drawingOf(drawn, dialogue);
            if (svg) bytes = std::move(*svg);
            return svg.has_value();
        },
        budget.clock, budget.memoryNeeded, budget.cpu);
}

}  // namespace

std::string drawOnPlaces(const Figure& places, const Dialogue& dialogue, Budget routing,
                         std::string& svg, std::string& note) {
    const GraphSize size = sizeOf(dialogue);
    const bool routable = size.vertices <= maxRoutedVertices && size.edges <= maxRoutedEdges;
    note = routable ? ""
                    : "the live drawing routes the edges of up to " +
                          std::to_string(maxRoutedVertices) + " vertices and " +
                          std::to_string(maxRoutedEdges) + " edges: these are drawn straight";
    // fontconfig's start, which would be a fifth of each child's time, made
    // once here, where every child inherits it: fontconfig is no part of
    // Graphviz, and nothing else of this process uses it.
    static_cast<void>(FcInit());
    if (routable) {
        Attempt attempt = drawnInChild(places, dialogue, true, routing);
        if (attempt.outcome == Attempt::Outcome::done) {
            svg = std::move(attempt.bytes);
            return "";
        }
        note = "Graphviz " + failureOf(attempt.outcome) +
               " routing the edges around the vertices: they are drawn straight this time";
    }
    Attempt plain = drawnInChild(places, dialogue, false, plainBudget);
    if (plain.outcome != Attempt::Outcome::done)
        return "Graphviz " + failureOf(plain.outcome) + " drawing the live page's graph";
    svg = std::move(plain.bytes);
    return "";
}

}  // namespace picture
