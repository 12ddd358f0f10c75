// Drawing a dialogue with Graphviz. The vertices are laid out once, from the
// graph as it stands before its reversal, and every drawing puts each vertex
// at that same place: the eye then sees only the arrows change.
#ifndef PICTURE_DRAWING_H
#define PICTURE_DRAWING_H

#include <graphviz/gvc.h>

#include <string>
#include <vector>

#include "transcript.h"

namespace picture {

// Graphviz's context, with its layout engines and renderers, loaded once.
class Graphviz {
    GVC_t* context;

public:
    Graphviz() : context(gvContext()) {}
    ~Graphviz() {
        if (context != nullptr) gvFreeContext(context);
    }
    Graphviz(const Graphviz&) = delete;
    Graphviz& operator=(const Graphviz&) = delete;

    bool ok() const { return context != nullptr; }
    GVC_t* get() const { return context; }

    // Whether an installed renderer writes `format` (png and pdf come from
    // optional plugins).
    bool renders(const std::string& format) const;
};

// Where every vertex stands, in points, with the origin at the lower left.
struct Layout {
    bool ok = false;     // false when Graphviz could not lay the graph out
    std::string engine;  // the Graphviz engine that placed the vertices
    std::vector<double> x, y;
    double width = 0, height = 0;
};

// Places the vertices of the graph after the dialogue's last pair. Small
// graphs get dot, whose drawings are the clearest; larger ones a force-directed
// engine, which stays fast where dot would take minutes, but for their small
// components, which dot packs in a grid below the rest.
Layout layOut(const Graphviz& graphviz, const Dialogue& dialogue);

// The graph before the reversal as `digraph before` and, when the dialogue
// reaches the reversal, the reversed one as `digraph after`; every vertex is
// a node named by its id. Empty when it cannot be made.
std::string dotText(const Dialogue& dialogue);

// One picture in `format` (svg, png, pdf): the graph before and after its
// reversal side by side, each under its title. Empty when Graphviz cannot
// render it.
std::string renderPicture(const Graphviz& graphviz, const std::string& format,
                          const Dialogue& dialogue, const Layout& layout);

// One side for the step-through page, as Graphviz's <svg> element alone: every
// vertex, and the edge of every added pair k as the group "b-e<k>" (before)
// or its reversal as "a-e<k>" (after).
enum class Side { before, after };
std::string svgElement(const Graphviz& graphviz, const Dialogue& dialogue, const Layout& layout,
                       Side side);

// The drawing of `dialogue` in `format` (dot, svg, png, pdf or html), made
// whole in `drawing`; `name` is the transcript's, which the page's title
// shows, and `dpi` the resolution of a png, 0 for the drawing's own. All of Graphviz's work is done
// in a child process, so that its crash, its hang or its running out of memory costs only that
// attempt. Returns why it failed, in one line, or "".
std::string draw(const std::string& format, const Dialogue& dialogue, const std::string& name,
                 int dpi, std::string& drawing);

}  // namespace picture

#endif
