#include "live_drawing.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "page.h"

namespace picture {

namespace {

constexpr double radius = 18.5;  // of a vertex
constexpr double pi = 3.14159265358979323846;

struct Place {
    double x;
    double y;
};

// Vertex v of `count` on a circle wide enough for all of them, the first at the top.
Place placeOf(int v, int count, double circle) {
    const double angle = 2 * pi * v / (count > 0 ? count : 1) - pi / 2;
    return {circle + radius + circle * std::cos(angle), circle + radius + circle * std::sin(angle)};
}

std::string number(double value) {
    std::array<char, 32> text{};
    const auto written =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 2);
    return {text.data(), written.ptr};
}

// The straight route from `from` to `to`, between the rims; a loop beside a vertex to itself.
std::string routeOf(Place from, Place to) {
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length < radius) {
        const Place start{from.x + radius, from.y};
        return "M" + number(start.x) + "," + number(start.y - 6) + "C" + number(start.x + 30) +
               "," + number(start.y - 30) + " " + number(start.x + 30) + "," +
               number(start.y + 30) + " " + number(start.x) + "," + number(start.y + 6);
    }
    const double ux = dx / length;
    const double uy = dy / length;
    return "M" + number(from.x + ux * radius) + "," + number(from.y + uy * radius) + "L" +
           number(to.x - ux * radius) + "," + number(to.y - uy * radius);
}

}  // namespace

// A stand-in for the routed drawing: the vertices on a circle, the edges
// straight, all drawn here, without Graphviz.
LiveDrawing::LiveDrawing(int vertexCount) : vertexCount_(vertexCount) {}

std::string LiveDrawing::draw(const Dialogue& dialogue, std::string& svg) {
    if (dialogue.vertexCount != vertexCount_) return "the live drawing has other vertices";
    const double circle = std::max(60.0, vertexCount_ * 2 * radius * 1.5 / (2 * pi));
    const std::string side = number(2 * (circle + radius));
    svg = "<svg width=\"" + side + "pt\" height=\"" + side + "pt\" viewBox=\"0 0 " + side + " " +
          side +
          "\" xmlns=\"http://www.w3.org/2000/svg\">\n<g id=\"b&#45;graph\" class=\"graph\">\n"
          "<g class=\"edges\">\n";
    for (std::size_t k = 0; k < dialogue.pairs.size(); ++k) {
        if (k % pairsPerBlock == 0)
            svg += k == 0 ? "<g class=\"block\">\n" : "</g>\n<g class=\"block\">\n";
        const Pair& pair = dialogue.pairs[k];
        if (pair.outcome != Pair::Outcome::added) continue;
        const std::string route = routeOf(placeOf(pair.from, vertexCount_, circle),
                                          placeOf(pair.to, vertexCount_, circle));
        svg += "<path id=\"b&#45;e";
        svg += std::to_string(k);
        svg += "\" class=\"edge\" d=\"";
        svg += route;
        svg += "\"/>\n";
    }
    if (!dialogue.pairs.empty()) svg += "</g>\n";
    svg += "</g>\n";
    for (int v = 0; v < vertexCount_; ++v) {
        const Place at = placeOf(v, vertexCount_, circle);
        const std::string id = std::to_string(v);
        const std::string x = number(at.x);
        const std::string y = number(at.y);
        const std::string r = number(radius);
        const std::string textY = number(at.y + 6);
        for (const std::string_view piece :
             {"<g id=\"b&#45;v", id.c_str(), "\" class=\"node\">\n<title>", id.c_str(),
              "</title>\n<ellipse fill=\"none\" stroke=\"black\" cx=\"", x.c_str(), "\" cy=\"",
              y.c_str(), "\" rx=\"", r.c_str(), "\" ry=\"", r.c_str(),
              "\"/>\n<text text-anchor=\"middle\" x=\"", x.c_str(), "\" y=\"", textY.c_str(),
              "\" font-family=\"Helvetica,sans-Serif\" font-size=\"16.00\">", id.c_str(),
              "</text>\n</g>\n"})
            svg += piece;
    }
    svg += "</g>\n</svg>";
    note_.clear();
    return "";
}

}  // namespace picture
