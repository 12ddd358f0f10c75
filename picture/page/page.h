// The step-through page: one self-contained HTML file that walks through a
// dialogue, drawn by Graphviz, with the listing of every step beside it.
#ifndef PICTURE_PAGE_H
#define PICTURE_PAGE_H

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "dialogue.h"

namespace picture {

// The drawing's edges come in blocks of this many pairs, in their order: the
// page shows and hides a whole block at once, and single edges only in the
// block where a step stands.
constexpr std::size_t pairsPerBlock = 64;

// What a page served live says of its session.
struct LiveState {
    bool complete = false;  // the input has ended
    std::string note;       // the reader's or the drawing's note, "" when none
};

// Writes the page of `dialogue`. `drawing` is Graphviz's SVG element (from
// "<svg" to "</svg>") of every vertex and of the route of every added pair,
// pair k's (from 0, as in dialogue.pairs) an element with the id ids.h gives
// it, "b-e<k>", and class "edge", in the block (a group of class "block") of
// its pairs. The page draws the reversed
// graph from a copy of it that it makes when it is first idle or shows the reversal, its ids begun
// with "a-" for "b-". `name` names the transcript (a file's name, or "standard input") in the
// page's title; it is data, and can put no markup into the page. A page
// served live says so, and what `live` says of its session; a file's has no
// `live`.
void writePage(std::ostream& out, const Dialogue& dialogue, const std::string& name,
               const std::string& drawing, const LiveState* live = nullptr);

// The page's data block, the JSON object that writePage writes for these.
std::string dialogueJson(const Dialogue& dialogue, const std::string& name,
                         const LiveState* live = nullptr);

// `text` as a JSON string that is safe inside the page's data block.
std::string jsonString(const std::string& text);

// The Content-Security-Policy of a page served live, in its meta and its
// header: the page's own style and script, by their hashes, and the events
// of the server that served it, but nothing else.
std::string livePolicy();

}  // namespace picture

#endif
