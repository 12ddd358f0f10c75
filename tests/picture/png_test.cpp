// A PNG made of a BMP's pixels: read back, it holds the same pixels, with
// the transparency of a margin that the background covers only in part.
#include "png.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "png_pixels.h"

namespace {

using Colour = std::array<unsigned char, 3>;  // red, green, blue
const Colour white{255, 255, 255};
const Colour red{200, 10, 20};

void appendLittleEndian(std::string& to, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) to.push_back(static_cast<char>(value >> (8 * i)));
}

// A BMP of `width` by `height` pixels, the colour of each given from the
// top; rows written from the bottom up, as BMP does by default, or from the
// top down, which it says by a negative height; `bits` a pixel, said in its
// header.
std::string bmp(int width, int height, const std::function<Colour(int, int)>& colour,
                bool bottomUp = true, int bits = 24) {
    const int stride = (3 * width + 3) / 4 * 4;
    std::string file = "BM";
    appendLittleEndian(file, static_cast<std::uint32_t>(54 + stride * height), 4);
    appendLittleEndian(file, 0, 4);
    appendLittleEndian(file, 54, 4);  // where the pixels start
    appendLittleEndian(file, 40, 4);
    appendLittleEndian(file, static_cast<std::uint32_t>(width), 4);
    appendLittleEndian(file, static_cast<std::uint32_t>(bottomUp ? height : -height), 4);
    appendLittleEndian(file, 1, 2);
    appendLittleEndian(file, static_cast<std::uint32_t>(bits), 2);
    file += std::string(24, '\0');  // no compression, and the rest unused
    for (int row = 0; row < height; ++row) {
        const int y = bottomUp ? height - 1 - row : row;
        for (int x = 0; x < width; ++x) {
            const Colour c = colour(x, y);
            file += {static_cast<char>(c[2]), static_cast<char>(c[1]), static_cast<char>(c[0])};
        }
        file += std::string(static_cast<std::size_t>(stride - 3 * width), '\0');
    }
    return file;
}

// A picture of 5 by 4 with a white margin of a pixel and a red pixel inside,
// in its upper half.
Colour framed(int x, int y) { return x == 2 && y == 1 ? red : white; }

std::vector<unsigned> samples(const Colour& c, int alpha = -1) {
    std::vector<unsigned> s(c.begin(), c.end());
    if (alpha >= 0) s.push_back(static_cast<unsigned>(alpha));
    return s;
}

TEST(Png, HoldsTheBmpsPixelsInTheirPlaces) {
    struct Case {
        const char* name;
        std::string bmp;
        unsigned width, height;
    };
    const std::vector<Case> cases = {
        {"bottomUp", bmp(5, 4, framed), 5, 4},
        {"topDown", bmp(5, 4, framed, false), 5, 4},
        // Rows of 3 bytes padded to 4, and of 21 padded to 24.
        {"oneWide", bmp(1, 3, [](int, int) { return white; }), 1, 3},
        {"padded", bmp(7, 4, framed), 7, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> png = picture::pngOfBmp(c.bmp);
        ASSERT_TRUE(png);
        const std::optional<Pixels> pixels = pixelsOf(*png);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(pixels->width, c.width);
        EXPECT_EQ(pixels->height, c.height);
        EXPECT_EQ(pixels->channels, 3U) << "opaque: no alpha";
        for (unsigned y = 0; y < c.height; ++y)
            for (unsigned x = 0; x < c.width; ++x)
                EXPECT_EQ(
                    pixels->at(x, y),
                    samples(c.width > 1 ? framed(static_cast<int>(x), static_cast<int>(y)) : white))
                    << x << "," << y;
    }
}

// Graphviz's background covers the last column or row of a picture in part
// where its size in pixels is rounded up: such a pixel is as transparent as
// cairo made it, white, or black where it is wholly transparent, as cairo's
// own PNG writes it.
TEST(Png, AMarginCoveredInPartIsAsTransparentAsItIsDark) {
    const auto partlyCovered = [](int x, int y) -> Colour {
        if (x == 4 && y == 3) return {0, 0, 0};
        if (x == 4) return {201, 201, 201};
        return framed(x, y);
    };
    const std::optional<std::string> png = picture::pngOfBmp(bmp(5, 4, partlyCovered));
    ASSERT_TRUE(png);
    const std::optional<Pixels> pixels = pixelsOf(*png);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->channels, 4U);
    EXPECT_EQ(pixels->at(0, 0), samples(white, 255));
    EXPECT_EQ(pixels->at(2, 1), samples(red, 255));
    EXPECT_EQ(pixels->at(4, 0), samples(white, 201));
    EXPECT_EQ(pixels->at(4, 3), samples({0, 0, 0}, 0));
}

// What cannot be read, and a margin that holds a colour, whose transparency
// cannot be told: nothing, so that Graphviz's own PNG is written instead.
TEST(Png, NothingOfWhatItCannotTellWhole) {
    const std::string good = bmp(5, 3, framed);
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"notABmp", "GIF89a" + good.substr(6)},
        {"headerOnly", good.substr(0, 54)},
        {"cutShort", good.substr(0, good.size() - 1)},
        {"32BitsAPixel", bmp(5, 3, framed, true, 32)},
        {"colouredMargin", bmp(5, 3, [](int x, int y) { return x == 0 ? red : framed(x, y); })},
        {"noPixels", bmp(0, 3, framed)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(picture::pngOfBmp(bytes));
    }
}

}  // namespace
