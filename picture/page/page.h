// The step-through page: one self-contained HTML file that walks through a
// dialogue, drawn by Graphviz, with the listing of every step beside it.
#ifndef PICTURE_PAGE_H
#define PICTURE_PAGE_H

#include <ostream>
#include <string>

#include "transcript.h"

namespace picture {

// Writes the page of `dialogue`. `before` is Graphviz's SVG element (from
// "<svg" to "</svg>") of every vertex and of the edge of every added pair,
// the edge of pair k (from 0, as in dialogue.pairs) in a group with id
// "b-e<k>"; `after` draws the same vertices at the same places with the
// reversed edges, the reversal of pair k's edge with id "a-e<k>", and is
// empty when the dialogue is not reversed; the page carries it as data in a
// script block, so it must hold no "</script", and makes it into elements
// when it is first idle or shows the reversal. `name` names the transcript (a
// file's name, or "standard input") in the page's title; it is data, and can
// put no markup into the page.
void writePage(std::ostream& out, const Dialogue& dialogue, const std::string& name,
               const std::string& before, const std::string& after);

}  // namespace picture

#endif
