#include "png.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

namespace picture {

namespace {

// Little-endian, as BMP writes its numbers.
std::uint32_t littleEndian(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8U | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

void appendBigEndian(std::string& to, std::uint32_t value) {
    for (const unsigned shift : {24U, 16U, 8U, 0U}) to.push_back(static_cast<char>(value >> shift));
}

// A chunk of the PNG: its length, its type, its data and their checksum.
void appendChunk(std::string& png, const char* type, const std::string& data) {
    appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = png.size();
    png.append(type, 4);
    png += data;
    uLong crc = crc32(0, nullptr, 0);
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(png.data() + start), png.size() - start);
    appendBigEndian(png, static_cast<std::uint32_t>(crc));
}

// A deflate stream, ended with this object.
class Deflater {
    z_stream stream{};
    bool ok;
    std::vector<unsigned char> out = std::vector<unsigned char>(65536);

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
    bool add(const std::vector<unsigned char>& bytes, bool last, std::string& into) {
        if (!ok) return false;
        stream.next_in = const_cast<Bytef*>(bytes.data());  // zlib only reads it
        stream.avail_in = static_cast<uInt>(bytes.size());
        int status = Z_OK;
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            status = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            if (status == Z_STREAM_ERROR) return false;
            into.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
        return !last || status == Z_STREAM_END;
    }
};

}  // namespace

std::optional<std::string> pngOfBmp(const std::string& bmp) {
    // The file's header, 14 bytes, then the bitmap's, at least 40.
    if (bmp.size() < 54 || bmp.compare(0, 2, "BM") != 0) return std::nullopt;
    const std::uint32_t offset = littleEndian(bmp, 10, 4);
    const auto width = static_cast<std::int32_t>(littleEndian(bmp, 18, 4));
    const auto signedHeight = static_cast<std::int32_t>(littleEndian(bmp, 22, 4));
    const bool bottomUp = signedHeight > 0;
    if (littleEndian(bmp, 14, 4) < 40 || littleEndian(bmp, 28, 2) != 24 ||
        littleEndian(bmp, 30, 4) != 0 || width <= 0 || signedHeight == 0 ||
        signedHeight == std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    const auto height = static_cast<std::size_t>(bottomUp ? signedHeight : -signedHeight);
    const auto pixels = static_cast<std::size_t>(width);
    const std::size_t stride = (3 * pixels + 3) / 4 * 4;  // each row padded to 4 bytes
    if (offset > bmp.size() || (bmp.size() - offset) / stride < height) return std::nullopt;

    // A BMP has no transparency, but the picture's outermost rows and columns
    // are its margin, white: a grey pixel there is white that the background
    // covers only in part, as opaque as it is light. Anything else there, and
    // the transparency cannot be had.
    const auto at = [&](std::size_t x, std::size_t y) {
        return reinterpret_cast<const unsigned char*>(bmp.data() + offset + stride * y + 3 * x);
    };
    const auto onBorder = [&](std::size_t x, std::size_t y) {
        return x == 0 || y == 0 || x + 1 == pixels || y + 1 == height;
    };
    bool opaque = true;
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < pixels; x += (y == 0 || y + 1 == height) ? 1 : pixels - 1) {
            const unsigned char* p = at(x, y);
            if (p[0] != p[1] || p[1] != p[2]) return std::nullopt;
            opaque = opaque && p[0] == 255;
            if (pixels == 1) break;
        }
    const std::size_t channels = opaque ? 3 : 4;

    try {
        std::string png("\x89PNG\r\n\x1a\n", 8);
        std::string header;
        appendBigEndian(header, static_cast<std::uint32_t>(width));
        appendBigEndian(header, static_cast<std::uint32_t>(height));
        // 8 bits a sample, true colour, with alpha where a pixel is not
        // opaque; deflate, filters of one kind, not interlaced.
        header += static_cast<char>(8);
        header += static_cast<char>(opaque ? 2 : 6);
        header += std::string(3, '\0');
        appendChunk(png, "IHDR", header);

        Deflater deflater;
        std::string data;
        std::vector<unsigned char> row(1 + channels * pixels, 0);  // filter 0: the row as it is
        for (std::size_t y = 0; y < height; ++y) {
            const std::size_t from = bottomUp ? height - 1 - y : y;
            for (std::size_t x = 0; x < pixels; ++x) {
                const unsigned char* p = at(x, from);  // blue, green, red
                unsigned char* const to = &row[1 + channels * x];
                to[0] = p[2];
                to[1] = p[1];
                to[2] = p[0];
                if (opaque) continue;
                to[3] = 255;
                // Cairo's own PNG writes a pixel that is wholly transparent as black.
                if (onBorder(x, from)) to[3] = p[0];
                if (onBorder(x, from) && p[0] > 0) to[0] = to[1] = to[2] = 255;
            }
            if (!deflater.add(row, y + 1 == height, data)) return std::nullopt;
        }
        // In chunks that a reader's 31 bits of length hold.
        const std::size_t most = std::size_t{1} << 30;
        for (std::size_t at = 0; at < data.size(); at += most)
            appendChunk(png, "IDAT", data.substr(at, most));
        appendChunk(png, "IEND", "");
        return png;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace picture
