#include "raster.h"

#include <png.h>
#include <zlib.h>

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <new>
#include <vector>

#include "cairo_owned.h"

namespace picture {

namespace {

// zlib's fastest level, looking for runs of one byte alone, rows
// unfiltered: a drawing is mostly runs of white. A third of the time of
// zlib's default with every filter tried on each row, and smaller.
const int compressionLevel = 1;

// An ARGB32 image as cairo holds it: premultiplied, native-endian words,
// `stride` words a row.
struct Image {
    const std::uint32_t* data;
    int width;
    int height;
    int stride;

    const std::uint32_t* row(int y) const {
        return &data[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride)];
    }
};

// What a png of `image` needs to hold its pixels: an alpha channel unless
// every pixel is opaque, and colour unless every pixel is a grey, as a
// drawing in black on white is: a grey png holds the same pixels in a
// third of the bytes, which zlib then compresses in a third of the time.
struct Channels {
    bool alpha = false;
    bool colour = false;
};

Channels channelsOf(const Image& image) {
    // Without a branch a pixel, which the compiler can run several at once.
    std::uint32_t all = 0xffffffffU;
    std::uint32_t unlike = 0;  // where a pixel's red, green and blue differ
    for (int y = 0; y < image.height; ++y) {
        const std::uint32_t* const row = image.row(y);
        for (int x = 0; x < image.width; ++x) {
            all &= row[x];
            unlike |= (row[x] ^ row[x] >> 8U) & 0xffffU;
        }
    }
    return {all >> 24U != 0xffU, unlike != 0};
}

int colourType(Channels channels) {
    if (channels.colour) return channels.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    return channels.alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY;
}

// A colour premultiplied by `alpha`, without it, rounded as cairo's own
// writer rounds it.
unsigned char unpremultiplied(std::uint32_t value, std::uint32_t alpha) {
    if (alpha == 0xffU) return static_cast<unsigned char>(value);
    return static_cast<unsigned char>(alpha == 0 ? 0 : (value * 0xffU + alpha / 2) / alpha);
}

// One row of pixels as the png takes it: red, green and blue, or the grey
// that they all are, then the alpha where the png has one.
void convertRow(const std::uint32_t* pixels, int width, Channels channels, unsigned char* out) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t pixel = pixels[x];
        const std::uint32_t alpha = channels.alpha ? pixel >> 24U : 0xffU;
        if (channels.colour) {
            *out++ = unpremultiplied(pixel >> 16U & 0xffU, alpha);
            *out++ = unpremultiplied(pixel >> 8U & 0xffU, alpha);
        }
        *out++ = unpremultiplied(pixel & 0xffU, alpha);
        if (channels.alpha) *out++ = static_cast<unsigned char>(alpha);
    }
}

struct Sink {
    std::string bytes;
    bool full = false;  // memory ran out
};

void append(png_structp png, png_bytep data, png_size_t length) {
    auto* const sink = static_cast<Sink*>(png_get_io_ptr(png));
    try {
        sink->bytes.append(data, data + length);
    } catch (const std::bad_alloc&) {
        sink->full = true;
    }
    // libpng's errors leave by longjmp, which must not cross a catch block.
    if (sink->full) png_error(png, "out of memory");
}

void flush(png_structp /*png*/) {}

// Whether libpng wrote `image` whole into `sink`, the row buffer `row`
// large enough for one row. libpng leaves on an error by longjmp: nothing
// here has a destructor for it to skip.
bool writePng(png_structp png, png_infop info, const Image& image, unsigned char* row, Sink* sink) {
    if (setjmp(png_jmpbuf(png))) return false;  // NOLINT(cert-err52-cpp): libpng's own way
    png_set_write_fn(png, sink, append, flush);
    const Channels channels = channelsOf(image);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, colourType(channels),
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // White behind a transparent margin, as cairo's writer says.
    png_color_16 white{};
    white.red = white.green = white.blue = white.gray = 0xff;
    png_set_bKGD(png, info, &white);
    png_set_compression_level(png, compressionLevel);
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        convertRow(image.row(y), image.width, channels, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

std::optional<std::string> encoded(const Image& image) {
    // Had before libpng's structures, which nothing would free should it throw.
    std::vector<unsigned char> row(4 * static_cast<std::size_t>(image.width));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::optional<std::string> bytes;
    if (info != nullptr) {
        Sink sink;
        if (writePng(png, info, image, row.data(), &sink)) bytes = std::move(sink.bytes);
    }
    png_destroy_write_struct(&png, &info);
    return bytes;
}

}  // namespace

std::optional<std::string> renderedPng(const Graphviz& graphviz, const Cgraph& g) {
    // The page as Graphviz's device reckons it: the drawing's box and its
    // pad on every side, at the graph's dots an inch, rounded to pixels.
    const boxf box = GD_bb(g.get());
    const double pad = std::stod(Cgraph::valueOf(g.get(), "pad")) * pointsPerInch;
    const double dpi = GD_drawing(g.get())->dpi;
    const auto pixels = [pad, dpi](double points) {
        return static_cast<int>(std::lround((points + 2 * pad) * dpi / pointsPerInch));
    };
    const int width = pixels(box.UR.x - box.LL.x);
    const int height = pixels(box.UR.y - box.LL.y);
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    if (width <= 0 || height <= 0 || stride <= 0) return std::nullopt;
    // An ARGB32 row is whole words.
    const int words = stride / 4;
    std::vector<std::uint32_t> data(static_cast<std::size_t>(words) *
                                    static_cast<std::size_t>(height));
    {
        // The data is ours: the pdf renderer finishes the surface at the end
        // of its page, which would free data of cairo's own.
        const Surface surface(cairo_image_surface_create_for_data(
            static_cast<unsigned char*>(static_cast<void*>(data.data())), CAIRO_FORMAT_ARGB32,
            width, height, stride));
        const Context cr(cairo_create(surface.get()));
        if (gvRenderContext(graphviz.get(), g.get(), "pdf", cr.get()) != 0 ||
            cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
            return std::nullopt;
    }
    return encoded({data.data(), width, height, words});
}

}  // namespace picture
