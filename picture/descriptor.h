// Writing to a file descriptor, for the output and for a child's result,
// and owning one.
#ifndef PICTURE_DESCRIPTOR_H
#define PICTURE_DESCRIPTOR_H

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace picture {

// Writes all of `bytes` to `fd` where it stands, however few each write
// takes and whatever signal interrupts it; false, with errno set, when a
// write fails.
inline bool writeAll(int fd, const char* at, std::size_t left) {
    while (left > 0) {
        const ssize_t written = write(fd, at, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        at += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

inline bool writeAll(int fd, const std::string& bytes) {
    return writeAll(fd, bytes.data(), bytes.size());
}

// A file descriptor, closed with this object; -1 for none.
class Descriptor {
    int fd;

public:
    explicit Descriptor(int owned = -1) : fd(owned) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd; }
    // Closes the descriptor held, if any, and holds `owned` instead.
    void reset(int owned = -1) {
        if (fd >= 0) close(fd);
        fd = owned;
    }
};

}  // namespace picture

#endif
