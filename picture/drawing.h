// A dialogue drawn in the format asked for, made whole in memory. All of
// Graphviz's work is done in child processes, so that its crash, its hang or
// its running out of memory costs only that attempt, never graph-picture.
// The vertices are laid out once, from the graph as it stands before its
// reversal, and every drawing puts each vertex at that same place: the eye
// then sees only the arrows change.
#ifndef PICTURE_DRAWING_H
#define PICTURE_DRAWING_H

#include <memory>
#include <string>

#include "formats.h"
#include "isolated.h"
#include "transcript.h"

namespace picture {

// A drawing made whole in memory, and a note on it for the user, empty
// unless the drawing is plainer than it should be.
struct Drawing {
    std::string bytes;
    std::string note;
    // The child process that drew it, waited for when the drawing goes: it
    // hands the drawing over before it exits, and its exit, which takes a
    // millisecond or two, goes on while the drawing is written.
    std::unique_ptr<Isolated> drawer;
};

// How a picture is printed: `dpi`, the resolution of a picture in pixels, 0
// for the default; `paper`, the page of a pdf.
struct Print {
    int dpi = 0;
    Paper paper = Paper::own;
};

// The drawing of `dialogue` in `format`, made whole in `drawing`; `name` is
// the transcript's, which the page's title shows. Returns why it failed, in
// one line, or "".
std::string draw(const Format& format, const Dialogue& dialogue, const std::string& name,
                 Print print, Drawing& drawing);

}  // namespace picture

#endif
