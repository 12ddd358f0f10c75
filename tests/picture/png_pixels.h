// A PNG read back into its pixels, whatever filters and chunks its writer
// chose, so that two PNGs can be compared pixel by pixel.
#ifndef TESTS_PICTURE_PNG_PIXELS_H
#define TESTS_PICTURE_PNG_PIXELS_H

#include <zlib.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// The pixels of a PNG of 8 bits a sample, true colour with alpha or without,
// not interlaced: `channels` bytes each, rows from the top.
struct Pixels {
    unsigned width = 0;
    unsigned height = 0;
    unsigned channels = 0;
    std::vector<unsigned char> bytes;

    // The sizes count as well as the bytes: a picture of 2 by 3 and one of 3 by 2, both of one
    // colour, hold equal bytes.
    bool operator==(const Pixels& other) const {
        return width == other.width && height == other.height && channels == other.channels &&
               bytes == other.bytes;
    }
    // The samples of the pixel at column `x` of row `y`.
    std::vector<unsigned> at(unsigned x, unsigned y) const {
        // Nothing is checked here: `x` must be below `width` and `y` below `height`.
        const std::size_t start = (std::size_t{y} * width + x) * channels;
        return {bytes.begin() + static_cast<std::ptrdiff_t>(start),
                bytes.begin() + static_cast<std::ptrdiff_t>(start + channels)};
    }
};

// Reads four bytes, the highest first, so 0, 0, 1, 2 gives 258; the caller makes sure that they
// lie within `bytes`.
inline unsigned bigEndian(const std::string& bytes, std::size_t at) {
    unsigned value = 0;
    for (std::size_t k = at; k < at + 4; ++k)
        value = value << 8U | static_cast<unsigned char>(bytes[k]);
    return value;
}

// Nothing when `text` is not such a PNG, or its checksums are wrong.
inline std::optional<Pixels> pixelsOf(const std::string& text) {
    const std::vector<unsigned char> png(text.begin(), text.end());
    if (text.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0) return std::nullopt;
    Pixels pixels;
    std::vector<unsigned char> data;
    // Twelve bytes frame each chunk's data: length and type before it, checksum after.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const unsigned length = bigEndian(text, at);
        if (at + 12 + length > png.size()) return std::nullopt;
        const std::string type = text.substr(at + 4, 4);
        // The checksum covers the type and the data but not the length, hence 4 + `length` bytes
        // from the type on.
        if (crc32(0, &png[at + 4], 4 + length) != bigEndian(text, at + 8 + length))
            return std::nullopt;
        if (type == "IHDR") {
            pixels.width = bigEndian(text, at + 8);
            pixels.height = bigEndian(text, at + 12);
            const unsigned colour = png[at + 17];
            if (png[at + 16] != 8 || (colour != 2 && colour != 6) || png[at + 20] != 0)
                return std::nullopt;
            pixels.channels = colour == 2 ? 3 : 4;
        }
        // The chunks hold one zlib stream, cut anywhere, so they are joined before any of it is
        // inflated.
        if (type == "IDAT")
            data.insert(data.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                        png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        at += 12 + length;
    }
    const std::size_t stride = std::size_t{pixels.width} * pixels.channels;
    // Each row carries a filter byte before its samples: 5 by 4 pixels of 3 channels take (15 + 1)
    // * 4 = 64 bytes.
    std::vector<unsigned char> raw((stride + 1) * pixels.height);
    uLongf size = raw.size();
    // No channels means that no IHDR was read. `uncompress` sets `size` to what it wrote, which
    // shows a stream too short for the rows.
    if (pixels.channels == 0 || uncompress(raw.data(), &size, data.data(), data.size()) != Z_OK ||
        size != raw.size())
        return std::nullopt;
    pixels.bytes.assign(stride * pixels.height, 0);
    const std::size_t step = pixels.channels;
    for (std::size_t y = 0; y < pixels.height; ++y) {
        const unsigned char filter = raw[y * (stride + 1)];
        const unsigned char* in = &raw[y * (stride + 1) + 1];
        unsigned char* const row = &pixels.bytes[y * stride];
        // The row above is already unfiltered, as the predictions need.
        const unsigned char* const above = y > 0 ? row - stride : nullptr;
        for (std::size_t i = 0; i < stride; ++i) {
            const int a = i >= step ? row[i - step] : 0;
            const int b = above != nullptr ? above[i] : 0;
            const int c = above != nullptr && i >= step ? above[i - step] : 0;
            const int p = a + b - c;
            const int pa = std::abs(p - a);
            const int pb = std::abs(p - b);
            const int pc = std::abs(p - c);
            // Ties go to a, then b: a = 6, b = 12, c = 10 give p = 8 and distances 2, 4, 2, so a
            // is taken.
            const int paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            const std::array<int, 5> predicted{0, a, b, (a + b) / 2, paeth};
            if (filter >= predicted.size()) return std::nullopt;
            // The sum wraps at 256, as the filters require: 250 + 10 gives 4.
            row[i] = static_cast<unsigned char>(in[i] + predicted.at(filter));
        }
    }
    return pixels;
}

#endif
