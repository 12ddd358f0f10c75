#include "drawing.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <new>
#include <sstream>

#include "isolated.h"
#include "page.h"

namespace picture {

namespace {

// The engines by size: dot draws the clearest small graphs but takes minutes
// on large ones; neato is slower than sfdp but places medium ones better.
const int dotVertices = 30;
const int dotEdges = 60;
const int neatoVertices = 150;
const int neatoEdges = 600;
// Components of up to this many vertices go to dot when the graph is larger.
const std::size_t maxSmallComponent = 7;

const double sideGap = 72;       // points between the two sides of a picture
const double titleRise = 40;     // points from the top of a side up to its title
const double minSideWidth = 96;  // points, so that a narrow graph's titles stay apart

// cgraph takes its strings as char* but only reads and copies them: each
// call gets a copy of its own to take.
class Text {
    std::string text;

public:
    explicit Text(const std::string& t) : text(t) {}
    operator char*() { return text.data(); }
};

// A cgraph graph, closed with this object.
class Cgraph {
    Agraph_t* graph;

public:
    explicit Cgraph(const std::string& name) : graph(agopen(Text(name), Agdirected, nullptr)) {}
    ~Cgraph() { agclose(graph); }
    Cgraph(const Cgraph&) = delete;
    Cgraph& operator=(const Cgraph&) = delete;

    Agraph_t* get() const { return graph; }

    Agnode_t* node(const std::string& name) const { return agnode(graph, Text(name), 1); }

    Agedge_t* edge(Agnode_t* tail, Agnode_t* head) const {
        return agedge(graph, tail, head, nullptr, 1);
    }

    // The default of an attribute for every object of a kind (AGRAPH, AGNODE, AGEDGE).
    void declare(int kind, const std::string& name, const std::string& value) const {
        agattr(graph, kind, Text(name), Text(value));
    }

    static void set(void* object, const std::string& name, const std::string& value) {
        agsafeset(object, Text(name), Text(value), Text(""));
    }

    static std::string valueOf(void* object, const std::string& name) {
        const char* const value = agget(object, Text(name));
        return value != nullptr ? value : "";
    }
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

bool isSmall(int vertices, int edges, int maxVertices, int maxEdges) {
    return vertices <= maxVertices && edges <= maxEdges;
}

// Inches: circles wide enough for the longest id of the graph.
std::string vertexWidth(int vertexCount) {
    if (vertexCount <= 100) return "0.4";
    if (vertexCount <= 1000) return "0.5";
    return "0.6";
}

// The look shared by the layout and every drawing, so that the space the
// layout leaves around a vertex fits the vertex drawn there.
void declareLook(const Cgraph& g, int vertexCount) {
    g.declare(AGNODE, "shape", "circle");
    g.declare(AGNODE, "fixedsize", "true");
    g.declare(AGNODE, "width", vertexWidth(vertexCount));
    g.declare(AGNODE, "fontname", "Helvetica");
    g.declare(AGNODE, "fontsize", "12");
    g.declare(AGEDGE, "arrowsize", "0.7");
}

// "b-v3", "a-e12": which side, what kind of object, and which.
std::string idOf(const std::string& prefix, char kind, std::size_t index) {
    std::string id = prefix;
    id += kind;
    id += std::to_string(index);
    return id;
}

std::string point(double x, double y) {
    std::ostringstream text;
    text << x << ',' << y << '!';
    return text.str();
}

// Reads "x,y" or "llx,lly,urx,ury" as Graphviz writes them.
std::vector<double> numbers(const std::string& text) {
    std::vector<double> values;
    std::istringstream in(text);
    double value = 0;
    while (in >> value) {
        values.push_back(value);
        in.ignore(1);  // the comma
    }
    return values;
}

// The vertices 0 to count - 1 as nodes of g, indexed by id, each named by
// `prefix` and its id.
std::vector<Agnode_t*> addVertices(const Cgraph& g, int count, const std::string& prefix) {
    std::vector<Agnode_t*> nodes;
    nodes.reserve(static_cast<std::size_t>(count));
    for (int v = 0; v < count; ++v) nodes.push_back(g.node(prefix + std::to_string(v)));
    return nodes;
}

// The edge of every added pair between `nodes`, reversed on the after side.
// With an `idPrefix`, the edge of pair k gets the id idPrefix + "e" + k.
void addEdges(const Cgraph& g, const Dialogue& dialogue, const std::vector<Agnode_t*>& nodes,
              Side side, const std::string& idPrefix = "") {
    for (std::size_t k = 0; k < dialogue.pairs.size(); ++k) {
        const Pair& pair = dialogue.pairs[k];
        if (pair.outcome != Pair::Outcome::added) continue;
        Agnode_t* const from = nodes[static_cast<std::size_t>(pair.from)];
        Agnode_t* const to = nodes[static_cast<std::size_t>(pair.to)];
        Agedge_t* const e = side == Side::before ? g.edge(from, to) : g.edge(to, from);
        if (!idPrefix.empty()) Cgraph::set(e, "id", idOf(idPrefix, 'e', k));
    }
}

// Adds one side of a drawing: every vertex at its place, shifted right by
// `dx`, and its edges. Where one graph holds both sides, `named` tells their
// vertices apart; alone, a vertex is named by its id, which is what a drawing
// shows on hovering.
void addSide(const Cgraph& g, const Dialogue& dialogue, const Layout& layout, Side side, double dx,
             bool named) {
    const std::string prefix = side == Side::before ? "b-" : "a-";
    const std::vector<Agnode_t*> nodes = addVertices(g, dialogue.vertexCount, named ? prefix : "");
    for (std::size_t v = 0; v < nodes.size(); ++v) {
        Cgraph::set(nodes[v], "label", std::to_string(v));
        Cgraph::set(nodes[v], "id", idOf(prefix, 'v', v));
        Cgraph::set(nodes[v], "pos", point(layout.x[v] + dx, layout.y[v]));
    }
    addEdges(g, dialogue, nodes, side, prefix);
}

void addTitle(const Cgraph& g, const std::string& name, const std::string& title, double x,
              double y) {
    Agnode_t* const n = g.node(name);
    Cgraph::set(n, "shape", "plaintext");
    Cgraph::set(n, "fixedsize", "false");
    Cgraph::set(n, "fontsize", "16");
    Cgraph::set(n, "label", title);
    Cgraph::set(n, "id", name);
    Cgraph::set(n, "pos", point(x, y));
}

// The attributes of a drawing at the layout's places: "nop" keeps the
// vertices where they are and only routes the edges. Straight edges: routed
// around the vertices, 60 edges took a hundred times as long, and this
// Graphviz's router has crashed on 200.
void declareDrawing(const Cgraph& g, int vertexCount) {
    declareLook(g, vertexCount);
    g.declare(AGRAPH, "splines", "false");
    g.declare(AGRAPH, "outputorder", "edgesfirst");  // vertices over edges
    g.declare(AGRAPH, "pad", "0.25");
    Cgraph::set(g.get(), "id", agnameof(g.get()));
}

// What Graphviz renders of a laid-out graph in `format`, made in memory so
// that writing it, and any failure to, stays with the caller; empty when
// Graphviz cannot render it.
std::string rendered(const Graphviz& graphviz, const Cgraph& g, const char* format) {
    char* data = nullptr;
    unsigned int length = 0;
    const bool ok = gvRenderData(graphviz.get(), g.get(), format, &data, &length) == 0;
    std::string text = ok && data != nullptr ? std::string(data, length) : "";
    if (data != nullptr) gvFreeRenderData(data);
    return text;
}

// The number of vertices in the component of each vertex, the edges taken in
// either direction: a union-find over the added pairs.
std::vector<std::size_t> componentSizes(const Dialogue& dialogue) {
    const auto count = static_cast<std::size_t>(dialogue.vertexCount);
    std::vector<std::size_t> parent(count);
    for (std::size_t v = 0; v < count; ++v) parent[v] = v;
    const auto root = [&parent](std::size_t v) {
        while (parent[v] != v) v = parent[v] = parent[parent[v]];
        return v;
    };
    for (const Pair& pair : dialogue.pairs)
        if (pair.outcome == Pair::Outcome::added)
            parent[root(static_cast<std::size_t>(pair.from))] =
                root(static_cast<std::size_t>(pair.to));
    std::vector<std::size_t> size(count, 0);
    for (std::size_t v = 0; v < count; ++v) ++size[root(v)];
    std::vector<std::size_t> sizes(count);
    for (std::size_t v = 0; v < count; ++v) sizes[v] = size[root(v)];
    return sizes;
}

// The box that some vertices fill once placed, and whether Graphviz could.
struct Box {
    bool ok = true;
    double width = 0;
    double height = 0;
};

// Places the `chosen` vertices, with the edges between them, by `engine`,
// and writes their places into `layout`, raised by `rise`.
Box place(const Graphviz& graphviz, const char* engine, const Dialogue& dialogue,
          const std::vector<bool>& chosen, double rise, Layout& layout) {
    Box box;
    if (std::find(chosen.begin(), chosen.end(), true) == chosen.end()) return box;
    const Cgraph g("layout");
    declareLook(g, dialogue.vertexCount);
    if (std::string(engine) == "dot") {
        g.declare(AGRAPH, "pack", "true");  // components in a grid, not in one long row
        g.declare(AGRAPH, "packmode", "array");
    } else {
        g.declare(AGRAPH, "overlap", "false");
    }
    std::vector<Agnode_t*> nodes(chosen.size(), nullptr);
    for (std::size_t v = 0; v < chosen.size(); ++v)
        if (chosen[v]) nodes[v] = g.node(std::to_string(v));
    for (const Pair& pair : dialogue.pairs) {
        if (pair.outcome != Pair::Outcome::added) continue;
        Agnode_t* const from = nodes[static_cast<std::size_t>(pair.from)];
        Agnode_t* const to = nodes[static_cast<std::size_t>(pair.to)];
        if (from != nullptr) g.edge(from, to);  // both ends are chosen, or neither
    }

    const LaidOut laidOut(graphviz, g, engine);
    // Rendering to DOT attaches the places to the graph as attributes.
    box.ok = laidOut.ok() && !rendered(graphviz, g, "dot").empty();
    if (!box.ok) return box;

    const std::vector<double> corners = numbers(Cgraph::valueOf(g.get(), "bb"));
    box.ok = corners.size() == 4;
    if (!box.ok) return box;
    box.width = corners[2] - corners[0];
    box.height = corners[3] - corners[1];
    for (std::size_t v = 0; v < nodes.size(); ++v) {
        if (nodes[v] == nullptr) continue;
        const std::vector<double> at = numbers(Cgraph::valueOf(nodes[v], "pos"));
        box.ok = box.ok && at.size() == 2;
        if (at.size() != 2) continue;
        layout.x[v] = at[0] - corners[0];
        layout.y[v] = at[1] - corners[1] + rise;
    }
    return box;
}

}  // namespace

bool Graphviz::renders(const std::string& format) const {
    int count = 0;
    char** const devices = gvPluginList(context, "device", &count, nullptr);
    bool found = false;
    for (int i = 0; i < count; ++i) {
        found = found || format == devices[i];
        std::free(devices[i]);
    }
    std::free(devices);
    return found;
}

Layout layOut(const Graphviz& graphviz, const Dialogue& dialogue) {
    const int edges = addedCount(dialogue);
    Layout layout;
    layout.engine = isSmall(dialogue.vertexCount, edges, dotVertices, dotEdges)       ? "dot"
                    : isSmall(dialogue.vertexCount, edges, neatoVertices, neatoEdges) ? "neato"
                                                                                      : "sfdp";
    const auto count = static_cast<std::size_t>(dialogue.vertexCount);
    layout.x.assign(count, 0);
    layout.y.assign(count, 0);
    if (layout.engine == "dot") {
        const Box all = place(graphviz, "dot", dialogue, std::vector<bool>(count, true), 0, layout);
        layout.ok = all.ok;
        layout.width = all.width;
        layout.height = all.height;
        return layout;
    }
    // The force-directed engines take seconds for every few hundred
    // components, and most components of a large sparse graph are small: dot
    // draws those clearly, packed in a grid below the rest.
    const std::vector<std::size_t> sizes = componentSizes(dialogue);
    std::vector<bool> small(count);
    std::vector<bool> large(count);
    for (std::size_t v = 0; v < count; ++v) {
        small[v] = sizes[v] <= maxSmallComponent;
        large[v] = !small[v];
    }
    const Box grid = place(graphviz, "dot", dialogue, small, 0, layout);
    const double gap = grid.height > 0 ? sideGap : 0;
    const Box rest =
        place(graphviz, layout.engine.c_str(), dialogue, large, grid.height + gap, layout);
    layout.ok = grid.ok && rest.ok;
    layout.width = std::max(grid.width, rest.width);
    layout.height = rest.height > 0 ? grid.height + gap + rest.height : grid.height;
    return layout;
}

std::string dotText(const Dialogue& dialogue) {
    char* data = nullptr;
    std::size_t length = 0;
    std::FILE* const text = open_memstream(&data, &length);
    if (text == nullptr) return "";
    const auto write = [text, &dialogue](Side side) {
        const Cgraph g(side == Side::before ? "before" : "after");
        addEdges(g, dialogue, addVertices(g, dialogue.vertexCount, ""), side);
        return agwrite(g.get(), text) == 0;
    };
    const bool written = write(Side::before) && (!dialogue.reversed || write(Side::after));
    const bool closed = std::fclose(text) == 0;
    std::string dot = written && closed ? std::string(data, length) : "";
    std::free(data);
    return dot;
}

std::string renderPicture(const Graphviz& graphviz, const std::string& format,
                          const Dialogue& dialogue, const Layout& layout) {
    const Cgraph g("reversal");
    declareDrawing(g, dialogue.vertexCount);
    const double titleY = layout.height + titleRise;
    addSide(g, dialogue, layout, Side::before, 0, true);
    addTitle(g, "before-title", "Before", layout.width / 2, titleY);
    if (dialogue.reversed) {
        const double dx = std::max(layout.width, minSideWidth) + sideGap;
        addSide(g, dialogue, layout, Side::after, dx, true);
        addTitle(g, "after-title", "After", dx + layout.width / 2, titleY);
    }
    const LaidOut laidOut(graphviz, g, "nop");
    return laidOut.ok() ? rendered(graphviz, g, format.c_str()) : "";
}

std::string svgElement(const Graphviz& graphviz, const Dialogue& dialogue, const Layout& layout,
                       Side side) {
    const Cgraph g(side == Side::before ? "before" : "after");
    declareDrawing(g, dialogue.vertexCount);
    addSide(g, dialogue, layout, side, 0, false);
    const LaidOut laidOut(graphviz, g, "nop");
    const std::string svg = laidOut.ok() ? rendered(graphviz, g, "svg") : "";
    // The page holds the element itself, without the XML prolog before it.
    const std::size_t start = svg.find("<svg");
    return start == std::string::npos ? "" : svg.substr(start);
}

namespace {

// Far more than the largest picture takes, so that only a hang reaches it.
const int drawingSeconds = 120;
// What a drawing needs, to tell a child that ran out of memory from one that
// crashed: cgraph takes about 280 bytes a vertex and, with its attributes,
// some 200 an edge; the text made from them is smaller.
const std::size_t bytesPerVertex = 280;
const std::size_t bytesPerEdge = 200;

// The step-through page, with the graph drawn before and after its reversal.
std::string page(const Graphviz& graphviz, const Dialogue& dialogue, const std::string& name,
                 const Layout& layout) {
    const std::string before = svgElement(graphviz, dialogue, layout, Side::before);
    const std::string after =
        dialogue.reversed ? svgElement(graphviz, dialogue, layout, Side::after) : "";
    if (before.empty() || (dialogue.reversed && after.empty())) return "";
    std::ostringstream page;
    writePage(page, dialogue, name, before, after);
    return page.str();
}

// What the child does: makes the drawing in `bytes`, and says whether it
// could. A drawing is never empty, so an empty one made says that this
// installation of Graphviz cannot render `format`.
bool makeDrawing(const std::string& format, const Dialogue& dialogue, const std::string& name,
                 int /*dpi*/, std::string& bytes) {
    if (format == "dot") {
        bytes = dotText(dialogue);
        // Written to memory, the text fails only where the memory does.
        if (bytes.empty()) throw std::bad_alloc();
        return true;
    }
    const Graphviz graphviz;
    if (!graphviz.ok()) return false;
    if (format != "html" && !graphviz.renders(format)) return true;
    const Layout layout = layOut(graphviz, dialogue);
    if (!layout.ok) return false;
    bytes = format == "html" ? page(graphviz, dialogue, name, layout)
                             : renderPicture(graphviz, format, dialogue, layout);
    return !bytes.empty();
}

// Why an attempt at `format` that did not succeed failed, in one line.
std::string attemptProblem(Attempt::Outcome outcome, const std::string& format) {
    using Outcome = Attempt::Outcome;
    switch (outcome) {
        case Outcome::done:
            return "this installation of Graphviz cannot render " + format;
        case Outcome::failed:
            return "Graphviz could not lay out or render the graph";
        case Outcome::outOfMemory:
            return "out of memory drawing the graph; nothing was written";
        case Outcome::crashed:
            return "Graphviz crashed drawing the graph; nothing was written";
        case Outcome::timedOut:
            return "Graphviz took more than " + std::to_string(drawingSeconds) +
                   " seconds to draw the graph; nothing was written";
        case Outcome::notStarted:
            break;
    }
    return "no process could be started to draw the graph";
}

}  // namespace

std::string draw(const std::string& format, const Dialogue& dialogue, const std::string& name,
                 int dpi, std::string& drawing) {
    const std::size_t memoryNeeded =
        bytesPerVertex * static_cast<std::size_t>(dialogue.vertexCount) +
        bytesPerEdge * static_cast<std::size_t>(addedCount(dialogue));
    Attempt attempt = runIsolated(
        [&](std::string& bytes) { return makeDrawing(format, dialogue, name, dpi, bytes); },
        std::chrono::seconds(drawingSeconds), memoryNeeded);
    if (attempt.outcome != Attempt::Outcome::done || attempt.bytes.empty())
        return attemptProblem(attempt.outcome, format);
    drawing = std::move(attempt.bytes);
    return "";
}

}  // namespace picture
