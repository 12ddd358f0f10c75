#include "geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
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

// The point of the outline of the ellipse of `size` at `centre` at `angle`.
Point onOutline(Point centre, Point size, double angle) {
    return {centre.x + size.x / 2 * std::cos(angle), centre.y + size.y / 2 * std::sin(angle)};
}

// Whether `p`, within the box of a vertex grown by `clearance`, lies within
// its ellipse or nearer its outline than that.
bool nearWithinBox(Point p, Point centre, Point size, double clearance) {
    // Outside the ellipse grown r times, p lies at least r - 1 times its
    // shorter half-axis from the outline: most points within the box are
    // settled so, without the search below.
    const double reach =
        std::hypot((p.x - centre.x) / (size.x / 2), (p.y - centre.y) / (size.y / 2));
    if (reach < 1) return true;
    if ((reach - 1) * std::min(size.x, size.y) / 2 >= clearance) return false;
    // The nearest point of the outline: the best of a coarse turn around it,
    // then narrowed down on either side of that.
    const int steps = 64;
    const double step = 2 * M_PI / steps;
    double best = 0;
    for (int s = 1; s < steps; ++s)
        if (distance(p, onOutline(centre, size, s * step)) <
            distance(p, onOutline(centre, size, best)))
            best = s * step;
    double low = best - step;
    double high = best + step;
    for (int i = 0; i < 40; ++i) {
        const double a = low + (high - low) / 3;
        const double b = high - (high - low) / 3;
        const bool nearerAtA =
            distance(p, onOutline(centre, size, a)) < distance(p, onOutline(centre, size, b));
        (nearerAtA ? high : low) = nearerAtA ? b : a;
    }
    return distance(p, onOutline(centre, size, (low + high) / 2)) < clearance;
}

// Whether `p` lies within the ellipse of a vertex, or nearer its outline
// than `clearance`: a line that grazes a vertex reads as joining it. Most
// points tried lie beyond the box, which is settled here, inline.
inline bool near(Point p, Point centre, Point size, double clearance) {
    return std::abs(p.x - centre.x) < size.x / 2 + clearance &&
           std::abs(p.y - centre.y) < size.y / 2 + clearance &&
           nearWithinBox(p, centre, size, clearance);
}

// Points along the piece of a route from its point `first` no farther
// apart than `spacing`, or 16 to the piece where that is closer, in `points`.
void pointsAlong(const Route& route, std::size_t first, double spacing,
                 std::vector<Point>& points) {
    // A piece is no longer than the polygon of its control points.
    const Point* piece = &route[first];
    const double length =
        distance(piece[0], piece[1]) + distance(piece[1], piece[2]) + distance(piece[2], piece[3]);
    const int steps = std::max(16, static_cast<int>(std::ceil(length / spacing)));
    points.resize(static_cast<std::size_t>(steps) + 1);
    for (int s = 0; s <= steps; ++s)
        points[static_cast<std::size_t>(s)] = along(piece, 1.0 * s / steps);
}

// Points along a route, 16 to each of its pieces.
std::vector<Point> pointsAlong(const Route& route) {
    std::vector<Point> points;
    std::vector<Point> ofPiece;
    for (std::size_t i = 0; i + 3 < route.size(); i += 3) {
        pointsAlong(route, i, 1e9, ofPiece);
        points.insert(points.end(), ofPiece.begin(), ofPiece.end());
    }
    return points;
}

// A route's end at a vertex, by the angle it stands at round the outline.
struct End {
    std::size_t route;
    bool last;     // the route's end, not its start
    double angle;  // of the end
    double from;   // of the control point beside it: where the route comes from
};

// The angle at which `p` stands round a vertex, as its outline's own.
double angleOf(Point p, Point centre, Point size) {
    return std::atan2((p.y - centre.y) / (size.y / 2), (p.x - centre.x) / (size.x / 2));
}

// The ends of the routes at each vertex, by vertex; with `only` given, at
// that vertex alone.
std::vector<std::vector<End>> endsAt(const Figure& figure, const std::vector<Ends>& ends,
                                     int only = -1) {
    std::vector<std::vector<End>> at(figure.at.size());
    for (std::size_t k = 0; k < figure.routes.size(); ++k) {
        const Route& route = figure.routes[k];
        if (route.size() < 4) continue;
        for (const bool last : {false, true}) {
            const int end = last ? ends[k].to : ends[k].from;
            if (only >= 0 && end != only) continue;
            const auto v = static_cast<std::size_t>(end);
            const Point p = last ? route.back() : route.front();
            const Point beside = last ? route[route.size() - 2] : route[1];
            at[v].push_back({k, last, angleOf(p, figure.at[v], figure.size[v]),
                             angleOf(beside, figure.at[v], figure.size[v])});
        }
    }
    return at;
}

// How far apart round the outline two neighbouring ends must lie: `gap`
// where both are routes' ends, or both starts, and `mixed` for an end beside
// a start.
double apartNeeded(const End& one, const End& next, double gap, double mixed) {
    return one.last == next.last ? gap : mixed;
}

// The outline of an ellipse measured along its length: how far round it
// each angle of its own stands from angle 0, in a table of a degree's steps.
class Outline {
    static const int steps = 360;
    static constexpr double step = 2 * M_PI / steps;
    std::vector<double> upTo;  // the length up to each step's angle, and the whole at the last

public:
    explicit Outline(Point size) : upTo(steps + 1, 0) {
        // The sines and cosines of the steps' middles, the same for every
        // outline: a routing measures hundreds.
        static const std::vector<Point> turns = [] {
            std::vector<Point> all(steps);
            for (int i = 0; i < steps; ++i)
                all[static_cast<std::size_t>(i)] = {std::sin((i + 0.5) * step),
                                                    std::cos((i + 0.5) * step)};
            return all;
        }();
        for (std::size_t i = 0; i < turns.size(); ++i)
            upTo[i + 1] =
                upTo[i] + std::hypot(size.x / 2 * turns[i].x, size.y / 2 * turns[i].y) * step;
    }

    double length() const { return upTo.back(); }

    // The length up to `angle`, taken round from 0 to 2 pi.
    double at(double angle) const {
        const double turn = std::fmod(std::fmod(angle, 2 * M_PI) + 2 * M_PI, 2 * M_PI);
        const double i = turn / (2 * M_PI) * steps;
        const auto below =
            std::min(static_cast<std::size_t>(i), static_cast<std::size_t>(steps - 1));
        return upTo[below] + (upTo[below + 1] - upTo[below]) * (i - static_cast<double>(below));
    }

    // The angle at `length` round it, any number of times round.
    double angleAt(double length) const {
        const double whole = this->length();
        const double round = std::fmod(std::fmod(length, whole) + whole, whole);
        const auto above = std::upper_bound(upTo.begin(), upTo.end(), round) - upTo.begin();
        const auto i = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(above, 1, steps));
        const double part = (round - upTo[i - 1]) / (upTo[i] - upTo[i - 1]);
        return (static_cast<double>(i - 1) + part) * 2 * M_PI / steps;
    }
};

// The outline of a vertex of `size`, measured once for all the vertices of
// that size: measuring takes hundreds of square roots, the ends are spread
// one vertex at a time, over and over, and a drawing's vertices come in a
// few sizes, by the digits of their labels. The sizes measured last are kept.
const Outline& outlineOf(Point size) {
    const std::size_t kept = 8;
    thread_local std::vector<std::pair<Point, Outline>> measured;
    thread_local std::size_t oldest = 0;
    measured.reserve(kept);  // what was handed out stays where it is
    for (const auto& [of, outline] : measured)
        if (of.x == size.x && of.y == size.y) return outline;
    if (measured.size() < kept) return measured.emplace_back(size, Outline(size)).second;
    measured[oldest] = {size, Outline(size)};
    const Outline& outline = measured[oldest].second;
    oldest = (oldest + 1) % kept;
    return outline;
}

// The angles of the ends `round` an `outline`, moved apart until each two
// neighbours lie as far apart along it as they need. Says whether they could
// be: where the outline is too short, they are left.
bool spread(std::vector<End>& round, const Outline& outline, double gap, double mixed) {
    // In the order the routes come from, so that two that meet at one point
    // do not cross once spread.
    std::vector<double> at(round.size());
    for (End& end : round)
        end.angle = std::fmod(std::fmod(end.angle, 2 * M_PI) + 2 * M_PI, 2 * M_PI);
    std::sort(round.begin(), round.end(), [](const End& a, const End& b) {
        return a.angle != b.angle ? a.angle < b.angle : a.from < b.from;
    });
    std::vector<double> needed(round.size());
    double all = 0;
    for (std::size_t i = 0; i < round.size(); ++i) {
        at[i] = outline.at(round[i].angle);
        needed[i] = apartNeeded(round[i], round[(i + 1) % round.size()], gap, mixed);
        all += needed[i];
    }
    if (all > outline.length()) return false;
    // Each two neighbours too close pushed apart by halves, over and over,
    // along the outline: ends far from the others stay where they are.
    bool moved = true;
    for (int pass = 0; pass < 1000 && moved; ++pass) {
        moved = false;
        for (std::size_t i = 0; i < round.size(); ++i) {
            const std::size_t next = (i + 1) % round.size();
            const double apart = at[next] - at[i] + (next == 0 ? outline.length() : 0);
            if (apart >= needed[i] - 1e-9) continue;
            at[i] -= (needed[i] - apart) / 2;
            at[next] += (needed[i] - apart) / 2;
            moved = true;
        }
    }
    if (moved) return false;
    for (std::size_t i = 0; i < round.size(); ++i) round[i].angle = outline.angleAt(at[i]);
    return true;
}

}  // namespace

Bounds boundsOf(const Point* first, std::size_t count) {
    const double far = std::numeric_limits<double>::infinity();
    Bounds bounds{{far, far}, {-far, -far}};
    for (const Point* p = first; p != first + count; ++p) {
        bounds.low = {std::min(bounds.low.x, p->x), std::min(bounds.low.y, p->y)};
        bounds.high = {std::max(bounds.high.x, p->x), std::max(bounds.high.y, p->y)};
    }
    return bounds;
}

void spreadEnds(Figure& figure, const std::vector<Ends>& ends, double gap, double mixedShare,
                int only) {
    const double mixed = mixedShare * gap;
    std::vector<std::vector<End>> at = endsAt(figure, ends, only);
    for (std::size_t v = 0; v < at.size(); ++v) {
        std::vector<End>& round = at[v];
        const Point size = figure.size[v];
        if (only >= 0 && v != static_cast<std::size_t>(only)) continue;
        if (round.size() < 2) continue;
        if (!spread(round, outlineOf(size), gap, mixed)) continue;
        for (const End& end : round) {
            Route& route = figure.routes[end.route];
            Point& p = end.last ? route.back() : route.front();
            Point& beside = end.last ? route[route.size() - 2] : route[1];
            const Point to = onOutline(figure.at[v], size, end.angle);
            beside = {beside.x + to.x - p.x, beside.y + to.y - p.y};
            p = to;
        }
    }
}

void meetSquarely(Figure& figure, const std::vector<Ends>& ends, double slant) {
    for (std::size_t k = 0; k < figure.routes.size(); ++k) {
        Route& route = figure.routes[k];
        if (route.size() < 4) continue;
        for (const bool last : {false, true}) {
            const auto v = static_cast<std::size_t>(last ? ends[k].to : ends[k].from);
            const Point centre = figure.at[v];
            const Point size = figure.size[v];
            const Point end = last ? route.back() : route.front();
            Point& beside = last ? route[route.size() - 2] : route[1];
            // The outline's normal, outwards: the gradient of the ellipse.
            const Point normal{(end.x - centre.x) / (size.x * size.x),
                               (end.y - centre.y) / (size.y * size.y)};
            const double normalLength = std::hypot(normal.x, normal.y);
            const double reach = distance(beside, end);
            if (normalLength == 0 || reach == 0) continue;
            const Point out{normal.x / normalLength, normal.y / normalLength};
            const double square = ((beside.x - end.x) * out.x + (beside.y - end.y) * out.y) / reach;
            if (square >= std::cos(slant)) continue;
            beside = {end.x + out.x * reach, end.y + out.y * reach};
        }
    }
}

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
    std::vector<bool> over(figure.at.size());
    std::vector<std::size_t> nearby;
    std::vector<Point> points;
    for (std::size_t k = 0; k < figure.routes.size(); ++k) {
        const Route& route = figure.routes[k];
        std::fill(over.begin(), over.end(), false);
        for (std::size_t i = 0; i + 3 < route.size(); i += 3) {
            // A piece lies within the box of its control points: a vertex
            // whose box, grown by the clearance, that box misses, as most
            // do, is passed over, with a point to spare for rounding.
            const auto [low, high] = boundsOf(&route[i], 4);
            nearby.clear();
            for (std::size_t v = 0; v < figure.at.size(); ++v) {
                if (over[v] || static_cast<int>(v) == ends[k].from ||
                    static_cast<int>(v) == ends[k].to)
                    continue;
                const Point reach{figure.size[v].x / 2 + clearance + 1,
                                  figure.size[v].y / 2 + clearance + 1};
                if (figure.at[v].x + reach.x > low.x && figure.at[v].x - reach.x < high.x &&
                    figure.at[v].y + reach.y > low.y && figure.at[v].y - reach.y < high.y)
                    nearby.push_back(v);
            }
            if (nearby.empty()) continue;
            // Close enough that no point of the piece between two of them
            // can come nearer a vertex than the clearance unseen.
            pointsAlong(route, i, clearance / 4, points);
            for (const std::size_t v : nearby)
                over[v] = std::any_of(points.begin(), points.end(), [&figure, v](Point p) {
                    return near(p, figure.at[v], figure.size[v], clearance);
                });
        }
        count += static_cast<int>(std::count(over.begin(), over.end(), true));
    }
    return count;
}

int crowdedEnds(const Figure& figure, const std::vector<Ends>& ends, double gap) {
    const std::vector<std::vector<End>> at = endsAt(figure, ends);
    int count = 0;
    for (std::size_t v = 0; v < at.size(); ++v) {
        if (at[v].size() < 2) continue;
        const Outline& outline = outlineOf(figure.size[v]);
        for (std::size_t i = 0; i < at[v].size(); ++i)
            for (std::size_t j = i + 1; j < at[v].size(); ++j) {
                if (at[v][i].last != at[v][j].last) continue;
                const double apart =
                    std::abs(outline.at(at[v][i].angle) - outline.at(at[v][j].angle));
                count += std::min(apart, outline.length() - apart) < gap ? 1 : 0;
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
            // Each point tried lies within its own vertex's box and must lie
            // within the other's: two vertices whose boxes are apart, as
            // most are, cannot overlap. A point to spare for rounding.
            if (std::abs(figure.at[u].x - figure.at[v].x) >
                    (figure.size[u].x + figure.size[v].x) / 2 + 1 ||
                std::abs(figure.at[u].y - figure.at[v].y) >
                    (figure.size[u].y + figure.size[v].y) / 2 + 1)
                continue;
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
