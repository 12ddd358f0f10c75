// The formats graph-picture writes: the name -f gives each, the extensions
// of -o that stand for it, what kind of drawing it is, and the largest graph
// it is made for.
#ifndef PICTURE_FORMATS_H
#define PICTURE_FORMATS_H

#include <array>
#include <optional>
#include <string>

namespace picture {

struct Format {
    enum class Kind {
        text,     // the graphs in Graphviz's DOT
        picture,  // one picture of the graph before and after its reversal
        raster,   // the same picture in pixels, at the dots an inch that -r gives
        page,     // the step-through page
        slides,   // a PDF of one page a step
    };
    const char* name;
    std::array<const char*, 2> extensions;  // without the dot; nullptr where unused
    Kind kind;
    int maxVertices;
    int maxEdges;
};

// The most pages a slide deck holds, one a step: a lesson of more steps is
// better walked through on the page, where one can jump.
inline constexpr int maxSlides = 1000;

// The paper a pdf is printed on: its own, the drawing's size, or one that
// --paper names, the drawing fitted within its margins. A slide deck's own
// is a screen's 16:9; it takes a projector's 4:3 as well.
enum class Paper { own, a4, letter, sixteenByNine, fourByThree };

// The paper that --paper names `name` for `format`, if one is; `names` is
// what the format takes, for a message.
std::optional<Paper> paperNamed(const std::string& name, const Format& format);
const char* paperNames(const Format& format);

// The format that -f names `name`, if one is.
std::optional<Format> formatNamed(const std::string& name);

// The format that the extension `extension` stands for, whatever the case of
// its letters, if one does.
std::optional<Format> formatOfExtension(const std::string& extension);

}  // namespace picture

#endif
