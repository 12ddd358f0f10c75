#include "drawing.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <sstream>
#include <utility>

#include "graphviz.h"
#include "isolated.h"
#include "layout.h"
#include "render.h"
#ifdef GRAPH_SLIDES
#include "slides.h"
#endif

namespace picture {

namespace {

// What each child may take, side by side, in processor time, which load and
// a stopped job leave alone, and on the clock, only against a child that
// waits for ever. The drawing's: far more than the largest picture takes,
// and the memory it needs, to tell a child that ran out of it from one that
// crashed: cgraph takes about 280 bytes a vertex and, with its attributes,
// some 200 an edge; the text made from them is smaller.
constexpr std::chrono::seconds drawingCpu{120};
constexpr std::chrono::minutes drawingClock{10};
const std::size_t bytesPerVertex = 280;
const std::size_t bytesPerEdge = 200;
// Each routing's: dot takes a fifth of a second of processor time on the
// largest graph it routes.
constexpr Budget routingBudget{std::chrono::seconds(4), std::chrono::seconds(120),
                               std::size_t{64} << 20};

Budget drawingBudget(GraphSize size) {
    return {drawingCpu, drawingClock,
            bytesPerVertex * static_cast<std::size_t>(size.vertices) +
                bytesPerEdge * static_cast<std::size_t>(size.edges)};
}

// What the child hands back when it ran to its end.
struct Reply {
    enum class Status {
        drawn,         // `bytes` holds the drawing, `note` the layout's note
        cannotRender,  // this installation of Graphviz has no renderer for the format
        outOfMemory,   // the drawing could not be had in memory
    };
    Status status = Status::drawn;
    std::string note;
    std::string bytes;
};

// A reply as the bytes that the child hands back: its status and the note's
// length on a line, then the note and the drawing.
std::string encoded(const Reply& reply) {
    return std::to_string(static_cast<int>(reply.status)) + ' ' +
           std::to_string(reply.note.size()) + '\n' + reply.note + reply.bytes;
}

std::optional<Reply> decoded(std::string&& bytes) {
    const std::size_t headEnd = bytes.find('\n');
    if (headEnd == std::string::npos) return std::nullopt;
    std::istringstream head(bytes.substr(0, headEnd));
    int status = -1;
    std::size_t noteLength = 0;
    head >> status >> noteLength;
    const std::size_t start = headEnd + 1;
    if (!head || status < 0 || status > static_cast<int>(Reply::Status::outOfMemory) ||
        noteLength > bytes.size() - start)
        return std::nullopt;
    Reply reply;
    reply.status = static_cast<Reply::Status>(status);
    reply.note = bytes.substr(start, noteLength);
    reply.bytes = std::move(bytes.erase(0, start + noteLength));
    return reply;
}

// What the child does: the drawing in `format`, or nothing when Graphviz
// could not lay out or render it.
std::optional<Reply> drawnInChild(const Format& format, const Dialogue& dialogue,
                                  const std::string& name, Print print, GraphSize size) {
    Reply reply;
    if (format.kind == Format::Kind::text) {
        // Written to memory, the text fails only where the memory does.
        std::optional<std::string> dot = dotText(dialogue);
        if (!dot) reply.status = Reply::Status::outOfMemory;
        reply.bytes = std::move(dot).value_or("");
        return reply;
    }
    const Graphviz graphviz;
    if (!graphviz.ok()) return std::nullopt;
    // A deck's pages are drawn by the renderer of pdf.
    const char* const renderer = format.kind == Format::Kind::slides ? "pdf" : format.name;
    if (format.kind != Format::Kind::page && !graphviz.renders(renderer)) {
        reply.status = Reply::Status::cannotRender;
        return reply;
    }
    // Waited for once the drawing is made: the routings not kept end
    // meanwhile.
    Isolated routings;
    const std::optional<Layout> layout = layOut(graphviz, dialogue, size, routingBudget, routings);
    if (!layout) return std::nullopt;
    std::optional<std::string> drawing;
    switch (format.kind) {
        case Format::Kind::page:
            drawing = renderPage(graphviz, dialogue, name, *layout);
            break;
        case Format::Kind::slides:
#ifdef GRAPH_SLIDES
            drawing = renderSlides(graphviz, dialogue, *layout, print.paper);
#endif
            break;
        case Format::Kind::raster:
            drawing =
                renderPicture(graphviz, format.name, {print.dpi}, Paper::own, dialogue, *layout);
            break;
        default:
            drawing =
                renderPicture(graphviz, format.name, std::nullopt, print.paper, dialogue, *layout);
            break;
    }
    if (!drawing) reply.status = Reply::Status::cannotRender;
    reply.note = layout->note;
    reply.bytes = std::move(drawing).value_or("");
    return reply;
}

// Why a drawing in `format` failed, in one line.
std::string attemptProblem(Attempt::Outcome outcome) {
    using Outcome = Attempt::Outcome;
    switch (outcome) {
        case Outcome::done:
        case Outcome::failed:
            return "Graphviz could not lay out or render the graph";
        case Outcome::outOfMemory:
            return "out of memory drawing the graph; nothing was written";
        case Outcome::crashed:
            return "Graphviz crashed drawing the graph; nothing was written";
        case Outcome::outOfCpu:
            return "Graphviz took more than " + std::to_string(drawingCpu.count()) +
                   " seconds of processor time to draw the graph; nothing was written";
        case Outcome::timedOut:
            return "Graphviz was still drawing the graph at the wall-clock limit of " +
                   std::to_string(drawingClock.count()) + " minutes; nothing was written";
        case Outcome::notStarted:
            break;
    }
    return "no process could be started to draw the graph";
}

std::string replyProblem(const Reply& reply, const Format& format) {
    switch (reply.status) {
        case Reply::Status::drawn:
            break;
        case Reply::Status::cannotRender:
            return std::string("this installation of Graphviz cannot render ") + format.name;
        case Reply::Status::outOfMemory:
            return attemptProblem(Attempt::Outcome::outOfMemory);
    }
    return "";
}

}  // namespace

std::string draw(const Format& format, const Dialogue& dialogue, const std::string& name,
                 Print print, Drawing& drawing) {
#ifndef GRAPH_SLIDES
    if (format.kind == Format::Kind::slides)
        return "this graph-picture was built without cairo and pango, which make slides";
#endif
    const GraphSize size = sizeOf(dialogue);
    const Budget budget = drawingBudget(size);
    drawing.drawer = std::make_unique<Isolated>();
    Attempt attempt = drawing.drawer->wait(drawing.drawer->start(
        [&](std::string& bytes) {
            const std::optional<Reply> reply = drawnInChild(format, dialogue, name, print, size);
            if (reply) bytes = encoded(*reply);
            return reply.has_value();
        },
        budget.clock, budget.memoryNeeded, budget.cpu));
    std::optional<Reply> reply = attempt.outcome == Attempt::Outcome::done
                                     ? decoded(std::move(attempt.bytes))
                                     : std::nullopt;
    if (!reply) return attemptProblem(attempt.outcome);
    std::string problem = replyProblem(*reply, format);
    if (!problem.empty()) return problem;
    drawing.note = std::move(reply->note);
    drawing.bytes = std::move(reply->bytes);
    return "";
}

}  // namespace picture
