#include "png.h"

// zlib's input as const, which it only reads.
#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

namespace picture {

namespace {

using Bytes = std::vector<unsigned char>;

// A BMP's pixels, where they stand in its bytes.
class Bitmap {
    const std::string& bytes;
    std::size_t offset;
    std::size_t stride;  // bytes a row, padded to 4
    bool bottomUp;
    std::size_t columns;
    std::size_t rows;

public:
    Bitmap(const std::string& b, std::size_t o, std::size_t w, std::size_t h, bool up)
        : bytes(b), offset(o), stride((3 * w + 3) / 4 * 4), bottomUp(up), columns(w), rows(h) {}

    std::size_t width() const { return columns; }
    std::size_t height() const { return rows; }

    // Whether the bytes hold every row.
    bool whole() const {
        return offset <= bytes.size() && (bytes.size() - offset) / stride >= rows;
    }
    // The red, green or blue (0, 1, 2) of the pixel at column `x` of row
    // `y`, counted from the top.
    unsigned char sample(std::size_t x, std::size_t y, std::size_t channel) const {
        const std::size_t row = bottomUp ? rows - 1 - y : y;
        return static_cast<unsigned char>(bytes[offset + stride * row + 3 * x + 2 - channel]);
    }
    bool onBorder(std::size_t x, std::size_t y) const {
        return x == 0 || y == 0 || x + 1 == columns || y + 1 == rows;
    }
};

// Little-endian, as BMP writes its numbers.
std::uint32_t littleEndian(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8U | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// The pixels of a BMP of 24 bits a pixel, uncompressed.
std::optional<Bitmap> bitmapOf(const std::string& bmp) {
    // The file's header, 14 bytes, then the bitmap's, at least 40.
    if (bmp.size() < 54 || bmp.compare(0, 2, "BM") != 0) return std::nullopt;
    const auto width = static_cast<std::int32_t>(littleEndian(bmp, 18, 4));
    const auto height = static_cast<std::int32_t>(littleEndian(bmp, 22, 4));
    const bool known = littleEndian(bmp, 14, 4) >= 40 && littleEndian(bmp, 28, 2) == 24 &&
                       littleEndian(bmp, 30, 4) == 0;
    if (!known || width <= 0 || height == 0 || height == std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    const Bitmap bitmap(bmp, littleEndian(bmp, 10, 4), static_cast<std::size_t>(width),
                        static_cast<std::size_t>(height > 0 ? height : -height), height > 0);
    return bitmap.whole() ? std::optional<Bitmap>(bitmap) : std::nullopt;
}

// What the outermost rows and columns of a picture hold.
enum class Margin {
    white,
    partlyCovered,  // white, and grey where the background covers it only in part
    coloured,
};

// A BMP has no transparency, but a picture's outermost rows and columns are
// its margin, white: a grey pixel there is white that the background covers
// only in part, as opaque as it is light.
Margin marginOf(const Bitmap& bitmap) {
    Margin margin = Margin::white;
    for (std::size_t y = 0; y < bitmap.height(); ++y) {
        const bool edge = y == 0 || y + 1 == bitmap.height();
        for (std::size_t x = 0; x < bitmap.width();
             x = edge || x + 1 == bitmap.width() ? x + 1 : bitmap.width() - 1) {
            const unsigned char grey = bitmap.sample(x, y, 0);
            if (bitmap.sample(x, y, 1) != grey || bitmap.sample(x, y, 2) != grey)
                return Margin::coloured;
            if (grey != 255) margin = Margin::partlyCovered;
        }
    }
    return margin;
}

// A deflate stream, ended with this object.
class Deflater {
    z_stream stream{};
    bool ok;
    Bytes out = Bytes(65536);

public:
    // The fastest level: a picture's long runs of one colour pack well at
    // any level, and the rows of a large graph's fine lines better than
    // with runs alone.
    Deflater() : ok(deflateInit(&stream, Z_BEST_SPEED) == Z_OK) {}
    ~Deflater() {
        if (ok) deflateEnd(&stream);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Compresses `bytes` onto `into`, and ends the stream when `last`.
    bool add(const Bytes& bytes, bool last, Bytes& into) {
        if (!ok) return false;
        stream.next_in = bytes.data();
        stream.avail_in = static_cast<uInt>(bytes.size());
        int status = Z_OK;
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            status = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            if (status == Z_STREAM_ERROR) return false;
            into.insert(into.end(), out.begin(),
                        out.end() - static_cast<std::ptrdiff_t>(stream.avail_out));
        } while (stream.avail_out == 0);
        return !last || status == Z_STREAM_END;
    }
};

// The picture's rows, each unfiltered, deflated; with alpha unless `opaque`.
bool compressed(const Bitmap& bitmap, bool opaque, Bytes& data) {
    const std::size_t channels = opaque ? 3 : 4;
    Deflater deflater;
    Bytes row(1 + channels * bitmap.width(), 0);  // filter 0: the row as it is
    for (std::size_t y = 0; y < bitmap.height(); ++y) {
        for (std::size_t x = 0; x < bitmap.width(); ++x) {
            unsigned char* const to = &row[1 + channels * x];
            for (std::size_t c = 0; c < 3; ++c) to[c] = bitmap.sample(x, y, c);
            if (opaque) continue;
            to[3] = 255;
            if (!bitmap.onBorder(x, y)) continue;
            // White, as opaque as it is light; black where wholly transparent,
            // as cairo's own PNG writes it.
            to[3] = to[0];
            if (to[3] > 0) to[0] = to[1] = to[2] = 255;
        }
        if (!deflater.add(row, y + 1 == bitmap.height(), data)) return false;
    }
    return true;
}

void appendBigEndian(Bytes& to, std::uint32_t value) {
    to.insert(to.end(),
              {static_cast<unsigned char>(value >> 24U), static_cast<unsigned char>(value >> 16U),
               static_cast<unsigned char>(value >> 8U), static_cast<unsigned char>(value)});
}

// A chunk of the PNG: its length, its type, its data and their checksum.
void appendChunk(Bytes& png, const std::string& type, const Bytes& data) {
    appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type.begin(), type.end());
    png.insert(png.end(), data.begin(), data.end());
    const uLong crc = crc32_z(crc32(0, nullptr, 0), &png[start], png.size() - start);
    appendBigEndian(png, static_cast<std::uint32_t>(crc));
}

}  // namespace

std::optional<std::string> pngOfBmp(const std::string& bmp) {
    const std::optional<Bitmap> bitmap = bitmapOf(bmp);
    if (!bitmap) return std::nullopt;
    const Margin margin = marginOf(*bitmap);
    if (margin == Margin::coloured) return std::nullopt;
    const bool opaque = margin == Margin::white;
    try {
        Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        Bytes header;
        appendBigEndian(header, static_cast<std::uint32_t>(bitmap->width()));
        appendBigEndian(header, static_cast<std::uint32_t>(bitmap->height()));
        // 8 bits a sample, true colour, with alpha where a pixel is not
        // opaque; deflate, filters of one kind, not interlaced.
        header.insert(header.end(), {8, static_cast<unsigned char>(opaque ? 2 : 6), 0, 0, 0});
        appendChunk(png, "IHDR", header);
        Bytes data;
        if (!compressed(*bitmap, opaque, data)) return std::nullopt;
        // In chunks that a reader's 31 bits of length hold.
        const std::size_t most = std::size_t{1} << 30;
        for (std::size_t at = 0; at < data.size(); at += most)
            appendChunk(png, "IDAT",
                        Bytes(data.begin() + static_cast<std::ptrdiff_t>(at),
                              data.begin() +
                                  static_cast<std::ptrdiff_t>(std::min(at + most, data.size()))));
        appendChunk(png, "IEND", {});
        return std::string(png.begin(), png.end());
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace picture
