// The drawings made of a dialogue: its graphs as DOT, and, at the places of
// one layout, the picture of the graph before and after its reversal and the
// step-through page's drawing.
#ifndef PICTURE_RENDER_H
#define PICTURE_RENDER_H

#include <optional>
#include <string>

#include "formats.h"
#include "graphviz.h"
#include "layout.h"
#include "transcript.h"

namespace picture {

// The graph before the reversal as `digraph before` and, when the dialogue
// reaches the reversal, the reversed one as `digraph after`; every vertex is
// a node named by its id. Nothing when memory runs out.
std::optional<std::string> dotText(const Dialogue& dialogue);

// One picture, rendered by Graphviz's `device` (svg, png, pdf): the graph
// before and after its reversal, side by side, or one above the other when
// that comes nearer the 4:3 of a projector, each under its title. A picture
// in pixels has `dpi`: dots an inch (0 for the default, fit for a
// projector: 2048 pixels along its longer edge, unless a small one then
// passes three times Graphviz's own resolution), fewer if it would pass its
// pixel budget; others have none. On
// `paper` other than its own, the picture is scaled to fill the page within
// its margins, turned the way that draws it larger, and centred on it.
// Nothing when Graphviz cannot render it.
std::optional<std::string> renderPicture(const Graphviz& graphviz, const char* device,
                                         std::optional<int> dpi, Paper paper,
                                         const Dialogue& dialogue, const Layout& layout);

// The step-through page of `dialogue`, titled by `name`, with its drawing:
// every vertex, and the route of every added pair with the id that ids.h
// gives it, with no colours and no arrowhead of its own: the page's style
// gives both, and puts the arrowhead at the route's end before the reversal
// and at its start after it, so that an edge and its reversal take the same
// route. Nothing when Graphviz cannot render it.
// What a drawing's box is made of: all it draws, or the figure's own width
// and height from the origin, which holds still while routes come and go.
enum class Frame { content, figure };

// The page's drawing of `dialogue` at the layout's places: Graphviz's <svg>
// element, slimmed, as writePage takes it.
std::optional<std::string> pageDrawing(const Graphviz& graphviz, const Dialogue& dialogue,
                                       const Layout& layout, Frame frame);

std::optional<std::string> renderPage(const Graphviz& graphviz, const Dialogue& dialogue,
                                      const std::string& name, const Layout& layout);

}  // namespace picture

#endif
