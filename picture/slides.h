// The slide deck: a PDF of one page per step of a dialogue, for a PDF
// viewer in full screen, a slide program or LaTeX. Each page holds what the
// step says, its drawing in the marks of the step-through page with their
// legend, and its listing; the drawing stands at the same place and scale
// on every page, so that the vertices stand still from one to the next.
#ifndef PICTURE_SLIDES_H
#define PICTURE_SLIDES_H

#include <optional>
#include <string>

#include "formats.h"
#include "graphviz.h"
#include "layout.h"
#include "transcript.h"

namespace picture {

// The pages of `dialogue`'s deck: one a step.
int slideCount(const Dialogue& dialogue);

// The deck of `dialogue`, at the places of `layout`, on pages of `paper`
// (its own being 16:9). Graphviz draws each page's drawing, cairo makes the
// PDF and pango sets its text. Nothing when Graphviz or cairo cannot.
std::optional<std::string> renderSlides(const Graphviz& graphviz, const Dialogue& dialogue,
                                        const Layout& layout, Paper paper);

}  // namespace picture

#endif
