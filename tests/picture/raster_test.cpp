// The png that graph-picture compresses itself, against the one Graphviz's
// own png device makes of the same laid-out graph: the same size, the same
// pixels, the same transparency, whatever the dots an inch and the page.
#include <gtest/gtest.h>
#include <png.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "graphviz.h"
#include "raster.h"

namespace {

using picture::Cgraph;
using picture::Graphviz;

// A png's pixels, as RGBA without premultiplying, and whether it holds an
// alpha channel at all.
struct Pixels {
    unsigned width = 0;
    unsigned height = 0;
    bool alpha = false;
    std::vector<unsigned char> rgba;
};

std::optional<Pixels> decoded(const std::string& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) return std::nullopt;
    Pixels pixels;
    pixels.width = image.width;
    pixels.height = image.height;
    pixels.alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    pixels.rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.rgba.data(), 0, nullptr) == 0)
        return std::nullopt;
    return pixels;
}

// Our png of `g` against Graphviz's own device's: the same size, the same
// pixels, the same transparency.
void expectGraphvizsPixels(const Graphviz& graphviz, const Cgraph& g) {
    const picture::LaidOut laidOut(graphviz, g, "nop2");
    ASSERT_TRUE(laidOut.ok());
    const std::optional<std::string> ours = picture::renderedPng(graphviz, g);
    const std::optional<std::string> graphvizs = picture::rendered(graphviz, g, "png");
    ASSERT_TRUE(ours && graphvizs);
    const std::optional<Pixels> mine = decoded(*ours);
    const std::optional<Pixels> theirs = decoded(*graphvizs);
    ASSERT_TRUE(mine && theirs);
    EXPECT_EQ(mine->width, theirs->width);
    EXPECT_EQ(mine->height, theirs->height);
    EXPECT_EQ(mine->alpha, theirs->alpha);
    EXPECT_TRUE(mine->rgba == theirs->rgba);
}

struct Case {
    const char* name;
    int dpi;
    const char* background;
    const char* ink;  // the edge's and a label's colour
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Raster : public ::testing::TestWithParam<Case> {};

// Two labelled vertices and an edge between them, in the case's ink, laid
// out where they are, at the case's dots an inch and on its page.
TEST_P(Raster, DrawsWhatGraphvizsDeviceDraws) {
    const Case& c = GetParam();
    const Graphviz graphviz;
    ASSERT_TRUE(graphviz.ok());
    const Cgraph g("g");
    picture::declareLook(g);
    g.declare(AGRAPH, "pad", "0.25");
    g.declare(AGRAPH, "splines", "false");
    Cgraph::set(g.get(), "margin", "0");
    Cgraph::set(g.get(), "dpi", std::to_string(c.dpi));
    Cgraph::set(g.get(), "bgcolor", c.background);
    Agnode_t* const from = g.node("a");
    Agnode_t* const to = g.node("b");
    Cgraph::set(from, "pos", "10,10");
    Cgraph::set(to, "pos", "131.3,77");
    Cgraph::set(g.edge(from, to), "color", c.ink);
    Cgraph::set(to, "fontcolor", c.ink);
    expectGraphvizsPixels(graphviz, g);
}

// On white the page's last row is translucent where its height in pixels
// rounds up (at 96 and 216 dots an inch here), and the png opaque where both
// its sides round down (at 72 and 120). In colour, a translucent pixel's
// colour tells how its alpha was taken out; in black, the png is grey.
// From 1200 dots an inch the page is drawn in many bands: opaque at 1440,
// translucent at its edge at 1200, in colour from a band past the first.
INSTANTIATE_TEST_SUITE_P(
    Picture, Raster,
    ::testing::Values(
        Case{"White72", 72, "white", "#c0392b"}, Case{"White96", 96, "white", "#c0392b"},
        Case{"White120", 120, "white", "#1f4f99"}, Case{"White216", 216, "white", "#1f4f99"},
        Case{"Transparent216", 216, "transparent", "#c0392b"},
        Case{"GreyOnWhite72", 72, "white", "black"}, Case{"GreyOnWhite96", 96, "white", "black"},
        Case{"GreyOnTransparent216", 216, "transparent", "#808080"},
        Case{"GreyOnWhite1440", 1440, "white", "black"},
        Case{"GreyOnWhite1200", 1200, "white", "black"},
        Case{"White1200", 1200, "white", "#c0392b"},
        Case{"GreyOnTransparent1200", 1200, "transparent", "#808080"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A page opaque at its top and bottom, where two black bars cross it whole
// to the pixel, and transparent between: translucent all the same, though
// neither of the bands that hold its edges shows it.
TEST(Raster, IsTranslucentWhereOnlyItsMiddleIs) {
    const Graphviz graphviz;
    ASSERT_TRUE(graphviz.ok());
    const Cgraph g("g");
    picture::declareLook(g);
    g.declare(AGRAPH, "pad", "0");
    Cgraph::set(g.get(), "margin", "0");
    Cgraph::set(g.get(), "dpi", "144");
    Cgraph::set(g.get(), "bgcolor", "transparent");
    for (const char* const at : {"250,650", "250,150"}) {
        Agnode_t* const bar = g.node(at);
        Cgraph::set(bar, "pos", at);
        Cgraph::set(bar, "shape", "box");
        Cgraph::set(bar, "style", "filled");
        Cgraph::set(bar, "fillcolor", "black");
        Cgraph::set(bar, "width", picture::inches(500));
        Cgraph::set(bar, "height", picture::inches(300));
        Cgraph::set(bar, "label", "");
    }
    expectGraphvizsPixels(graphviz, g);
}

}  // namespace
