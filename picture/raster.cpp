#include "raster.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "cairo_owned.h"

namespace picture {

namespace {

// zlib's fastest level, looking for runs of one byte alone, rows
// unfiltered: a drawing is mostly runs of white. A third of the time of
// zlib's default with every filter tried on each row, and smaller.
const int compressionLevel = 1;

// Bytes of pixels drawn at a time: a band of the page that stays in the
// processor's cache, reused for every band, whose pages are faulted in once
// where a whole page's fresh ones took longer than drawing it. Graphviz
// draws the whole graph onto each band, cut to it by cairo.
const std::size_t bandBytes = std::size_t{2} << 20U;
// Vertices and edges up to which a graph is drawn in bands: above, drawing
// it again costs more than its pages. Both sides of 60 vertices and 150
// edges, with their titles, are 422.
const int bandedObjects = 500;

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

// Bytes of zero, freed with this object: calloc takes memory of a picture's
// size from the kernel already zero, where a vector would write all of it
// again, which at 2048 x 1571 took as long as drawing. Out of memory as a
// vector is.
class Zeroed {
    unsigned char* bytes;

public:
    explicit Zeroed(std::size_t count) : bytes(static_cast<unsigned char*>(std::calloc(count, 1))) {
        if (bytes == nullptr) throw std::bad_alloc();
    }
    ~Zeroed() { std::free(bytes); }
    Zeroed(const Zeroed&) = delete;
    Zeroed& operator=(const Zeroed&) = delete;

    unsigned char* get() const { return bytes; }
};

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

// Whether libpng wrote a png of `width` by `height` pixels of colour type
// `type` whole into `sink`, each row as `rowAt` gives it, or null to give it
// up. libpng leaves on an error by longjmp: nothing here has a destructor
// for it to skip.
template <typename Rows>
bool writePng(png_structp png, png_infop info, int width, int height, int type, const Rows& rowAt,
              Sink* sink) {
    if (setjmp(png_jmpbuf(png))) return false;  // NOLINT(cert-err52-cpp): libpng's own way
    png_set_write_fn(png, sink, append, flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // White behind a transparent margin, as cairo's writer says.
    png_color_16 white{};
    white.red = white.green = white.blue = white.gray = 0xff;
    png_set_bKGD(png, info, &white);
    png_set_compression_level(png, compressionLevel);
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const unsigned char* const row = rowAt(y);
        if (row == nullptr) return false;
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

template <typename Rows>
std::optional<std::string> encoded(int width, int height, int type, const Rows& rowAt) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::optional<std::string> bytes;
    bool full = false;
    if (info != nullptr) {
        Sink sink;
        if (writePng(png, info, width, height, type, rowAt, &sink)) bytes = std::move(sink.bytes);
        full = sink.full;
    }
    png_destroy_write_struct(&png, &info);
    // Out of memory, said as it is everywhere else, not as a drawing that failed.
    if (full) throw std::bad_alloc();
    return bytes;
}

// The png of `image`, in colour where it has any.
std::optional<std::string> encoded(const Image& image) {
    const Channels channels = channelsOf(image);
    // Had before libpng's structures, which nothing would free should it throw.
    std::vector<unsigned char> row(4 * static_cast<std::size_t>(image.width));
    return encoded(image.width, image.height, colourType(channels), [&](int y) {
        convertRow(image.row(y), image.width, channels, row.data());
        return row.data();
    });
}

// A drawing without colour, as planes of a byte a pixel: its greys, and how
// far each pixel is from opaque, zero nearly everywhere, so that most of
// that plane's pages are never touched.
struct Greys {
    int width = 0;
    Zeroed grey;
    Zeroed clearness;
};

// Adds the rows of `band`, the page's from `top` on, to `greys`, unless the
// band has colour; its channels.
Channels addBand(const Image& band, int top, Greys* greys) {
    const Channels channels = channelsOf(band);
    if (channels.colour) return channels;
    for (int y = 0; y < band.height; ++y) {
        const std::uint32_t* const pixels = band.row(y);
        const std::size_t start =
            static_cast<std::size_t>(top + y) * static_cast<std::size_t>(band.width);
        unsigned char* const grey = greys->grey.get() + start;
        if (!channels.alpha) {
            // An opaque grey is its blue: a loop without a branch, which the
            // compiler runs several pixels at once.
            for (int x = 0; x < band.width; ++x) grey[x] = static_cast<unsigned char>(pixels[x]);
            continue;
        }
        unsigned char* const clearness = greys->clearness.get() + start;
        for (int x = 0; x < band.width; ++x) {
            const std::uint32_t alpha = pixels[x] >> 24U;
            grey[x] = unpremultiplied(pixels[x] & 0xffU, alpha);
            if (alpha != 0xffU) clearness[x] = static_cast<unsigned char>(0xffU - alpha);
        }
    }
    return channels;
}

// The png of `greys`, `height` rows of them, with an alpha channel or
// without; each row once `drawn` says it is there, or given up when it
// says it never will be.
template <typename Drawn>
std::optional<std::string> encoded(const Greys& greys, int height, bool alpha, const Drawn& drawn) {
    const auto at = [&greys](const Zeroed& plane, int y) {
        return plane.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(greys.width);
    };
    if (!alpha)
        return encoded(greys.width, height, PNG_COLOR_TYPE_GRAY,
                       [&](int y) { return drawn(y) ? at(greys.grey, y) : nullptr; });
    // Had before libpng's structures, as above.
    std::vector<unsigned char> row(2 * static_cast<std::size_t>(greys.width));
    return encoded(greys.width, height, PNG_COLOR_TYPE_GRAY_ALPHA,
                   [&](int y) -> const unsigned char* {
                       if (!drawn(y)) return nullptr;
                       const unsigned char* const grey = at(greys.grey, y);
                       const unsigned char* const clearness = at(greys.clearness, y);
                       for (int x = 0; x < greys.width; ++x) {
                           row[2 * static_cast<std::size_t>(x)] = grey[x];
                           row[2 * static_cast<std::size_t>(x) + 1] =
                               static_cast<unsigned char>(0xffU - clearness[x]);
                       }
                       return row.data();
                   });
}

// The png of `greys` written by libpng in a thread beside the drawing, each
// row as soon as its band is in, the colour type told at the start: at
// 2048 x 1571, compressing took as long as drawing. Given up where the
// drawing turns out to need another.
class Writer {
    std::mutex mutex;
    std::condition_variable told;
    int drawnRows = 0;
    bool givenUp = false;
    bool outOfMemory = false;
    std::optional<std::string> bytes;
    std::thread thread;  // last, started once all above are

    bool waitFor(int y) {
        std::unique_lock<std::mutex> lock(mutex);
        told.wait(lock, [this, y] { return givenUp || y < drawnRows; });
        return !givenUp;
    }

public:
    // Throws std::system_error where no thread can be started.
    Writer(const Greys& greys, int height, bool alpha, int rows)
        : drawnRows(rows), thread([this, &greys, height, alpha] {
              try {
                  bytes = encoded(greys, height, alpha, [this](int y) { return waitFor(y); });
              } catch (const std::bad_alloc&) {
                  outOfMemory = true;
              }
          }) {}
    ~Writer() { giveUp(); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // The rows before `rows` are drawn.
    void drawnTo(int rows) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            drawnRows = rows;
        }
        told.notify_one();
    }

    void giveUp() {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            givenUp = true;
        }
        told.notify_one();
        if (thread.joinable()) thread.join();
    }

    // The png, every row drawn; nothing where libpng could not write it.
    std::optional<std::string> png(int height) {
        drawnTo(height);
        thread.join();
        if (outOfMemory) throw std::bad_alloc();
        return std::move(bytes);
    }
};

// Whether Graphviz's renderer drew the `height` rows of g's page from `top`
// on onto `data`, zero before, `stride` bytes a row.
bool drawn(const Graphviz& graphviz, const Cgraph& g, unsigned char* data, int width, int height,
           int stride, int top) {
    // The data is ours: the pdf renderer finishes the surface at the end of
    // its page, which would free data of cairo's own.
    const Surface surface(
        cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, width, height, stride));
    const Context cr(cairo_create(surface.get()));
    cairo_translate(cr.get(), 0, -top);
    return gvRenderContext(graphviz.get(), g.get(), "pdf", cr.get()) == 0 &&
           cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS;
}

const std::uint32_t* wordsOf(const Zeroed& pixels) {
    return static_cast<const std::uint32_t*>(static_cast<void*>(pixels.get()));
}

// The png of g's page of `width` by `height` pixels drawn whole, in colour
// where it has any.
std::optional<std::string> wholePng(const Graphviz& graphviz, const Cgraph& g, int width,
                                    int height, int stride) {
    const Zeroed page(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
    if (!drawn(graphviz, g, page.get(), width, height, stride, 0)) return std::nullopt;
    // An ARGB32 row is whole words.
    return encoded({wordsOf(page), width, height, stride / 4});
}

// The png of g's page drawn in bands of `rows` rows; nothing where Graphviz
// or cairo could not draw it, or, with `colour` set, where the page has
// colour, to be drawn whole once the bands' memory is free: a band holds
// only its own rows.
std::optional<std::string> bandedPng(const Graphviz& graphviz, const Cgraph& g, int width,
                                     int height, int stride, int rows, bool& colour) {
    const std::size_t rowBytes = static_cast<std::size_t>(stride);
    const Zeroed band(rowBytes * static_cast<std::size_t>(rows));
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    Greys greys{width, Zeroed(count), Zeroed(count)};
    // Draws and adds the band from `top`; its channels, or nothing where
    // Graphviz or cairo could not draw it.
    const auto added = [&](int top) -> std::optional<Channels> {
        const int drawnRows = std::min(rows, height - top);
        std::memset(band.get(), 0, rowBytes * static_cast<std::size_t>(drawnRows));
        if (!drawn(graphviz, g, band.get(), width, drawnRows, stride, top)) return std::nullopt;
        return addBand({wordsOf(band), width, drawnRows, stride / 4}, top, &greys);
    };
    // The last band first: with the first, it holds the page's edges, which
    // alone are translucent where the page is cut part way, so that the
    // writer can start with the colour type known.
    const int last = (height - 1) / rows * rows;
    bool alpha = false;
    std::optional<Writer> writer;
    std::vector<int> tops{last};
    for (int top = 0; top < last; top += rows) tops.push_back(top);
    for (const int top : tops) {
        const std::optional<Channels> channels = added(top);
        if (!channels) return std::nullopt;
        if (channels->colour) {
            colour = true;
            return std::nullopt;
        }
        // Translucent inside the page: the rows written so far are of the
        // wrong colour type, and all are written again at the end.
        if (writer && channels->alpha && !alpha) writer.reset();
        alpha = alpha || channels->alpha;
        if (top == 0) {
            try {
                writer.emplace(greys, height, alpha, rows);
            } catch (const std::system_error&) {
                // Without a thread, written once all are drawn.
            }
        } else if (writer) {
            writer->drawnTo(top + rows);
        }
    }
    if (writer) return writer->png(height);
    return encoded(greys, height, alpha, [](int /*y*/) { return true; });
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
    // A graph drawn again for every band, cut to it, up to classroom sizes;
    // a larger one's drawing costs more than its pixels, and is drawn once.
    const bool banded = agnnodes(g.get()) + agnedges(g.get()) <= bandedObjects;
    const int rows =
        banded ? static_cast<int>(bandBytes / static_cast<std::size_t>(stride)) : height;
    if (rows >= height || rows < 1) return wholePng(graphviz, g, width, height, stride);
    bool colour = false;
    std::optional<std::string> png = bandedPng(graphviz, g, width, height, stride, rows, colour);
    if (colour) return wholePng(graphviz, g, width, height, stride);
    return png;
}

}  // namespace picture
