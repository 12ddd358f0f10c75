// The drawing of a session that is still being typed. Its vertices are
// placed once, from their count alone, before any edge is known, and never
// move after: each new pair's edge is routed on those places, so that the
// drawing grows without a vertex jumping. Graphviz works in a child process,
// so that its crash or hang costs only that drawing.
#ifndef PICTURE_LIVE_DRAWING_H
#define PICTURE_LIVE_DRAWING_H

#include <string>

#include "dialogue.h"

namespace picture {

class LiveDrawing {
public:
    // Places `vertexCount` vertices, which then stand there for the rest of the session.
    explicit LiveDrawing(int vertexCount);

    // The page's drawing of `dialogue`, the session so far on this drawing's vertices (its
    // vertexCount is theirs): the SVG element, from "<svg" to "</svg>", that writePage takes,
    // with the route of every added pair. Returns why it failed, in one line, or "".
    std::string draw(const Dialogue& dialogue, std::string& svg);

    // Why the drawing is plainer than the page's (straight edges for a graph too large to
    // route live, say), for the page to say once; empty when it is not.
    const std::string& note() const { return note_; }

private:
    int vertexCount_;
    std::string note_;
};

}  // namespace picture

#endif
