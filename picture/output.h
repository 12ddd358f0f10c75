// Where graph-picture puts a drawing, once it is made whole in memory: as
// the shell's `>` would put it, but never a part of it, and never over the
// transcript being read.
#ifndef PICTURE_OUTPUT_H
#define PICTURE_OUTPUT_H

#include <string>

namespace picture {

// Writes `bytes` where `path` says. Returns why it failed, in one line, or "".
//
// "" is standard output; a path to one of this program's descriptors, in
// any spelling of /dev/fd, /proc/self/fd or /proc/thread-self/fd (which
// /dev/stdout and /dev/stderr lead to), is that descriptor, written where it
// stands. Any other path is followed through its symbolic links, a dangling
// one to the file it names, which is made; a loop is refused; a link whose
// text does not name what it leads to is never followed as text. A device or
// a pipe is written to directly. A regular file that may not be written is
// refused.
//
// A new file, or one with one name whose owner, group, ACL and attributes
// can be kept, is written beside it, unnamed where the file system allows
// it, and renamed over it once complete and on disk, with its mode (less
// set-user-id and set-group-id); a new file gets what the umask or the
// directory's default ACL leaves of 0666. A failure, or a signal meanwhile,
// leaves nothing of what was written beside it and the file as it was; the
// signal then ends the program as it would have. Any other file is written
// in place, so that it stays the same file: locked against another writer in
// place, its set-id bits taken off and its room made first, so that a bit
// this user may not take off, a full disk or a size limit still leaves it as
// it was, and with the signals that end the program held until it is the
// whole drawing. Where room cannot be made sure of, it is refused.
std::string writeOutput(const std::string& path, const std::string& bytes);

// Whether writing to `output`, as writeOutput takes it, would write over the
// regular file that `input` names ("": standard input).
bool writesOver(const std::string& output, const std::string& input);

}  // namespace picture

#endif
