// A PNG made of the pixels of an uncompressed BMP. Graphviz's own PNG
// spends two thirds of its time choosing a filter for every row and
// compressing hard; the pictures are mostly runs of one colour, which the
// fastest deflate of unfiltered rows packs as small in a fraction of the
// time.
#ifndef PICTURE_PNG_H
#define PICTURE_PNG_H

#include <optional>
#include <string>

namespace picture {

// The PNG, true colour, of the pixels of `bmp`: a BMP of 24 bits a pixel,
// uncompressed, rows from the bottom up or from the top down, of a picture
// with a white margin. Nothing when `bmp` is not one, or memory runs out, or
// a pixel of its outermost rows and columns is not white: that is one which
// the background covers only in part, and whose transparency the BMP lost.
std::optional<std::string> pngOfBmp(const std::string& bmp);

}  // namespace picture

#endif
