// How graph-picture shows a name the user gave it, a file's or an option's,
// inside a one-line message.
#ifndef PICTURE_NAMES_H
#define PICTURE_NAMES_H

#include <string>

namespace picture {

// `name` with every backslash doubled and written as an escape (\n, \t, \r
// or \xHH for each of its bytes) wherever a terminal could act on it: a
// control character, C0 or C1, a character that reorders or breaks the
// line, or a byte that is not UTF-8. A message stays one line, shows what
// it says, and the name can still be told from any other.
std::string escapedForMessage(const std::string& name);

}  // namespace picture

#endif
