// Graphviz, owned: its context, a cgraph graph and a layout, each an object
// that frees what it holds, with copy deleted; the look that the layout and
// every drawing share; and Graphviz's "pos" text, read and written.
#ifndef PICTURE_GRAPHVIZ_H
#define PICTURE_GRAPHVIZ_H

#include <graphviz/gvc.h>

#include <optional>
#include <string>
#include <vector>

#include "geometry.h"

namespace picture {

const double pointsPerInch = 72;
const double arrowSize = 0.8;
const double arrowLength = 10 * arrowSize;  // points: Graphviz's arrowhead is 10 at size 1
const double padInches = 0.25;              // around a drawing
// An arrowhead's length in the widths of the line it ends: at the least
// width that an edge is drawn on the screen, 1.6 pixels, it is 9.6 pixels
// long, and the line never hides it.
const double arrowheadWidths = 6;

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

    // Does Graphviz's start-up now, once, rather than in each child forked
    // after: fontconfig's first start, which was 44 % of a routing child's
    // time when each made its own, and the plugins and fonts that laying out
    // and writing a label load. Says whether a child can be forked now:
    // the start-up went through and no thread of pango's is left running,
    // since a child forked beside one could wait for ever on a lock it held.
    bool readyToFork() const;
};

// A cgraph graph, closed with this object.
class Cgraph {
    Agraph_t* graph;

public:
    explicit Cgraph(const std::string& name);
    ~Cgraph() { agclose(graph); }
    Cgraph(const Cgraph&) = delete;
    Cgraph& operator=(const Cgraph&) = delete;

    Agraph_t* get() const { return graph; }

    Agnode_t* node(const std::string& name) const;
    Agedge_t* edge(Agnode_t* tail, Agnode_t* head) const;
    // One more edge from `tail` to `head`, told apart from the others by
    // the name `index`.
    Agedge_t* twin(Agnode_t* tail, Agnode_t* head, std::size_t index) const;
    Agedge_t* find(Agnode_t* tail, Agnode_t* head) const;

    // The default of an attribute for every object of a kind (AGRAPH, AGNODE, AGEDGE).
    void declare(int kind, const std::string& name, const std::string& value) const;

    static void set(void* object, const std::string& name, const std::string& value);
    static std::string valueOf(void* object, const std::string& name);
};

// Laid out, and free of its layout with this object.
class LaidOut {
    const Graphviz& graphviz;
    Agraph_t* graph;

public:
    LaidOut(const Graphviz& gv, const Cgraph& g, const char* engine)
        : graphviz(gv), graph(gvLayout(gv.get(), g.get(), engine) == 0 ? g.get() : nullptr) {}
    ~LaidOut() {
        if (graph != nullptr) gvFreeLayout(graphviz.get(), graph);
    }
    LaidOut(const LaidOut&) = delete;
    LaidOut& operator=(const LaidOut&) = delete;

    bool ok() const { return graph != nullptr; }
};

// The look shared by the layout and every drawing: labels large enough to be
// read on a projector, in Graphviz's default ellipses, which its routers
// handle where circles crash them.
void declareLook(const Cgraph& g);

// The width of the edges, in points, of a drawing shown at `scale` pixels a
// point: at least a point, and wide enough to be seen where it is shown
// small.
double edgeWidthAt(double scale);

// The length of the arrowheads, in points, of a drawing shown at `scale`
// pixels a point: Graphviz's at our size, or longer where the edges are wide.
double arrowheadAt(double scale);

// What Graphviz renders of a laid-out graph in `format`, made in memory so
// that writing it, and any failure to, stays with the caller; nothing when
// Graphviz cannot render it, or renders nothing.
std::optional<std::string> rendered(const Graphviz& graphviz, const Cgraph& g, const char* format);

// Graphviz's text of a length, a place and a route: "0.5", "x,y", "x,y x,y ...".
std::string inches(double points);
std::string posOf(Point p);
std::string posOf(const Route& route);
// A route whose arrowhead, `length` points long, Graphviz draws at its end
// ("e,x,y x,y ..."), its last piece cut short where the arrowhead begins;
// empty for a route of no piece.
std::string posWithArrowhead(const Route& route, double length);

// The numbers of "x,y" or "llx,lly,urx,ury" as Graphviz writes them.
std::vector<double> numbersOf(const std::string& text);
// The points of an edge's "pos", "x,y x,y ...", without the ends of
// arrowheads ("e,x,y"), which an edge without them lacks anyway.
Route routeOf(const std::string& pos);

}  // namespace picture

#endif
