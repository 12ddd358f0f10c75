// How graph-picture shows a name the user gave it, a file's or an option's,
// inside a one-line message.
#ifndef PICTURE_NAMES_H
#define PICTURE_NAMES_H

#include <string>

namespace picture {

// `name` with every control character written as an escape (\n, \t, \r or
// \xHH) and every backslash doubled, so that a message stays one line and
// the name can still be told from any other.
std::string shown(const std::string& name);

}  // namespace picture

#endif
