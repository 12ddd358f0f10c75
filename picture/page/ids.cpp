/*
 * Builds the ids that tie drawn elements to vertex and pair numbers, and reads the pair back from
 * an edge's.
 */
#include "ids.h"

#include <algorithm>
#include <cctype>

namespace picture {

namespace {

// Which side, what kind of object, and which.
std::string idOf(Side side, char kind, std::size_t index) {
    std::string id = side == Side::before ? "b-" : "a-";
    id += kind;
    id += std::to_string(index);
    return id;
}

}  // namespace

std::string vertexId(Side side, std::size_t vertex) { return idOf(side, 'v', vertex); }

std::string edgeId(Side side, std::size_t pair) { return idOf(side, 'e', pair); }

std::optional<std::size_t> pairOfEdgeId(const std::string& id) {
    // Whatever precedes the last 'e' is ignored, so "b-e12" and "b&#45;e12" both give 12.
    const std::size_t kind = id.rfind('e');
    const std::string digits = kind == std::string::npos ? "" : id.substr(kind + 1);
    // Nine digits at most, 999999999, fit even a 32-bit unsigned long, so stoul cannot throw.
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; }))
        return std::nullopt;
    return std::stoul(digits);
}

}  // namespace picture
