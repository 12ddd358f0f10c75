#include "slides.h"

#include <cairo-pdf.h>
#include <cairo-tee.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>
#include <regex>
#include <vector>

#include "cairo_owned.h"
#include "lesson.h"
#include "texts.h"

namespace picture {

namespace {

// Owners of pango's objects, each freed by its own function.
struct ObjectFree {
    void operator()(void* object) const { g_object_unref(object); }
};
struct FontFree {
    void operator()(PangoFontDescription* font) const { pango_font_description_free(font); }
};
struct AttributesFree {
    void operator()(PangoAttrList* list) const { pango_attr_list_unref(list); }
};
using Text = std::unique_ptr<PangoLayout, ObjectFree>;
using Font = std::unique_ptr<PangoFontDescription, FontFree>;
using Attributes = std::unique_ptr<PangoAttrList, AttributesFree>;

// The page's colours (page.css).
struct Colour {
    double r, g, b;
};
constexpr Colour ink{0.102, 0.102, 0.102};          // #1a1a1a
constexpr Colour quiet{0.361, 0.361, 0.361};        // #5c5c5c
constexpr Colour rule{0.816, 0.816, 0.816};         // #d0d0d0
constexpr Colour markedRow{0.992, 0.914, 0.784};    // #fde9c8
constexpr Colour markedEntry{0.961, 0.714, 0.420};  // #f5b66b
constexpr Colour accent{0.753, 0.224, 0.169};       // #c0392b
constexpr Colour existing{0.122, 0.310, 0.600};     // #1f4f99
constexpr Colour toTurn{0.722, 0.722, 0.722};       // #b8b8b8

void setColour(cairo_t* cr, const Colour& c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// The same colours as Graphviz reads them.
const char* colourName(Look look) {
    switch (look) {
        case Look::added:
        case Look::current:
            return "#c0392b";
        case Look::existing:
            return "#1f4f99";
        case Look::toTurn:
            return "#b8b8b8";
        default:
            return "black";
    }
}

// A deck's page, in points: landscape, as a projector shows it.
Point pageOf(Paper paper) {
    switch (paper) {
        case Paper::fourByThree:
            return {720, 540};
        case Paper::a4:
            return {841.89, 595.276};
        case Paper::letter:
            return {792, 612};
        default:
            return {960, 540};
    }
}

struct Box {
    double x = 0, y = 0, width = 0, height = 0;
};

// Where everything stands on a page, worked out once for the deck: every
// length follows from the page's height, as the step-through page's follow
// from its font size. `unit` is the page's rem.
struct Frame {
    double unit = 0;
    Box said, legend, drawing, listing, footer;
    double listingFont = 0;  // points
};

// A pango layout of `text` in `font`, `width` points wide, or unbounded at 0.
Text textOf(cairo_t* cr, const std::string& text, const PangoFontDescription* font,
            double width = 0) {
    Text layout(pango_cairo_create_layout(cr));
    pango_layout_set_font_description(layout.get(), font);
    if (width > 0) {
        pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD);
    }
    pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
    return layout;
}

Font fontOf(const char* family, double points, bool bold = false) {
    Font font(pango_font_description_new());
    pango_font_description_set_family(font.get(), family);
    pango_font_description_set_absolute_size(font.get(), points * PANGO_SCALE);
    if (bold) pango_font_description_set_weight(font.get(), PANGO_WEIGHT_BOLD);
    return font;
}

const char* const sans = "sans-serif";
const char* const mono = "DejaVu Sans Mono,monospace";

// The height of a layout, in points.
double heightOf(PangoLayout* layout) {
    int width = 0;
    int height = 0;
    pango_layout_get_size(layout, &width, &height);
    return static_cast<double>(height) / PANGO_SCALE;
}

double widthOf(PangoLayout* layout) {
    int width = 0;
    int height = 0;
    pango_layout_get_size(layout, &width, &height);
    return static_cast<double>(width) / PANGO_SCALE;
}

void show(cairo_t* cr, PangoLayout* layout, double x, double y, const Colour& colour) {
    setColour(cr, colour);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
}

// The page's listing pane: as wide as the longest line, in the listing's
// font, up to two fifths of the page; the font is made smaller where even
// that would cut the longest line.
Frame frameOf(cairo_t* cr, Point page, std::size_t widestLine) {
    Frame frame;
    const double u = page.y / 30;
    frame.unit = u;
    const double side = 1.2 * u;
    frame.said = {side, 0.5 * u, page.x - 2 * side, 6.9 * u};
    frame.legend = {side, 7.5 * u, page.x - 2 * side, 1.6 * u};
    frame.footer = {side, page.y - 1.5 * u, page.x - 2 * side, 1.2 * u};
    const double mainTop = 9.5 * u;
    const double mainHeight = frame.footer.y - 0.3 * u - mainTop;
    // A digit's advance at 100 points, which every character of a list has.
    const Font probe = fontOf(mono, 100);
    const Text digit = textOf(cr, "0", probe.get());
    const double advance = widthOf(digit.get()) / 100;
    const double padding = u;
    const double widest = 0.4 * page.x - padding;
    frame.listingFont = std::min(
        0.9 * u, widest / (advance * static_cast<double>(std::max<std::size_t>(widestLine, 22))));
    const double listingWidth =
        advance * frame.listingFont * static_cast<double>(std::max<std::size_t>(widestLine, 22)) +
        padding;
    frame.listing = {page.x - side - listingWidth, mainTop, listingWidth, mainHeight};
    frame.drawing = {side, mainTop, frame.listing.x - 0.8 * u - side, mainHeight};
    return frame;
}

// An edge such as "1 -> 3" is kept on one line: a line may break only
// between words.
Attributes unbroken(const std::string& text) {
    Attributes attributes(pango_attr_list_new());
    static const std::regex edge(R"(\d+ -> \d+)");
    for (std::sregex_iterator m(text.begin(), text.end(), edge), end; m != end; ++m) {
        PangoAttribute* const together = pango_attr_allow_breaks_new(FALSE);
        together->start_index = static_cast<unsigned>(m->position());
        together->end_index = static_cast<unsigned>(m->position() + m->length());
        pango_attr_list_insert(attributes.get(), together);
    }
    return attributes;
}

// What the step says, in the box of its own that the caption and its notes
// have: a step that says more is set smaller, so that nothing under it moves.
void drawSaid(cairo_t* cr, const Frame& frame, const Said& said) {
    const Box box = frame.said;
    const double u = frame.unit;
    const double indent = 0.5 * u;
    for (int smaller = 0;; ++smaller) {
        const double size = std::pow(0.9, smaller);
        const Font captionFont = fontOf(sans, 1.3 * u * size, true);
        const Font messageFont = fontOf(mono, 0.85 * u * size);
        const Font noteFont = fontOf(sans, 0.9 * u * size);
        const Text caption = textOf(cr, said.caption, captionFont.get(), box.width);
        pango_layout_set_attributes(caption.get(), unbroken(said.caption).get());
        const Text message = textOf(cr, said.message, messageFont.get(), box.width - indent);
        const Text note = textOf(cr, said.note, noteFont.get(), box.width);
        pango_layout_set_attributes(note.get(), unbroken(said.note).get());
        const double gap = 0.1 * u * size;
        const double messageHeight = said.message.empty() ? 0 : heightOf(message.get()) + gap;
        const double noteHeight = said.note.empty() ? 0 : heightOf(note.get()) + gap;
        if (heightOf(caption.get()) + messageHeight + noteHeight > box.height && size > 0.4)
            continue;
        double y = box.y;
        show(cr, caption.get(), box.x, y, ink);
        y += heightOf(caption.get()) + gap;
        if (!said.message.empty()) {
            // The program's own text, set apart as a terminal's.
            setColour(cr, rule);
            cairo_rectangle(cr, box.x, y, 3, heightOf(message.get()));
            cairo_fill(cr);
            show(cr, message.get(), box.x + indent, y, ink);
            y += messageHeight;
        }
        if (!said.note.empty()) show(cr, note.get(), box.x, y, ink);
        return;
    }
}

// A mark's swatch, drawn as the drawing draws it, with its arrowhead.
void drawSwatch(cairo_t* cr, Mark mark, double x, double y, double u) {
    const bool marked = mark == Mark::added || mark == Mark::existing || mark == Mark::current;
    const Colour colour = mark == Mark::added || mark == Mark::current ? accent
                          : mark == Mark::existing                     ? existing
                          : mark == Mark::toTurn                       ? toTurn
                                                                       : ink;
    const double length = 1.5 * u;
    const double head = 0.4 * u;
    setColour(cr, colour);
    cairo_set_line_width(cr, marked ? 2.5 : 1);
    if (mark == Mark::added || mark == Mark::current) {
        const std::vector<double> dashes{6, 3};
        cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
    } else if (mark == Mark::existing) {
        const std::vector<double> dots{2, 3};
        cairo_set_dash(cr, dots.data(), static_cast<int>(dots.size()), 0);
    }
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + length - head, y);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_move_to(cr, x + length, y);
    cairo_line_to(cr, x + length - head, y - 0.2 * u);
    cairo_line_to(cr, x + length - head, y + 0.2 * u);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// The legend: one line, of the marks that the step draws.
void drawLegend(cairo_t* cr, const Frame& frame, const std::vector<Mark>& marks) {
    const double u = frame.unit;
    const Font font = fontOf(sans, 0.85 * u);
    double x = frame.legend.x;
    for (const Mark mark : marks) {
        const Text words = textOf(cr, legendWords(mark), font.get());
        const double middle = frame.legend.y + frame.legend.height / 2;
        drawSwatch(cr, mark, x, middle, u);
        x += 1.5 * u + 0.35 * u;
        show(cr, words.get(), x, middle - heightOf(words.get()) / 2, quiet);
        x += widthOf(words.get()) + 1.2 * u;
    }
}

// One listing's lines in view: scrolled, as the page scrolls it, only as far
// as needed for its marked line to be seen whole.
struct Scroll {
    int top = 0;
    void bringIntoView(int line, int rows) {
        if (line < 0) return;
        if (line < top) top = line;
        if (line >= top + rows) top = line - rows + 1;
    }
};

// Draws rows `top` onwards of `lists` that fit from `y` to `bottom`, the
// marked one on its band, its entry on one of its own; returns where they
// end.
double drawRows(cairo_t* cr, const Frame& frame, const std::vector<std::vector<int>>& lists,
                Marked mark, Scroll& scroll, double y, double bottom) {
    const Font font = fontOf(mono, frame.listingFont);
    const double lineHeight = 1.2 * frame.listingFont;
    const int count = static_cast<int>(lists.size());
    const int rows = std::max(1, static_cast<int>((bottom - y) / lineHeight));
    scroll.bringIntoView(mark.vertex, rows);
    scroll.top = std::max(0, std::min(scroll.top, count - rows));
    const double x = frame.listing.x + frame.unit / 2;
    for (int v = scroll.top; v < std::min(count, scroll.top + rows); ++v) {
        const std::vector<int>& list = lists[static_cast<std::size_t>(v)];
        const std::string text = lineText(v, list);
        const Text row = textOf(cr, text, font.get());
        pango_layout_set_spacing(row.get(), 0);
        if (v == mark.vertex) {
            setColour(cr, markedRow);
            cairo_rectangle(cr, frame.listing.x, y, frame.listing.width, lineHeight);
            cairo_fill(cr);
            Attributes attributes(pango_attr_list_new());
            pango_attr_list_insert(attributes.get(), pango_attr_weight_new(PANGO_WEIGHT_BOLD));
            if (mark.entry >= 0) {
                const std::vector<int> before(list.begin(), list.begin() + mark.entry);
                const auto start = lineText(v, before).size();
                const auto end =
                    start + std::to_string(list[static_cast<std::size_t>(mark.entry)]).size();
                PangoRectangle from{};
                PangoRectangle to{};
                pango_layout_index_to_pos(row.get(), static_cast<int>(start), &from);
                pango_layout_index_to_pos(row.get(), static_cast<int>(end), &to);
                setColour(cr, markedEntry);
                cairo_rectangle(cr, x + static_cast<double>(from.x) / PANGO_SCALE, y,
                                static_cast<double>(to.x - from.x) / PANGO_SCALE, lineHeight);
                cairo_fill(cr);
                PangoAttribute* const underline = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
                underline->start_index = static_cast<unsigned>(start);
                underline->end_index = static_cast<unsigned>(end);
                pango_attr_list_insert(attributes.get(), underline);
            }
            pango_layout_set_attributes(row.get(), attributes.get());
        }
        show(cr, row.get(), x, y + (lineHeight - heightOf(row.get())) / 2, ink);
        y += lineHeight;
    }
    return y;
}

// The graph's lists and the reversed graph's, sharing the pane from `y` to
// `bottom` half and half, each under its header.
void drawReversal(cairo_t* cr, const Frame& frame, const Lists& lists, PangoLayout* header,
                  double y, double bottom, Scroll& graphScroll, Scroll& reversedScroll) {
    const Box box = frame.listing;
    const double u = frame.unit;
    const Font headingFont = fontOf(sans, 0.9 * u, true);
    const Text heading = textOf(cr, "The reversed graph", headingFont.get(), box.width - u);
    const double sectionHeight = heightOf(heading.get()) + 0.4 * u + heightOf(header);
    const double half = (bottom - y - sectionHeight) / 2;
    y = drawRows(cr, frame, lists.graph, lists.graphMark, graphScroll, y, y + half);
    y += 0.4 * u;
    show(cr, heading.get(), box.x + u / 2, y, ink);
    y += heightOf(heading.get());
    show(cr, header, box.x + u / 2, y, ink);
    y += heightOf(header);
    drawRows(cr, frame, lists.reversed, lists.reversedMark, reversedScroll, y, bottom);
}

// The listing as the page shows it: the graph's lists under the program's
// header and, in the reversal, the reversed graph's under their own, the two
// sharing the pane, each scrolled to its marked line.
void drawListing(cairo_t* cr, const Frame& frame, const Lists& lists, bool reversal,
                 Scroll& graphScroll, Scroll& reversedScroll) {
    const Box box = frame.listing;
    const double u = frame.unit;
    const Font font = fontOf(mono, frame.listingFont);
    const double inner = box.width - u;
    const Text header = textOf(cr, std::string(texts::header), font.get(), inner);
    double y = box.y + 0.3 * u;
    const double bottom = box.y + box.height - 0.3 * u;
    show(cr, header.get(), box.x + u / 2, y, ink);
    y += heightOf(header.get());
    if (!reversal) {
        drawRows(cr, frame, lists.graph, lists.graphMark, graphScroll, y, bottom);
    } else {
        drawReversal(cr, frame, lists, header.get(), y, bottom, graphScroll, reversedScroll);
    }
    // The pane's rule over the marked rows' bands, which reach it.
    setColour(cr, rule);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_stroke(cr);
}

void drawFooter(cairo_t* cr, const Frame& frame, int k, int last) {
    const Font font = fontOf(sans, 0.8 * frame.unit);
    const Text position =
        textOf(cr, "Step " + std::to_string(k) + " of " + std::to_string(last), font.get());
    show(cr, position.get(), frame.footer.x + frame.footer.width - widthOf(position.get()),
         frame.footer.y, quiet);
}

// A route with its arrowhead `length` long at its end, as Graphviz reads it;
// no longer than half the way between its ends, so that a short edge keeps
// a line before its arrowhead.
std::string withArrowhead(const Route& route, double length) {
    const double between =
        std::hypot(route.back().x - route.front().x, route.back().y - route.front().y);
    const Route cut = cutForArrowhead(route, std::min(length, between / 2));
    if (cut.empty()) return posOf(route);
    return "e," + posOf(route.back()) + " " + posOf(cut);
}

bool isMarked(Look look) {
    return look == Look::added || look == Look::existing || look == Look::current;
}

// Draws `edge` along `route` as `look` marks it, `width` points wide, or
// `markedWidth` where it is marked, with an arrowhead four times as long as
// it is wide, as on the page. One not shown yet is there all the same,
// invisible.
void lookOf(Agedge_t* edge, const Route& route, Look look, double width, double markedWidth) {
    const bool marked = isMarked(look);
    const double head = marked ? std::max(4 * markedWidth, arrowLength) : arrowLength;
    if (!route.empty())
        Cgraph::set(edge, "pos", look == Look::hidden ? posOf(route) : withArrowhead(route, head));
    if (look == Look::hidden) {
        Cgraph::set(edge, "style", "invis");
        return;
    }
    Cgraph::set(edge, "color", colourName(look));
    Cgraph::set(edge, "penwidth", std::to_string(marked ? markedWidth : width));
    Cgraph::set(edge, "arrowsize", std::to_string(head / 10));
    if (look == Look::added || look == Look::current) Cgraph::set(edge, "style", "dashed");
    if (look == Look::existing) Cgraph::set(edge, "style", "dotted");
}

// The graph of step k's drawing: every vertex at its place, and every edge
// along its route, those the step does not show yet drawn invisibly, so that
// every page's drawing has the same box. An edge turned runs its route
// backwards, its arrowhead at the other end; marked edges are drawn last,
// over the others.
void addStep(const Cgraph& g, const Dialogue& dialogue, const Layout& layout,
             const std::vector<Look>& looks, double width, double markedWidth) {
    std::vector<Agnode_t*> nodes;
    for (int v = 0; v < dialogue.vertexCount; ++v) {
        const auto at = static_cast<std::size_t>(v);
        Agnode_t* const node = g.node(std::to_string(v));
        Cgraph::set(node, "label", std::to_string(v));
        Cgraph::set(node, "pos", posOf(layout.at[at]));
        Cgraph::set(node, "width", inches(layout.size[at].x));
        Cgraph::set(node, "height", inches(layout.size[at].y));
        nodes.push_back(node);
    }
    std::vector<std::size_t> order;
    for (const bool marked : {false, true})
        for (std::size_t k = 0; k < looks.size(); ++k)
            if (dialogue.pairs[k].outcome == Pair::Outcome::added && isMarked(looks[k]) == marked)
                order.push_back(k);
    for (const std::size_t k : order) {
        const Pair& pair = dialogue.pairs[k];
        const bool turned = looks[k] == Look::turned || looks[k] == Look::current;
        Agnode_t* const from = nodes[static_cast<std::size_t>(pair.from)];
        Agnode_t* const to = nodes[static_cast<std::size_t>(pair.to)];
        Route route = layout.routes[k];
        if (turned) std::reverse(route.begin(), route.end());
        lookOf(turned ? g.edge(to, from) : g.edge(from, to), route, looks[k], width, markedWidth);
    }
}

// The attributes of every step's drawing: the vertices where the layout put
// them and the edges along their routes, drawn straight where they have none,
// under the vertices, with no margin round their box.
void declareStep(const Cgraph& g) {
    declareLook(g);
    g.declare(AGNODE, "fixedsize", "true");
    g.declare(AGRAPH, "splines", "false");
    g.declare(AGRAPH, "outputorder", "edgesfirst");
    g.declare(AGRAPH, "pad", "0");
    g.declare(AGRAPH, "margin", "0");
    g.declare(AGRAPH, "bgcolor", "transparent");
}

// The box of the drawing that Graphviz lays out, in points: what every
// page's drawing is scaled and placed by.
std::optional<Box> drawingBox(const Graphviz& graphviz, const Dialogue& dialogue,
                              const Layout& layout) {
    const Cgraph g("step");
    declareStep(g);
    addStep(g, dialogue, layout, std::vector<Look>(dialogue.pairs.size(), Look::hidden), 1, 1);
    const LaidOut laidOut(graphviz, g, "nop2");
    // Rendering to DOT attaches the drawing's box to the graph.
    if (!laidOut.ok() || !rendered(graphviz, g, "dot")) return std::nullopt;
    const std::vector<double> corners = numbersOf(Cgraph::valueOf(g.get(), "bb"));
    if (corners.size() != 4) return std::nullopt;
    return Box{corners[0], corners[1], corners[2] - corners[0], corners[3] - corners[1]};
}

// Draws step k's drawing, scaled by `scale` from its corner at `at`.
// Graphviz's pdf renderer finishes the surface it draws on at the end of its
// page: it draws on a tee whose one branch is the deck's page, and finishing
// the tee leaves the deck open.
bool drawStep(const Graphviz& graphviz, cairo_surface_t* deck, const Dialogue& dialogue,
              const Layout& layout, const std::vector<Look>& looks, double scale, Point at) {
    const Cgraph g("step");
    declareStep(g);
    // Edges a point and a half wide on the page, or as near as a drawing's
    // widths allow; a marked one two and a half points whatever the scale,
    // as the page keeps its width on the screen.
    const double width = std::clamp(1.5 / scale, 1.0, 4.0);
    addStep(g, dialogue, layout, looks, width, std::max(2.5 * width, 2.5 / scale));
    const LaidOut laidOut(graphviz, g, "nop2");
    if (!laidOut.ok()) return false;
    const Surface tee(cairo_tee_surface_create(deck));
    const Context cr(cairo_create(tee.get()));
    cairo_translate(cr.get(), at.x, at.y);
    cairo_scale(cr.get(), scale, scale);
    return gvRenderContext(graphviz.get(), g.get(), "pdf", cr.get()) == 0 &&
           cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS;
}

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    try {
        static_cast<std::string*>(closure)->append(data, data + length);
    } catch (const std::bad_alloc&) {
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

int slideCount(const Dialogue& dialogue) { return Lesson(dialogue).lastStep() + 1; }

std::optional<std::string> renderSlides(const Graphviz& graphviz, const Dialogue& dialogue,
                                        const Layout& layout, Paper paper) {
    const std::optional<Box> drawn = drawingBox(graphviz, dialogue, layout);
    if (!drawn) return std::nullopt;
    std::string pdf;
    const Point page = pageOf(paper);
    const Surface deck(cairo_pdf_surface_create_for_stream(append, &pdf, page.x, page.y));
    const Context cr(cairo_create(deck.get()));
    const Lesson lesson(dialogue);
    const Frame frame = frameOf(cr.get(), page, lesson.widestLine());
    const Box box = frame.drawing;
    const double scale = std::min(box.width / std::max(drawn->width, 1.0),
                                  box.height / std::max(drawn->height, 1.0));
    const Point at{box.x + (box.width - drawn->width * scale) / 2,
                   box.y + (box.height - drawn->height * scale) / 2};
    Scroll graphScroll;
    Scroll reversedScroll;
    for (int k = 0; k <= lesson.lastStep(); ++k) {
        drawSaid(cr.get(), frame, lesson.said(k));
        drawLegend(cr.get(), frame, lesson.marks(k));
        drawListing(cr.get(), frame, lesson.lists(k), lesson.inReversal(k), graphScroll,
                    reversedScroll);
        drawFooter(cr.get(), frame, k, lesson.lastStep());
        if (!drawStep(graphviz, deck.get(), dialogue, layout, lesson.looks(k), scale, at))
            return std::nullopt;
        cairo_show_page(cr.get());
    }
    cairo_surface_finish(deck.get());
    if (cairo_surface_status(deck.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    return pdf;
}

}  // namespace picture
