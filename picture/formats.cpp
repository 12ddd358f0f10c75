#include "formats.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace picture {

namespace {

// Pictures and pages are for reading: above these, only DOT is written.
const int maxPictureVertices = 2000;
const int maxPictureEdges = 20000;
// cgraph takes some 280 bytes a vertex: a million of them is a DOT file of
// 9 MB, written in seconds. A transcript cut short can claim a hundred times
// more in a few hundred bytes.
const int maxDotVertices = 1000000;
// DOT holds any number of edges: each stands for a pair the transcript shows.
const int anyNumber = std::numeric_limits<int>::max();
// A deck shows the whole graph on every page, and holds at most maxSlides
// pages, one a step: each edge takes two, its pair and its turn.
const int maxSlideVertices = 200;
const int maxSlideEdges = (maxSlides - 2) / 2;

using Kind = Format::Kind;

const std::array<Format, 6> formats{{
    {"dot", {"dot", "gv"}, Kind::text, maxDotVertices, anyNumber},
    {"svg", {"svg", nullptr}, Kind::picture, maxPictureVertices, maxPictureEdges},
    {"html", {"html", "htm"}, Kind::page, maxPictureVertices, maxPictureEdges},
    {"png", {"png", nullptr}, Kind::raster, maxPictureVertices, maxPictureEdges},
    {"pdf", {"pdf", nullptr}, Kind::picture, maxPictureVertices, maxPictureEdges},
    {"slides", {"slides.pdf", nullptr}, Kind::slides, maxSlideVertices, maxSlideEdges},
}};

bool isSlides(const Format& format) { return format.kind == Kind::slides; }

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::optional<Format> formatNamed(const std::string& name) {
    const auto* const found =
        std::find_if(formats.begin(), formats.end(),
                     [&name](const Format& format) { return name == format.name; });
    return found == formats.end() ? std::nullopt : std::optional<Format>(*found);
}

std::optional<Format> formatOfExtension(const std::string& extension) {
    const std::string lower = lowerCase(extension);
    const auto* const found =
        std::find_if(formats.begin(), formats.end(), [&lower](const Format& format) {
            return std::any_of(format.extensions.begin(), format.extensions.end(),
                               [&lower](const char* e) { return e != nullptr && lower == e; });
        });
    return found == formats.end() ? std::nullopt : std::optional<Format>(*found);
}

std::optional<Paper> paperNamed(const std::string& name, const Format& format) {
    if (name == "a4") return Paper::a4;
    if (name == "letter") return Paper::letter;
    if (isSlides(format) && name == "16:9") return Paper::sixteenByNine;
    if (isSlides(format) && name == "4:3") return Paper::fourByThree;
    return std::nullopt;
}

const char* paperNames(const Format& format) {
    return isSlides(format) ? "16:9, 4:3, a4 or letter" : "a4 or letter";
}

}  // namespace picture
