#include "geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <utility>

namespace picture {

namespace {

Point between(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The point at `t` along one cubic piece, p[0] to p[3].
Point along(const Point* p, double t) {
    const Point a = between(p[0], p[1], t);
    const Point b = between(p[1], p[2], t);
    const Point c = between(p[2], p[3], t);
    return between(between(a, b, t), between(b, c, t), t);
}

// Whether `p` lies within the ellipse of a vertex at `centre` of `size`.
bool within(Point p, Point centre, Point size) {
    const double dx = (p.x - centre.x) / (size.x / 2);
    const double dy = (p.y - centre.y) / (size.y / 2);
    return dx * dx + dy * dy < 1;
}

// Points along a route, close enough on each of its pieces to tell where it
// runs.
std::vector<Point> pointsAlong(const Route& route) {
    const int steps = 16;
    std::vector<Point> points;
    for (std::size_t i = 0; i + 3 < route.size(); i += 3)
        for (int s = 0; s <= steps; ++s) points.push_back(along(&route[i], 1.0 * s / steps));
    return points;
}

}  // namespace

Route cutForArrowhead(Route route, double length) {
    if (route.size() < 4) return {};
    const Point end = route.back();
    // Pieces that lie within the arrowhead go: it is drawn over them. Graphviz
    // ends some routes with a piece of a point or two.
    while (route.size() >= 7 && distance(route[route.size() - 4], end) <= length)
        route.resize(route.size() - 3);
    Point* const piece = &route[route.size() - 4];
    double low = 0;  // where the piece is still farther from its end than the arrowhead is long
    double high = 1;
    for (int i = 0; i < 30; ++i) {
        const double t = (low + high) / 2;
        (distance(along(piece, t), end) > length ? low : high) = t;
    }
    // The first part of the piece, split at `low`.
    const Point cut = along(piece, low);
    const Point a = between(piece[0], piece[1], low);
    const Point b = between(piece[1], piece[2], low);
    piece[1] = a;
    piece[2] = between(a, b, low);
    piece[3] = cut;
    return route;
}

int crossings(const Figure& figure, const std::vector<Ends>& ends) {
    int count = 0;
    for (std::size_t k = 0; k < figure.routes.size(); ++k) {
        const std::vector<Point> points = pointsAlong(figure.routes[k]);
        for (std::size_t v = 0; v < figure.at.size(); ++v) {
            if (static_cast<int>(v) == ends[k].from || static_cast<int>(v) == ends[k].to) continue;
            const bool over = std::any_of(points.begin(), points.end(), [&figure, v](Point p) {
                return within(p, figure.at[v], figure.size[v]);
            });
            count += over ? 1 : 0;
        }
    }
    return count;
}

int overlaps(const Figure& figure) {
    // For each pair, whether the centre of either, or a point around the rim
    // of one, lies within the other: a small vertex may lie wholly within a
    // large one.
    const int steps = 32;
    int count = 0;
    for (std::size_t u = 0; u < figure.at.size(); ++u)
        for (std::size_t v = u + 1; v < figure.at.size(); ++v) {
            bool found = within(figure.at[u], figure.at[v], figure.size[v]) ||
                         within(figure.at[v], figure.at[u], figure.size[u]);
            for (int s = 0; s < steps && !found; ++s) {
                const double angle = 2 * M_PI * s / steps;
                const Point rim{figure.at[u].x + figure.size[u].x / 2 * std::cos(angle),
                                figure.at[u].y + figure.size[u].y / 2 * std::sin(angle)};
                found = within(rim, figure.at[v], figure.size[v]);
            }
            count += found ? 1 : 0;
        }
    return count;
}

int drawnAsOne(const Figure& figure, const std::vector<Ends>& ends, double gap, double margin) {
    std::map<std::pair<int, int>, std::size_t> edgeOf;
    for (std::size_t k = 0; k < figure.routes.size(); ++k)
        if (!figure.routes[k].empty()) edgeOf[{ends[k].from, ends[k].to}] = k;
    int count = 0;
    for (const auto& [joined, k] : edgeOf) {
        const auto back = edgeOf.find({joined.second, joined.first});
        if (joined.first >= joined.second || back == edgeOf.end()) continue;
        const Route& route = figure.routes[k];
        const std::vector<Point> one = pointsAlong(route);
        const std::vector<Point> other = pointsAlong(figure.routes[back->second]);
        const auto awayFromEnds = [&route, margin](Point p) {
            return distance(p, route.front()) > margin && distance(p, route.back()) > margin;
        };
        const bool apart = std::any_of(one.begin(), one.end(), [&](Point p) {
            return awayFromEnds(p) && std::all_of(other.begin(), other.end(), [p, gap](Point q) {
                       return distance(p, q) > gap;
                   });
        });
        count += apart ? 0 : 1;
    }
    return count;
}

double fill(const Figure& figure, Point pane, double pad) {
    return std::min(pane.x / (figure.width + 2 * pad), pane.y / (figure.height + 2 * pad));
}

}  // namespace picture
