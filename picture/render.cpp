#include "render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "ids.h"
#include "page.h"
#ifdef GRAPH_RASTER
#include "raster.h"
#endif
#include "svg.h"

namespace picture {

namespace {

// The cluster that holds a drawing to its figure's frame.
const char* const frameName = "cluster_frame";

const double sideGap = 72;       // points between the two sides of a picture
const double titleRise = 40;     // points from the top of a side up to its title
const double minSideWidth = 96;  // points, so that a narrow graph's titles stay apart
// Three times the dots an inch of Graphviz's default, so that a projected
// picture of a small graph stays sharp: the example comes out at 1289x1109
// pixels.
const int defaultDpi = 216;
// Pixels along the longer edge of a larger graph's picture by default: two
// sides 1024 wide, what a projector shows of it or a slide holds. More only
// cost the time to compress them.
const double defaultPixels = 2048;
// An ARGB pixel takes 4 bytes: a PNG over this many would take Graphviz's
// renderer past a few hundred megabytes, so its dots an inch are lowered.
const double pixelBudget = 25e6;
// Pixels that each side of a picture is shown across, which its edges'
// width and its arrowheads' length are chosen for.
const double shownSide = 1024;

std::string edgeWidth(double scale) { return std::to_string(edgeWidthAt(scale)); }

// Points left blank round the drawing on a printed page, which every printer
// can print within.
const double paperMargin = 36;

// The page's width and height, upright, in points.
Point pageOf(Paper paper) { return paper == Paper::a4 ? Point{595.276, 841.89} : Point{612, 792}; }

// Sets the picture's size and margins so that Graphviz scales it to fill
// `paper` within its margins, upright or on its side, whichever draws it
// larger, centred: Graphviz scales the drawing with its pad, then puts its
// margins round that. Says whether the drawing's box could be had.
bool fitToPaper(const Graphviz& graphviz, const Cgraph& g, Paper paper) {
    {
        const LaidOut laidOut(graphviz, g, "nop2");
        // Rendering to DOT attaches the drawing's box to the graph.
        if (!laidOut.ok() || !rendered(graphviz, g, "dot")) return false;
    }
    const std::vector<double> corners = numbersOf(Cgraph::valueOf(g.get(), "bb"));
    if (corners.size() != 4) return false;
    const double pad = 2 * padInches * pointsPerInch;
    const Point drawn{corners[2] - corners[0] + pad, corners[3] - corners[1] + pad};
    const Point upright = pageOf(paper);
    const auto scale = [drawn](Point page) {
        return std::min((page.x - 2 * paperMargin) / drawn.x, (page.y - 2 * paperMargin) / drawn.y);
    };
    const Point turned{upright.y, upright.x};
    const Point page = scale(turned) > scale(upright) ? turned : upright;
    const double z = scale(page);
    Cgraph::set(g.get(), "size",
                inches(page.x - 2 * paperMargin) + "," + inches(page.y - 2 * paperMargin) + "!");
    Cgraph::set(g.get(), "margin",
                inches((page.x - drawn.x * z) / 2) + "," + inches((page.y - drawn.y * z) / 2));
    return true;
}

// The vertices 0 to count - 1 as nodes of g, indexed by id, each named by
// `prefix` and its id.
std::vector<Agnode_t*> addVertices(const Cgraph& g, int count, const std::string& prefix) {
    std::vector<Agnode_t*> nodes;
    nodes.reserve(static_cast<std::size_t>(count));
    for (int v = 0; v < count; ++v) nodes.push_back(g.node(prefix + std::to_string(v)));
    return nodes;
}

// The edge of every added pair between `nodes`, reversed on the after side,
// by pair: null for a pair not added.
std::vector<Agedge_t*> addEdges(const Cgraph& g, const Dialogue& dialogue,
                                const std::vector<Agnode_t*>& nodes, Side side) {
    std::vector<Agedge_t*> edges(dialogue.pairs.size(), nullptr);
    for (std::size_t k = 0; k < dialogue.pairs.size(); ++k) {
        const Pair& pair = dialogue.pairs[k];
        if (pair.outcome != Pair::Outcome::added) continue;
        Agnode_t* const from = nodes[static_cast<std::size_t>(pair.from)];
        Agnode_t* const to = nodes[static_cast<std::size_t>(pair.to)];
        edges[k] = side == Side::before ? g.edge(from, to) : g.edge(to, from);
    }
    return edges;
}

// What a side is drawn for. A picture holds both sides in one graph, their
// vertices named apart, and every edge with its arrowhead. The page's
// drawing holds one side, each vertex named by its id (which is what a
// drawing shows on hovering), and the routes alone: the page puts their
// arrowheads.
enum class For { picture, page };

// Adds one side of a drawing: every vertex at its place, moved by `shift`,
// and its edges along their routes, the after side's run backwards; a
// picture's with arrowheads `arrowhead` points long.
void addSide(const Cgraph& g, const Dialogue& dialogue, const Layout& layout, Side side,
             Point shift, For purpose, double arrowhead = 0) {
    const std::string prefix = side == Side::before ? "b-" : "a-";
    const std::vector<Agnode_t*> nodes =
        addVertices(g, dialogue.vertexCount, purpose == For::picture ? prefix : "");
    for (std::size_t v = 0; v < nodes.size(); ++v) {
        Cgraph::set(nodes[v], "label", std::to_string(v));
        Cgraph::set(nodes[v], "id", vertexId(side, v));
        Cgraph::set(nodes[v], "pos", posOf({layout.at[v].x + shift.x, layout.at[v].y + shift.y}));
        Cgraph::set(nodes[v], "width", inches(layout.size[v].x));
        Cgraph::set(nodes[v], "height", inches(layout.size[v].y));
    }
    const std::vector<Agedge_t*> edges = addEdges(g, dialogue, nodes, side);
    for (std::size_t k = 0; k < edges.size(); ++k) {
        if (edges[k] == nullptr) continue;
        Cgraph::set(edges[k], "id", edgeId(side, k));
        Route route = layout.routes[k];
        if (route.empty()) continue;  // Graphviz draws it straight
        std::transform(route.begin(), route.end(), route.begin(), [shift](Point p) {
            return Point{p.x + shift.x, p.y + shift.y};
        });
        if (side == Side::after) std::reverse(route.begin(), route.end());
        Cgraph::set(edges[k], "pos",
                    purpose == For::picture ? posWithArrowhead(route, arrowhead) : posOf(route));
    }
}

void addTitle(const Cgraph& g, const std::string& name, const std::string& title, Point at) {
    Agnode_t* const n = g.node(name);
    Cgraph::set(n, "shape", "plaintext");
    Cgraph::set(n, "fixedsize", "false");
    Cgraph::set(n, "fontsize", "24");
    Cgraph::set(n, "label", title);
    Cgraph::set(n, "id", name);
    Cgraph::set(n, "pos", posOf(at));
}

// The attributes of a drawing at the layout's places: "nop" keeps the
// vertices where they are and every edge along the route it is given; an
// edge without one it draws straight, which cannot crash.
void declareDrawing(const Cgraph& g) {
    declareLook(g);
    g.declare(AGNODE, "fixedsize", "true");  // the size the layout gave each vertex
    g.declare(AGRAPH, "splines", "false");
    g.declare(AGRAPH, "outputorder", "edgesfirst");  // vertices over edges
    g.declare(AGRAPH, "pad", std::to_string(padInches));
    Cgraph::set(g.get(), "id", agnameof(g.get()));
}

}  // namespace

std::optional<std::string> pageDrawing(const Graphviz& graphviz, const Dialogue& dialogue,
                                       const Layout& layout, Frame frame) {
    const Cgraph g("b-graph");
    declareDrawing(g);
    g.declare(AGEDGE, "dir", "none");  // an edge that Graphviz draws straight, too
    g.declare(AGEDGE, "penwidth", edgeWidth(paneScale(layout)));
    if (frame == Frame::figure) {
        // Graphviz draws the box of all it draws; an empty cluster the size
        // of the figure makes that the figure's, which nothing drawn passes.
        Cgraph::set(g.get(), "notranslate", "true");
        std::string name = frameName;  // cgraph takes a char* that it only reads
        Agraph_t* const box = agsubg(g.get(), name.data(), 1);
        Cgraph::set(box, "bb",
                    "0,0," + std::to_string(layout.width) + ',' + std::to_string(layout.height));
        Cgraph::set(box, "style", "invis");
    }
    addSide(g, dialogue, layout, Side::before, {}, For::page);
    const LaidOut laidOut(graphviz, g, "nop2");
    if (!laidOut.ok()) return std::nullopt;
    const std::optional<std::string> svg = rendered(graphviz, g, "svg");
    // The page holds the element itself, without the XML prolog before it.
    const std::size_t start = svg ? svg->find("<svg") : std::string::npos;
    if (start == std::string::npos) return std::nullopt;
    std::optional<std::string> drawing = slimmed(svg->substr(start), dialogue);
    // The cluster's own group is empty: the page has no use for it.
    const std::string group = std::string("<title>") + frameName + "</title>\n</g>\n";
    const std::size_t title = drawing ? drawing->find(group) : std::string::npos;
    const std::size_t opening = title == std::string::npos ? title : drawing->rfind("<g ", title);
    if (opening != std::string::npos) drawing->erase(opening, title + group.size() - opening);
    return drawing;
}

std::optional<std::string> dotText(const Dialogue& dialogue) {
    char* data = nullptr;
    std::size_t length = 0;
    std::FILE* const text = open_memstream(&data, &length);
    if (text == nullptr) return std::nullopt;
    const auto write = [text, &dialogue](Side side) {
        const Cgraph g(side == Side::before ? "before" : "after");
        addEdges(g, dialogue, addVertices(g, dialogue.vertexCount, ""), side);
        return agwrite(g.get(), text) == 0;
    };
    const bool written = write(Side::before) && (!dialogue.reversed || write(Side::after));
    const bool closed = std::fclose(text) == 0;
    std::optional<std::string> dot;
    if (written && closed) dot = std::string(data, length);
    std::free(data);
    return dot;
}

std::optional<std::string> renderPicture(const Graphviz& graphviz, const char* device,
                                         std::optional<int> dpi, Paper paper,
                                         const Dialogue& dialogue, const Layout& layout) {
    const Cgraph g("reversal");
    declareDrawing(g);
    // A wide layout's sides one above the other, others side by side,
    // whichever comes nearer the 4:3 of a projector.
    const bool stacked = 3 * layout.width > 4 * layout.height;
    const double sideWidth = std::max(layout.width, minSideWidth);
    const double scale = shownSide / (sideWidth + 2 * padInches * pointsPerInch);
    g.declare(AGEDGE, "penwidth", edgeWidth(scale));
    const double arrowhead = arrowheadAt(scale);
    g.declare(AGEDGE, "arrowsize", std::to_string(arrowhead / arrowLength * arrowSize));
    const Point after = !dialogue.reversed ? Point{}
                        : stacked          ? Point{0, 0}
                                           : Point{sideWidth + sideGap, 0};
    const Point before =
        dialogue.reversed && stacked ? Point{0, layout.height + titleRise + sideGap} : Point{};
    addSide(g, dialogue, layout, Side::before, before, For::picture, arrowhead);
    addTitle(g, "before-title", "Before",
             {before.x + layout.width / 2, before.y + layout.height + titleRise});
    if (dialogue.reversed) {
        addSide(g, dialogue, layout, Side::after, after, For::picture, arrowhead);
        addTitle(g, "after-title", "Reversed",
                 {after.x + layout.width / 2, after.y + layout.height + titleRise});
    }
    if (dpi) {
        const double width = (after.x + sideWidth) / pointsPerInch + 0.5;  // with the pad
        const double height = (before.y + layout.height + titleRise) / pointsPerInch + 0.75;
        const double chosen =
            *dpi > 0 ? *dpi : std::min<double>(defaultDpi, defaultPixels / std::max(width, height));
        const double budget = std::sqrt(pixelBudget / (width * height));
        Cgraph::set(g.get(), "dpi", std::to_string(std::min(chosen, budget)));
    }
#ifdef GRAPH_RASTER
    // Pixels drawn by Graphviz's cairo renderer, whose pdf device draws them
    // onto a surface of ours, as its png device would: without the pdf's
    // margin, on the white page that the png device paints of itself.
    const bool ownPng = dpi && graphviz.renders("pdf");
    if (ownPng) {
        Cgraph::set(g.get(), "margin", "0");
        Cgraph::set(g.get(), "bgcolor", "white");
    }
#endif
    if (paper != Paper::own && !fitToPaper(graphviz, g, paper)) return std::nullopt;
    const LaidOut laidOut(graphviz, g, "nop2");
    if (!laidOut.ok()) return std::nullopt;
#ifdef GRAPH_RASTER
    if (ownPng) return renderedPng(graphviz, g);
#endif
    return rendered(graphviz, g, device);
}

std::optional<std::string> renderPage(const Graphviz& graphviz, const Dialogue& dialogue,
                                      const std::string& name, const Layout& layout) {
    const std::optional<std::string> drawing =
        pageDrawing(graphviz, dialogue, layout, Frame::content);
    if (!drawing) return std::nullopt;
    std::ostringstream page;
    writePage(page, dialogue, name, *drawing);
    return page.str();
}

}  // namespace picture
