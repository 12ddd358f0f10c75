#include "live_drawing.h"

#include "drawing.h"
#include "formats.h"

namespace picture {

// For now the live drawing is the file page's, laid out anew for each step:
// its vertices may move between steps.
LiveDrawing::LiveDrawing(int vertexCount) : vertexCount_(vertexCount) {}

std::string LiveDrawing::draw(const Dialogue& dialogue, std::string& svg) {
    if (dialogue.vertexCount != vertexCount_) return "the live drawing has other vertices";
    Drawing page;
    std::string problem = picture::draw(*formatNamed("html"), dialogue, "", {}, page);
    if (!problem.empty()) return problem;
    const std::size_t start = page.bytes.find("<svg");
    const std::string closing = "</svg>";
    const std::size_t end = page.bytes.find(closing, start);
    if (start == std::string::npos || end == std::string::npos)
        return "the page's drawing holds no svg";
    svg = page.bytes.substr(start, end + closing.size() - start);
    note_ = page.note;
    return "";
}

}  // namespace picture
