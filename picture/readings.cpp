/*
 * Maps the state a transcript's reading ended in to text: a state that leaves nothing to draw
 * returns a message led by the input's name and line, the others return an empty string.
 */
#include "readings.h"

#include "names.h"

namespace picture {

namespace {

// Why a graph is too large to be drawn in `format`; `graphHas` says what it has.
std::string sizeProblem(const Format& format, const std::string& graphHas) {
    // Slides point to html and html to dot, so the chain of suggestions ends here with none to
    // offer.
    if (format.kind == Format::Kind::text)
        return "a dot file holds at most " + std::to_string(format.maxVertices) + " vertices; " +
               graphHas;
    if (format.kind == Format::Kind::slides)
        return "slides show at most " + std::to_string(format.maxVertices) + " vertices and " +
               std::to_string(format.maxEdges) + " edges; " + graphHas + ": use -f html";
    return "pictures and pages show at most " + std::to_string(format.maxVertices) +
           " vertices and " + std::to_string(format.maxEdges) + " edges; " + graphHas +
           ": use -f dot";
}

}  // namespace

std::string nameOf(const std::string& input) {
    return input.empty() ? "standard input" : escapedForMessage(input);
}

std::string readingProblem(const Reading& reading, const std::string& input, const Format& format,
                           std::string& note) {
    const std::string where = nameOf(input) + ":" + std::to_string(reading.line) + ": ";
    using State = Reading::State;
    switch (reading.state) {
        case State::notATranscript:
            return where + "not a transcript of graph-reversal: expected " + reading.detail;
        case State::noGraph:
            return where + reading.detail;
        case State::tooLarge:
            return where + sizeProblem(format, reading.detail);
        // The detail goes out without the name and line, and the empty return still means
        // drawable, so a caller has to look at `note` too.
        case State::cutShort:
            note = reading.detail;
            break;
        case State::whole:
            break;
    }
    return "";
}

}  // namespace picture
