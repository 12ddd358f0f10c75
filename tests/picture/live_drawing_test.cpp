// The live drawing, read back from its SVG: every vertex drawn in the same
// bytes from the first pair of a session to its last, the final drawings
// without a fault, and a routing that fails or a graph too large to route
// drawn with straight edges and a note that says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fixed_places.h"
#include "layout.h"
#include "live_drawing.h"

namespace {

using picture::Dialogue;
using picture::Pair;
using Edges = std::vector<std::pair<int, int>>;

// The dialogue of `pairs` on `count` vertices, a pair typed again or one
// that names no vertex marked as the program marks it.
Dialogue dialogueOf(int count, const Edges& pairs) {
    Dialogue dialogue;
    dialogue.vertexCount = count;
    std::set<std::pair<int, int>> added;
    for (const auto& [from, to] : pairs) {
        Pair::Outcome outcome = Pair::Outcome::added;
        if (from < 0 || from >= count || to < 0 || to >= count)
            outcome = Pair::Outcome::outOfBounds;
        else if (!added.insert({from, to}).second)
            outcome = Pair::Outcome::duplicate;
        dialogue.pairs.push_back({outcome, from, to, 0});
    }
    return dialogue;
}

Edges ring(int n, const Edges& chords = {}) {
    Edges edges;
    for (int v = 0; v < n; ++v) edges.emplace_back(v, (v + 1) % n);
    edges.insert(edges.end(), chords.begin(), chords.end());
    return edges;
}

// `pairs` pairs as bench/dialogue.sh draws them, by MINSTD's generator from 1.
Edges benchPairs(int n, int pairs) {
    Edges edges;
    unsigned long long x = 1;
    for (int i = 0; i < pairs; ++i) {
        x = x * 48271 % 2147483647;
        const int from = static_cast<int>(x % static_cast<unsigned>(n));
        x = x * 48271 % 2147483647;
        edges.emplace_back(from, static_cast<int>(x % static_cast<unsigned>(n)));
    }
    return edges;
}

struct Case {
    const char* name;
    int count;
    Edges pairs;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all{
        {"OneVertex", 1, {{0, 0}}},
        // With a pair typed twice and one past the vertices, which add nothing.
        {"Example", 5, {{0, 1}, {1, 2}, {1, 2}, {2, 3}, {3, 9}, {3, 4}}},
        {"SixWithACrossing", 6, {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {1, 4}}},
        {"RingWithChords", 12, ring(12, {{0, 6}, {3, 9}, {2, 7}, {10, 4}, {6, 0}})},
        // In rows: pairs along a row and down a column, each side of a
        // vertex in the way, typed both ways.
        {"OppositePairsInRows",
         20,
         {{0, 3}, {3, 0}, {0, 15}, {15, 0}, {1, 2}, {2, 1}, {5, 9}, {9, 5}, {6, 6}, {4, 19}}},
        {"SelfLoops", 5, {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 0}, {3, 3}, {4, 3}, {4, 4}}},
        {"Ring30WithChords", 30, ring(30, {{0, 15}, {5, 20}, {10, 25}, {29, 1}})},
        {"Bench12", 12, benchPairs(12, 25)},
        {"Bench30", 30, benchPairs(30, 60)},
        {"Bench60", 60, benchPairs(60, 150)},
    };
    return all;
}

std::vector<double> numbers(const std::string& text) {
    std::vector<double> values;
    const std::regex number(R"(-?\d+(\.\d+)?)");
    for (std::sregex_iterator m(text.begin(), text.end(), number), end; m != end; ++m)
        values.push_back(std::stod(m->str()));
    return values;
}

// What of the drawing must hold still: its size and frame, and every
// vertex's group, in their bytes.
std::string stillParts(const std::string& svg) {
    std::string still = svg.substr(0, svg.find("<polygon"));
    const std::regex vertex(R"re(<g id="b&#45;v\d+" class="node">[\s\S]*?</g>)re");
    for (std::sregex_iterator m(svg.begin(), svg.end(), vertex), end; m != end; ++m)
        still += m->str() + '\n';
    return still;
}

// The figure that the drawing shows, y upwards, its routes by pair.
picture::Figure figureOf(const std::string& svg, const Dialogue& dialogue) {
    picture::Figure figure;
    const auto count = static_cast<std::size_t>(dialogue.vertexCount);
    figure.at.resize(count);
    figure.size.resize(count);
    figure.routes.resize(dialogue.pairs.size());
    const std::regex vertex(
        R"re(<g id="b&#45;v(\d+)" class="node">\s*<title>[^<]*</title>\s*<ellipse[^>]* cx="([-\d.]+)" cy="([-\d.]+)" rx="([\d.]+)" ry="([\d.]+)")re");
    for (std::sregex_iterator m(svg.begin(), svg.end(), vertex), end; m != end; ++m) {
        const auto v = std::stoul((*m)[1]);
        figure.at.at(v) = {std::stod((*m)[2]), -std::stod((*m)[3])};
        figure.size.at(v) = {2 * std::stod((*m)[4]), 2 * std::stod((*m)[5])};
    }
    const std::regex edge(R"re(<path id="b&#45;e(\d+)" class="edge" d="([^"]*)")re");
    for (std::sregex_iterator m(svg.begin(), svg.end(), edge), end; m != end; ++m) {
        const std::vector<double> d = numbers((*m)[2]);
        picture::Route& route = figure.routes.at(std::stoul((*m)[1]));
        for (std::size_t i = 0; i + 1 < d.size(); i += 2) route.push_back({d[i], -d[i + 1]});
    }
    return figure;
}

// Whether every point of the route lies on the line between its ends.
bool straight(const picture::Route& route) {
    const picture::Point a = route.front();
    const picture::Point b = route.back();
    return std::all_of(route.begin(), route.end(), [a, b](picture::Point p) {
        return std::abs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) <=
               0.02 * std::hypot(b.x - a.x, b.y - a.y) + 0.1;
    });
}

// Two ends of routes at one vertex nearer than an arrowhead's base is
// wide: their arrowheads, at either end, would overlap.
int crowdedEnds(const picture::Figure& figure, const Dialogue& dialogue) {
    std::vector<std::vector<picture::Point>> ends(figure.at.size());
    for (std::size_t k = 0; k < figure.routes.size(); ++k) {
        const picture::Route& route = figure.routes[k];
        if (route.empty()) continue;
        ends.at(static_cast<std::size_t>(dialogue.pairs[k].from)).push_back(route.front());
        ends.at(static_cast<std::size_t>(dialogue.pairs[k].to)).push_back(route.back());
    }
    int count = 0;
    for (const auto& round : ends)
        for (std::size_t i = 0; i < round.size(); ++i)
            for (std::size_t j = i + 1; j < round.size(); ++j)
                if (std::hypot(round[i].x - round[j].x, round[i].y - round[j].y) <
                    picture::arrowLength - 0.5)
                    ++count;
    return count;
}

TEST(LiveDrawing, VerticesHoldStillAsTheSessionGrowsAndTheLastDrawingHasNoFault) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const Dialogue whole = dialogueOf(c.count, c.pairs);
        picture::LiveDrawing drawing(c.count);
        std::string first;
        std::string svg;
        // The count alone, then prefixes up to every pair.
        const std::size_t step = std::max<std::size_t>(1, whole.pairs.size() / 6);
        for (std::size_t k = 0;; k = std::min(k + step, whole.pairs.size())) {
            Dialogue typed = whole;
            typed.pairs.resize(k);
            ASSERT_EQ(drawing.draw(typed, svg), "") << "at pair " << k;
            EXPECT_EQ(drawing.note(), "");
            EXPECT_EQ(svg.rfind("<svg", 0), 0U);
            if (first.empty()) first = stillParts(svg);
            EXPECT_EQ(stillParts(svg), first) << "at pair " << k;
            if (k == whole.pairs.size()) break;
        }
        const picture::Figure figure = figureOf(svg, whole);
        EXPECT_EQ(picture::faultCount(figure, whole), 0);
        EXPECT_EQ(crowdedEnds(figure, whole), 0);
        for (std::size_t k = 0; k < whole.pairs.size(); ++k)
            if (whole.pairs[k].outcome == Pair::Outcome::added) {
                EXPECT_GE(figure.routes[k].size(), 4U) << "pair " << k;
            }
    }
}

// Most pairs of eight vertices typed both ways, side by side round one
// circle: each of an opposite pair stays to its own side of the other.
TEST(LiveDrawing, OppositePairsOfADenseGraphRunApart) {
    const Dialogue dense = dialogueOf(
        8, {{0, 1}, {6, 4}, {4, 5}, {5, 2}, {6, 7}, {5, 1}, {3, 5}, {4, 7}, {6, 2}, {3, 7},
            {5, 6}, {0, 2}, {0, 6}, {2, 4}, {4, 2}, {2, 7}, {2, 0}, {5, 3}, {7, 4}, {6, 3},
            {7, 1}, {4, 0}, {1, 3}, {1, 2}, {7, 6}, {2, 3}, {4, 6}, {3, 2}, {0, 4}, {7, 0},
            {1, 6}, {6, 1}, {4, 1}, {2, 5}, {0, 3}, {5, 0}, {6, 0}, {6, 5}, {1, 5}, {2, 1},
            {5, 7}, {1, 4}, {4, 3}, {3, 0}, {7, 3}, {0, 5}, {5, 4}});
    picture::LiveDrawing drawing(dense.vertexCount);
    std::string svg;
    ASSERT_EQ(drawing.draw(dense, svg), "");
    const picture::Figure figure = figureOf(svg, dense);
    std::vector<picture::Ends> ends(dense.pairs.size());
    std::transform(dense.pairs.begin(), dense.pairs.end(), ends.begin(), [](const Pair& pair) {
        return picture::Ends{pair.from, pair.to};
    });
    EXPECT_EQ(picture::drawnAsOne(figure, ends, picture::routingRules().oppositeGap,
                                  picture::arrowLength),
              0);
    EXPECT_EQ(picture::faultCount(figure, dense), 0);
}

TEST(LiveDrawing, ARoutingThatFailsOrAGraphTooLargeIsDrawnStraightWithANote) {
    struct Plainer {
        const char* name = "";
        Dialogue dialogue;
        picture::Budget routing{};
        const char* note = "";
    };
    const std::vector<Plainer> plainer{
        // No time at all: the routing child is killed before it starts.
        {"OutOfTime",
         dialogueOf(6, {{0, 3}, {1, 4}, {2, 5}, {3, 0}}),
         {std::chrono::seconds(1), std::chrono::seconds(0), 0},
         "Graphviz was still waiting at the wall-clock limit routing the edges around the "
         "vertices: they are drawn straight this time"},
        {"TooManyVertices",
         dialogueOf(picture::maxRoutedVertices + 1, {{0, 30}, {30, 60}}),
         {std::chrono::seconds(4), std::chrono::seconds(60), 0},
         "the live drawing routes the edges of up to 60 vertices and 150 edges: these are "
         "drawn straight"},
        {"TooManyEdges",
         dialogueOf(30, benchPairs(30, picture::maxRoutedEdges + 30)),
         {std::chrono::seconds(4), std::chrono::seconds(60), 0},
         "the live drawing routes the edges of up to 60 vertices and 150 edges: these are "
         "drawn straight"},
    };
    for (const auto& c : plainer) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(picture::addedCount(c.dialogue), 0);
        const picture::Figure places = picture::placesFor(c.dialogue.vertexCount);
        std::string svg;
        std::string note = "left over";
        ASSERT_EQ(picture::drawOnPlaces(places, c.dialogue, c.routing, svg, note), "");
        EXPECT_EQ(note, c.note);
        const picture::Figure figure = figureOf(svg, c.dialogue);
        for (std::size_t v = 0; v < places.at.size(); ++v) {
            EXPECT_NEAR(figure.at[v].x, places.at[v].x, 0.01);
            EXPECT_NEAR(figure.at[v].y, places.at[v].y, 0.01);
        }
        // Graphviz bows the two of an opposite pair apart, straight or not.
        std::set<std::pair<int, int>> added;
        for (const Pair& pair : c.dialogue.pairs)
            if (pair.outcome == Pair::Outcome::added) added.insert({pair.from, pair.to});
        for (std::size_t k = 0; k < c.dialogue.pairs.size(); ++k) {
            const Pair& pair = c.dialogue.pairs[k];
            if (pair.outcome == Pair::Outcome::added && added.count({pair.to, pair.from}) == 0) {
                EXPECT_TRUE(straight(figure.routes[k])) << "pair " << k;
            }
        }
    }
}

TEST(LiveDrawing, RefusesASessionOfAnotherCount) {
    picture::LiveDrawing drawing(5);
    std::string svg = "kept";
    EXPECT_EQ(drawing.draw(dialogueOf(6, {{0, 5}}), svg),
              "the session has 6 vertices, where its drawing placed 5");
    EXPECT_EQ(svg, "kept");
}

}  // namespace
