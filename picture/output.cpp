#include "output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace picture {

namespace {

namespace fs = std::filesystem;

std::string cannotWrite(const std::string& what, int cause) {
    return "cannot write " + what + ": " + std::strerror(cause);
}

// Writes all of `bytes` to `fd`; false, with errno set, when a write fails.
bool writeAll(int fd, const std::string& bytes) {
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = write(fd, at, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        at += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

std::string writeDirectly(const std::string& path, const std::string& bytes) {
    std::FILE* const out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return cannotWrite(path, errno);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    int cause = ok ? 0 : errno;
    if (std::fclose(out) != 0 && ok) {
        ok = false;
        cause = errno;
    }
    return ok ? "" : cannotWrite(path, cause);
}

// The mode of a new file: what the umask leaves of read and write for all.
mode_t newFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string writeFile(const std::string& path, const std::string& bytes) {
    std::error_code error;
    const fs::file_status there = fs::status(path, error);  // that of a link's target
    if (fs::is_directory(there)) return cannotWrite(path, EISDIR);
    const bool exists = fs::exists(there);
    if (exists && !fs::is_regular_file(there)) return writeDirectly(path, bytes);

    const fs::path target = exists ? fs::canonical(path, error) : fs::path(path);
    // A short name of its own, so that it fits wherever the target's name does.
    std::string aside = (target.parent_path() / ".graph-picture-XXXXXX").string();
    const int fd = mkstemp(aside.data());
    if (fd < 0) return cannotWrite(path, errno);
    const mode_t mode = exists ? static_cast<mode_t>(there.permissions()) : newFileMode();
    bool ok = fchmod(fd, mode) == 0 && writeAll(fd, bytes) && fsync(fd) == 0;
    int cause = ok ? 0 : errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        cause = errno;
    }
    if (ok && std::rename(aside.c_str(), target.c_str()) != 0) {
        ok = false;
        cause = errno;
    }
    if (ok) return "";
    static_cast<void>(std::remove(aside.c_str()));
    return cannotWrite(path, cause);
}

std::string writeStandardOutput(const std::string& bytes) {
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    if (!written || std::fflush(stdout) != 0) return cannotWrite("standard output", errno);
    return "";
}

}  // namespace picture
