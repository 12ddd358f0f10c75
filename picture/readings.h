// The words in which graph-picture states what the reader found in a
// transcript: the same for a page written to a file and for one served live.
#ifndef PICTURE_READINGS_H
#define PICTURE_READINGS_H

#include <string>

#include "formats.h"
#include "transcript.h"

namespace picture {

// The transcript's name in a one-line message: "standard input" for "".
std::string nameOf(const std::string& input);

// What `reading` of the transcript `input` found, for `format`, in one line:
// why nothing can be drawn, or "" with `note` set to what is said of a
// transcript cut short (and left as it was for a whole one).
std::string readingProblem(const Reading& reading, const std::string& input, const Format& format,
                           std::string& note);

}  // namespace picture

#endif
