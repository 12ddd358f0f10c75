// Where graph-picture puts a drawing, once it is made whole in memory: as
// the shell's `>` would put it, but never a part of it, and never over the
// transcript being read.
#ifndef PICTURE_OUTPUT_H
#define PICTURE_OUTPUT_H

#include <string>

namespace picture {

// Writes `bytes` where `path` says. Returns why it failed, in one line, or "".
//
// "" is standard output; /dev/stdout, /dev/stderr, /dev/fd/N and
// /proc/self/fd/N are that open descriptor, written where it stands. Any
// other path is followed through its symbolic links, a dangling one to the
// file it names, which is made; a loop is refused. A device or a pipe is
// written to directly. A regular file that may not be written is refused.
//
// A new file, or one with one name whose owner and group can be kept, is
// written beside it and renamed over it once complete and on disk, with its
// mode (less set-user-id and set-group-id); a new file gets what the umask
// leaves of 0666. A failure, or SIGINT, SIGTERM or SIGHUP meanwhile, removes
// what was written beside it and leaves the file as it was; the signal then
// ends the program as it would have. A file with several names, or one whose
// owner or directory this user cannot have a new file with, is written in
// place, so that it stays the same file: its set-id bits are taken off and
// its room reserved first, so that a bit this user may not take off, a full
// disk or a size limit still leaves it as it was.
std::string writeOutput(const std::string& path, const std::string& bytes);

// Whether writing to `output`, as writeOutput takes it, would write over the
// regular file that `input` names ("": standard input).
bool writesOver(const std::string& output, const std::string& input);

}  // namespace picture

#endif
