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

// A place or a size, in points.
struct Point {
    double x = 0;
    double y = 0;
};

// Where every vertex stands and how every edge runs, in points, with the
// origin at the lower left.
struct Layout {
    bool ok = false;              // false when Graphviz could not lay the graph out
    std::string engine;           // the Graphviz engine that placed the vertices
    std::vector<Point> at, size;  // each vertex's centre, and its width and height
    // By pair: the edge of an added pair as cubic Bezier points from the
    // rim of its first vertex to the rim of its second. Empty where the edge
    // is drawn straight between the two.
    std::vector<std::vector<Point>> routes;
    double width = 0, height = 0;
    std::string note;  // why the drawing is plainer than it should be; empty when it is not
};

// Places the vertices of the graph after the dialogue's last pair, and routes
// its edges around them where that can be done in time. Each engine that
// routes is tried in a child process of its own, so that a crash or a hang in
// Graphviz costs only that attempt. Of the routings, the one with the fewest
// faults (an edge over a vertex it does not join, vertices overlapping,
// opposite edges drawn as one) and then the one drawn largest in the page's
// pane is kept. Larger graphs, or a graph that no engine could route, get straight
// edges between places that a force-directed engine chose.
Layout layOut(const Graphviz& graphviz, const Dialogue& dialogue);

// The graph before the reversal as `digraph before` and, when the dialogue
// reaches the reversal, the reversed one as `digraph after`; every vertex is
// a node named by its id. Empty when it cannot be made.
std::string dotText(const Dialogue& dialogue);

// One picture in `format` (svg, png, pdf): the graph before and after its
// reversal, side by side, or one above the other when that comes nearer the
// 4:3 of a projector, each under its title. A PNG comes at `dpi` dots an
// inch (0: the default, fit for a projector), fewer if it would pass its
// pixel budget. Empty when Graphviz cannot render it.
std::string renderPicture(const Graphviz& graphviz, const std::string& format,
                          const Dialogue& dialogue, const Layout& layout, int dpi);

// The step-through page's drawing, as Graphviz's <svg> element alone: every
// vertex, and the route of every added pair k as the path "b-e<k>", with no
// colours and no arrowhead of its own: the page's style gives both, and puts
// the arrowhead at the route's end before the reversal and at its start after
// it, so that an edge and its reversal take the same route.
std::string pageDrawing(const Graphviz& graphviz, const Dialogue& dialogue, const Layout& layout);

// A drawing made whole in memory, and a note on it for the user, empty
// unless the drawing is plainer than it should be.
struct Drawing {
    std::string bytes;
    std::string note;
};

// The drawing of `dialogue` in `format` (dot, svg, png, pdf or html), made
// whole in `drawing`; `name` is the transcript's, which the page's title
// shows, and `dpi` the resolution of a png, 0 for the drawing's own. All of
// Graphviz's work is done in a child process, so that its crash, its hang or
// its running out of memory costs only that attempt. Returns why it failed,
// in one line, or "".
std::string draw(const std::string& format, const Dialogue& dialogue, const std::string& name,
                 int dpi, Drawing& drawing);

}  // namespace picture

#endif
