// The faults a layout can have, judged on figures made by hand: no Graphviz
// is needed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry.h"

namespace {

using picture::Ends;
using picture::Figure;
using picture::Point;
using picture::Route;

// A straight route from `a` to `b`, as one cubic piece.
Route straight(Point a, Point b) {
    return {a,
            {a.x + (b.x - a.x) / 3, a.y + (b.y - a.y) / 3},
            {a.x + 2 * (b.x - a.x) / 3, a.y + 2 * (b.y - a.y) / 3},
            b};
}

// Vertices 40 wide and 20 high at `at`.
Figure figureOf(const std::vector<Point>& at, const std::vector<Route>& routes) {
    Figure figure;
    figure.at = at;
    figure.size.assign(at.size(), Point{40, 20});
    figure.routes = routes;
    return figure;
}

// The figure with its last vertex shrunk to lie within the first.
Figure within(Figure figure) {
    figure.size.back() = {4, 2};
    return figure;
}

struct FaultCase {
    const char* name;
    Figure figure;
    std::vector<Ends> ends;
    int crossings;
    int overlaps;
    int drawnAsOne;
};

TEST(Geometry, CountsEachFaultOnItsOwn) {
    const Point a{0, 0};
    const Point b{200, 0};
    const Point middle{100, 0};  // on the line from a to b
    const Point aside{100, 80};  // off it
    const std::vector<FaultCase> cases = {
        {"anEdgeBetweenItsEnds",
         figureOf({a, b}, {straight({20, 0}, {180, 0})}),
         {{0, 1}},
         0,
         0,
         0},
        {"anEdgeOverAThirdVertex",
         figureOf({a, b, middle}, {straight({20, 0}, {180, 0})}),
         {{0, 1}},
         1,
         0,
         0},
        {"anEdgeAroundIt",
         figureOf({a, b, middle}, {{{20, 0}, {60, 60}, {140, 60}, {180, 0}}}),
         {{0, 1}},
         0,
         0,
         0},
        // The third vertex's top a point below the edge: a line that grazes
        // a vertex reads as joining it.
        {"anEdgeGrazingAThirdVertex",
         figureOf({a, b, {100, -11}}, {straight({20, 0}, {180, 0})}),
         {{0, 1}},
         1,
         0,
         0},
        {"anEdgeClearOfItByMoreThanTheClearance",
         figureOf({a, b, {100, -14}}, {straight({20, 0}, {180, 0})}),
         {{0, 1}},
         0,
         0,
         0},
        // One piece, so long that sixteen points along it all miss the vertex.
        {"aLongEdgeOverAVertexBetweenItsPoints",
         figureOf({a, {1600, 0}, {850, 0}}, {straight({20, 0}, {1580, 0})}),
         {{0, 1}},
         1,
         0,
         0},
        {"anEdgeDrawnStraightIsNotJudged", figureOf({a, b, middle}, {{}}), {{0, 1}}, 0, 0, 0},
        {"overlappingVertices", figureOf({a, {30, 10}, aside}, {}), {}, 0, 1, 0},
        {"verticesThatOnlyTouchAtARim", figureOf({a, {41, 0}}, {}), {}, 0, 0, 0},
        {"oneVertexWithinAnother", within(figureOf({a, {2, 1}}, {})), {}, 0, 1, 0},
        {"oppositeEdgesOnOneLine",
         figureOf({a, b}, {straight({20, 0}, {180, 0}), straight({180, 2}, {20, 2})}),
         {{0, 1}, {1, 0}},
         0,
         0,
         1},
        {"oppositeEdgesApartInTheMiddle",
         figureOf({a, b}, {{{20, 0}, {60, 30}, {140, 30}, {180, 0}},
                           {{180, 0}, {140, -30}, {60, -30}, {20, 0}}}),
         {{0, 1}, {1, 0}},
         0,
         0,
         0},
        // Apart only where they leave their rims, under their arrowheads.
        {"oppositeEdgesOnOneLineBetweenTheirEnds",
         figureOf({a, b}, {{{20, 5},
                            {23, 3},
                            {27, 1},
                            {30, 0},
                            {80, 0},
                            {120, 0},
                            {170, 0},
                            {173, 1},
                            {177, 3},
                            {180, 5}},
                           {{180, -5},
                            {177, -3},
                            {173, -1},
                            {170, 1},
                            {120, 1},
                            {80, 1},
                            {30, 1},
                            {27, -1},
                            {23, -3},
                            {20, -5}}}),
         {{0, 1}, {1, 0}},
         0,
         0,
         1},
        {"edgesOnOneLineThatAreNotOpposite",
         figureOf({a, b, aside}, {straight({20, 0}, {180, 0}), straight({20, 2}, {180, 2})}),
         {{0, 1}, {0, 1}},
         0,
         0,
         0},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(picture::crossings(c.figure, c.ends), c.crossings);
        EXPECT_EQ(picture::overlaps(c.figure), c.overlaps);
        EXPECT_EQ(picture::drawnAsOne(c.figure, c.ends, 7, 8), c.drawnAsOne);
    }
}

TEST(Geometry, AnArrowheadTakesTheEndOfTheLastPieceAlone) {
    const Route route = {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {50, 0}, {70, 0}, {90, 0}};
    const Route cut = picture::cutForArrowhead(route, 8);
    ASSERT_EQ(cut.size(), route.size());
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(cut[i].x, route[i].x) << i;
    EXPECT_NEAR(cut.back().x, 82, 1e-6);
    EXPECT_NEAR(cut.back().y, 0, 1e-9);
    // Still a straight line, its points in order.
    EXPECT_LT(cut[4].x, cut[5].x);
    EXPECT_LT(cut[5].x, cut[6].x);
    EXPECT_TRUE(picture::cutForArrowhead({{0, 0}, {1, 1}}, 8).empty());
    // A last piece shorter than the arrowhead goes, and the one before is cut.
    const Route shortEnd = {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30.3, 0}, {30.6, 0}, {31, 0}};
    const Route cutShort = picture::cutForArrowhead(shortEnd, 8);
    ASSERT_EQ(cutShort.size(), 4U);
    EXPECT_NEAR(cutShort.back().x, 23, 1e-6);
}

TEST(Geometry, FillIsTheScaleThatTheTighterSideAllows) {
    Figure figure;
    figure.width = 300;
    figure.height = 100;
    EXPECT_DOUBLE_EQ(picture::fill(figure, {650, 600}, 10), 650.0 / 320);
    figure.height = 600;
    EXPECT_DOUBLE_EQ(picture::fill(figure, {650, 600}, 10), 600.0 / 620);
}

// Three routes from vertices 1, 2 and 3 that all meet vertex 0 at the top of
// its outline, as a router may leave them, and a fourth far round it.
Figure meetingAtOnePoint() {
    const Point top{0, 10};
    return figureOf({{0, 0}, {-60, 80}, {0, 80}, {60, 80}, {0, -80}},
                    {{{-60, 70}, {-40, 40}, {-10, 20}, top},
                     {{0, 70}, {0, 40}, {0, 20}, top},
                     {{60, 70}, {40, 40}, {10, 20}, top},
                     {{0, -70}, {0, -40}, {0, -20}, {0, -10}}});
}

TEST(Geometry, RoutesMeetingAVertexAtOnePointAreSpreadRoundIt) {
    Figure figure = meetingAtOnePoint();
    const Figure before = figure;
    const std::vector<Ends> ends = {{1, 0}, {2, 0}, {3, 0}, {4, 0}};
    picture::spreadEnds(figure, ends, 8);
    for (std::size_t k = 0; k < 3; ++k) {
        const Point end = figure.routes[k].back();
        EXPECT_NEAR(std::hypot(end.x / 20, end.y / 10), 1, 1e-9) << "on the outline, " << k;
        EXPECT_EQ(figure.routes[k].front().x, before.routes[k].front().x) << "its start stays";
        // The control point beside the end moves with it.
        EXPECT_NEAR(figure.routes[k][2].x - end.x, before.routes[k][2].x - before.routes[k][3].x,
                    1e-9);
        for (std::size_t j = k + 1; j < 3; ++j)
            EXPECT_GE(
                std::hypot(end.x - figure.routes[j].back().x, end.y - figure.routes[j].back().y),
                7.5)
                << k << " and " << j;
    }
    EXPECT_LT(figure.routes[0].back().x, figure.routes[2].back().x) << "in the order they came";
    EXPECT_EQ(figure.routes[3].back().y, -10) << "an end far from the others stays";
}

TEST(Geometry, EndsAreLeftWhereTheOutlineCannotHoldThemApart) {
    Figure figure = meetingAtOnePoint();
    const Figure before = figure;
    // Four ends 40 points apart would need 160 round an outline of about 97.
    picture::spreadEnds(figure, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}, 40);
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_EQ(figure.routes[k].back().x, before.routes[k].back().x);
}

// Two routes into vertex 0 and two out of it, all at the top of its outline:
// out of it towards the upper right, into it from the upper left.
Figure endsAndStartsAtOnePoint() {
    const Point top{0, 10};
    return figureOf({{0, 0}, {-60, 80}, {-30, 80}, {30, 80}, {60, 80}},
                    {{{-60, 70}, {-40, 40}, {-10, 20}, top},
                     {{-30, 70}, {-20, 40}, {-5, 20}, top},
                     {top, {5, 20}, {20, 40}, {30, 70}},
                     {top, {10, 20}, {40, 40}, {60, 70}}});
}

// A side of a drawing has arrowheads at the routes' ends alone, or at their
// starts alone: an end beside a start needs only its share of the gap, and
// four ends that could not lie 26 apart round an outline of 97 then lie 24
// apart, the end and the start beside it 12.
TEST(Geometry, AnEndBesideAStartNeedsOnlyItsShareOfTheGap) {
    const std::vector<Ends> ends = {{1, 0}, {2, 0}, {0, 3}, {0, 4}};
    const Figure before = endsAndStartsAtOnePoint();
    Figure apart = before;
    picture::spreadEnds(apart, ends, 26);
    EXPECT_EQ(apart.routes[0].back().x, before.routes[0].back().x) << "left, needing 104";
    picture::spreadEnds(apart, ends, 24, 0.5);
    // How far apart two points of the outline lie along it, the shorter way.
    const auto between = [](Point a, Point b) {
        const double from = std::atan2(a.y / 10, a.x / 20);
        const double turn = std::remainder(std::atan2(b.y / 10, b.x / 20) - from, 2 * M_PI);
        double length = 0;
        for (int s = 0; s < 1000; ++s) {
            const double t = from + turn * (s + 0.5) / 1000;
            length += std::hypot(20 * std::sin(t), 10 * std::cos(t)) * std::abs(turn) / 1000;
        }
        return length;
    };
    EXPECT_GE(between(apart.routes[0].back(), apart.routes[1].back()), 23.9) << "two ends";
    EXPECT_GE(between(apart.routes[2].front(), apart.routes[3].front()), 23.9) << "two starts";
    EXPECT_GE(between(apart.routes[1].back(), apart.routes[2].front()), 0.95 * 12)
        << "an end, a start";
    EXPECT_LT(between(apart.routes[1].back(), apart.routes[2].front()), 23) << "only its share";
    for (std::size_t k = 0; k < 4; ++k) {
        const Point p = k < 2 ? apart.routes[k].back() : apart.routes[k].front();
        EXPECT_NEAR(std::hypot(p.x / 20, p.y / 10), 1, 1e-9) << "on the outline, " << k;
    }
}

// Arrowheads stand at the routes' ends on one side of a drawing and at their
// starts on the other: two of one kind at one point lie over one another,
// an end and a start do not.
TEST(Geometry, EndsOfOneKindAtOnePointAreCrowded) {
    Figure threeEnds = meetingAtOnePoint();
    const std::vector<Ends> toZero = {{1, 0}, {2, 0}, {3, 0}, {4, 0}};
    EXPECT_EQ(picture::crowdedEnds(threeEnds, toZero, 5.6), 3);
    picture::spreadEnds(threeEnds, toZero, 8);
    EXPECT_EQ(picture::crowdedEnds(threeEnds, toZero, 5.6), 0) << "once spread";
    EXPECT_EQ(
        picture::crowdedEnds(endsAndStartsAtOnePoint(), {{1, 0}, {2, 0}, {0, 3}, {0, 4}}, 5.6), 2);
}

struct SlantCase {
    const char* name;
    Route route;  // from vertex 1 to vertex 0, or from 0 to 1
    Ends ends;
    Point beside;  // the control point beside vertex 0's end, once turned
};

// An arrowhead along a route that grazes its vertex lies along the outline;
// turned, the route meets it square, its control point as far from the end.
TEST(Geometry, ARouteThatGrazesItsVertexIsTurnedToMeetItSquare) {
    const std::vector<SlantCase> cases = {
        {"an end along the top", {{-60, 30}, {-40, 10}, {-10, 10}, {0, 10}}, {1, 0}, {0, 20}},
        {"a start up the right", {{20, 0}, {20, 10}, {40, 40}, {60, 50}}, {0, 1}, {30, 0}},
        {"an end meeting it square", {{0, 60}, {0, 40}, {0, 20}, {0, 10}}, {1, 0}, {0, 20}},
        {"an end 45 degrees off, within the slant",
         {{-40, 50}, {-20, 30}, {-8, 18}, {0, 10}},
         {1, 0},
         {-8, 18}},
    };
    for (const SlantCase& c : cases) {
        Figure figure = figureOf({{0, 0}, {-60, 40}}, {c.route});
        picture::meetSquarely(figure, {c.ends}, M_PI / 3);
        const Route& route = figure.routes[0];
        const Point beside = c.ends.to == 0 ? route[route.size() - 2] : route[1];
        EXPECT_NEAR(beside.x, c.beside.x, 1e-9) << c.name;
        EXPECT_NEAR(beside.y, c.beside.y, 1e-9) << c.name;
        EXPECT_EQ(route.front().x, c.route.front().x) << c.name << ": the ends stay";
        EXPECT_EQ(route.back().y, c.route.back().y) << c.name << ": the ends stay";
    }
}

}  // namespace
