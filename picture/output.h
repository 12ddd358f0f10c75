// Where graph-picture puts a drawing, once it is made: a file, written whole
// or not at all, or standard output.
#ifndef PICTURE_OUTPUT_H
#define PICTURE_OUTPUT_H

#include <string>

namespace picture {

// Writes `bytes` to the file `path` names. A regular file, new or old, is
// written beside it first and renamed over it only once complete, with the
// old file's mode, so that a failure leaves what was there as it was; a
// symbolic link is followed to the file it names. What else stands there, a
// device or a pipe, is written to directly. Returns why it failed, or "".
std::string writeFile(const std::string& path, const std::string& bytes);

// Writes `bytes` to standard output. Returns why it failed, or "".
std::string writeStandardOutput(const std::string& bytes);

}  // namespace picture

#endif
