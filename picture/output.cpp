#include "output.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "descriptor.h"
#include "names.h"

namespace picture {

namespace {

// As many symbolic links as Linux follows in one name.
const int maxLinks = 40;

std::string cannotWrite(const std::string& what, int cause) {
    return "cannot write " + shown(what) + ": " + std::strerror(cause);
}

// The descriptor that `path` names, as the shell's redirections know such
// names; -1 when it names none.
int descriptorNamed(const std::string& path) {
    if (path == "/dev/stdout") return STDOUT_FILENO;
    if (path == "/dev/stderr") return STDERR_FILENO;
    for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        const std::string number = path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : "";
        if (!number.empty() && number.size() < 10 &&
            number.find_first_not_of("0123456789") == std::string::npos)
            return std::stoi(number);
    }
    return -1;
}

// The directory that holds the file `name` names.
std::string directoryOf(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : name.substr(0, slash);
}

// SIGXFSZ ignored while this object lives, so that a write past the
// file-size limit fails with EFBIG, to be reported, instead of ending the
// program with nothing said.
class FileSizeSignalIgnored {
    struct sigaction previous {};

public:
    FileSizeSignalIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &previous);
    }
    ~FileSizeSignalIgnored() { sigaction(SIGXFSZ, &previous, nullptr); }
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;
};

// The signals that end the program while a file is written beside the one
// it replaces.
constexpr std::array<int, 3> endingSignals{SIGINT, SIGTERM, SIGHUP};

// The file written beside the one it replaces, for the handler below: its
// name is in place before the handler can run, since a handler may call
// nothing that allocates.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the handler's only way in
std::array<char, PATH_MAX> asideName{};
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): as above
volatile std::sig_atomic_t asideExists = 0;

// Removes the file written aside, then ends the program by `signal`, as it
// would have ended without this handler.
void removeAsideAndEnd(int signal) {
    if (asideExists != 0) unlink(asideName.data());
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
    // Blocked until the handler returns, then delivered with its default action.
    static_cast<void>(raise(signal));
}

// The ending signals held back while this object lives, so that the file
// written aside and what the handler knows of it change together.
class EndingSignalsHeld {
    sigset_t previous{};

public:
    EndingSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : endingSignals) sigaddset(&held, signal);
        sigprocmask(SIG_BLOCK, &held, &previous);
    }
    ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &previous, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
};

// A new file in `directory`, to be renamed over the file it replaces:
// removed with this object unless it was renamed, and by an ending signal
// meanwhile. There is one at a time.
class AsideFile {
    int fd = -1;
    bool made = false;
    std::array<struct sigaction, endingSignals.size()> previous{};

public:
    explicit AsideFile(const std::string& directory) {
        // A short name of its own, so that it fits wherever the target's name does.
        const std::string name = directory + "/.graph-picture-XXXXXX";
        if (name.size() >= asideName.size()) {
            errno = ENAMETOOLONG;
            return;
        }
        const EndingSignalsHeld held;
        *std::copy(name.begin(), name.end(), asideName.begin()) = '\0';
        fd = mkstemp(asideName.data());
        if (fd < 0) return;
        made = true;
        asideExists = 1;
        struct sigaction removing {};
        removing.sa_handler = removeAsideAndEnd;
        sigemptyset(&removing.sa_mask);
        for (const int signal : endingSignals) sigaddset(&removing.sa_mask, signal);
        for (std::size_t i = 0; i < endingSignals.size(); ++i) {
            sigaction(endingSignals.at(i), nullptr, &previous.at(i));
            // An ignored signal, under nohup say, stays ignored.
            if (previous.at(i).sa_handler != SIG_IGN)
                sigaction(endingSignals.at(i), &removing, nullptr);
        }
    }
    ~AsideFile() {
        if (!made) return;
        const EndingSignalsHeld held;
        if (fd >= 0) close(fd);
        if (asideExists != 0) unlink(asideName.data());
        asideExists = 0;
        for (std::size_t i = 0; i < endingSignals.size(); ++i)
            sigaction(endingSignals.at(i), &previous.at(i), nullptr);
    }
    AsideFile(const AsideFile&) = delete;
    AsideFile& operator=(const AsideFile&) = delete;

    bool ok() const { return fd >= 0; }
    int descriptor() const { return fd; }

    // Closes the file and renames it over `target`; false, with errno set,
    // when either fails.
    bool closeOnto(const std::string& target) {
        const EndingSignalsHeld held;
        const int closing = close(fd);
        fd = -1;
        if (closing != 0 || std::rename(asideName.data(), target.c_str()) != 0) return false;
        asideExists = 0;
        return true;
    }
};

std::string writeDescriptor(int fd, const std::string& name, const std::string& bytes) {
    const FileSizeSignalIgnored ignored;
    return writeAll(fd, bytes) ? "" : cannotWrite(name, errno);
}

// Closes `fd`, keeping the first failure: `problem` if there was one, else
// that of closing.
std::string closed(int fd, const std::string& path, const std::string& problem) {
    if (close(fd) != 0 && problem.empty()) return cannotWrite(path, errno);
    return problem;
}

// Opens the file `target` names to write where it starts, keeping what it
// holds; -1, with errno set, when it cannot.
int openToWrite(const std::string& target) {
    return open(target.c_str(), O_WRONLY | O_CLOEXEC);  // NOLINT(cppcoreguidelines-pro-type-vararg)
}

std::string writeDevice(const std::string& path, const std::string& target,
                        const std::string& bytes) {
    const int fd = openToWrite(target);
    if (fd < 0) return cannotWrite(path, errno);
    return closed(fd, path, writeDescriptor(fd, path, bytes));
}

// Follows `path` through its symbolic links, as open() would: `target` is
// the name of the file it comes to, and `there` that file's status when
// `exists`.
std::string followLinks(const std::string& path, std::string& target, struct stat& there,
                        bool& exists) {
    target = path;
    for (int links = 0;; ++links) {
        exists = lstat(target.c_str(), &there) == 0;
        if (!exists) return errno == ENOENT ? "" : cannotWrite(path, errno);
        if (!S_ISLNK(there.st_mode)) return "";
        if (links == maxLinks) return cannotWrite(path, ELOOP);
        std::array<char, PATH_MAX> link{};
        const ssize_t length = readlink(target.c_str(), link.data(), link.size());
        if (length < 0) return cannotWrite(path, errno);
        if (static_cast<std::size_t>(length) == link.size()) return cannotWrite(path, ENAMETOOLONG);
        const std::string next(link.data(), static_cast<std::size_t>(length));
        target = next[0] == '/' ? next : directoryOf(target).append("/").append(next);
    }
}

// The bits of an old file's mode that its new content keeps: never
// set-user-id or set-group-id, which were granted to the old program.
mode_t keptMode(mode_t mode) { return mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID); }

// The mode of a new file: what the umask leaves of read and write for all.
mode_t newFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool inMyGroups(gid_t group) {
    if (group == getegid()) return true;
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(count, 0)));
    groups.resize(static_cast<std::size_t>(std::max(getgroups(count, groups.data()), 0)));
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// Whether `old`, named `target`, can be replaced by a new file that is the
// same to its users: it has no other name, its owner and group can be given
// to a new file, and its directory takes one.
bool replaceable(const std::string& target, const struct stat& old) {
    const bool ownerKept = geteuid() == 0 || (old.st_uid == geteuid() && inMyGroups(old.st_gid));
    return old.st_nlink == 1 && ownerKept &&
           faccessat(AT_FDCWD, directoryOf(target).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Gives the file open as `fd` what the file it replaces is: its owner,
// group and mode, or a new file's mode when there was none (`old` null).
bool takeOver(int fd, const struct stat* old) {
    if (old == nullptr) return fchmod(fd, newFileMode()) == 0;
    return fchown(fd, old->st_uid, old->st_gid) == 0 && fchmod(fd, keptMode(old->st_mode)) == 0;
}

std::string replace(const std::string& path, const std::string& target, const struct stat* old,
                    const std::string& bytes) {
    const FileSizeSignalIgnored ignored;
    AsideFile aside(directoryOf(target));
    const bool written = aside.ok() && takeOver(aside.descriptor(), old) &&
                         writeAll(aside.descriptor(), bytes) && fsync(aside.descriptor()) == 0 &&
                         aside.closeOnto(target);
    return written ? "" : cannotWrite(path, errno);
}

// Makes room for `size` bytes in the file open as `fd` without changing
// what it holds; false, with errno set, when the disk or the file-size
// limit has no such room. Where the file system cannot reserve, the writes
// find out.
bool reserve(int fd, std::size_t size) {
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        size > limit.rlim_cur) {
        errno = EFBIG;
        return false;
    }
    return size == 0 || fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0 ||
           errno == EOPNOTSUPP;
}

bool hasSetId(mode_t mode) { return keptMode(mode) != (mode & 07777); }

// Takes the set-id bits off the file open as `fd` while it still holds its
// old content, so that the new content never carries them. Its owner (or
// root) may change its mode; for anyone else the kernel clears what a write
// by them would, and a truncation to the size the file has makes it do so
// without changing a byte. False, with errno set, when bits are left that
// this writer may not take off.
bool dropSetId(int fd) {
    struct stat now {};
    if (fstat(fd, &now) != 0) return false;
    if (!hasSetId(now.st_mode) || fchmod(fd, keptMode(now.st_mode)) == 0) return true;
    if (errno != EPERM || ftruncate(fd, now.st_size) != 0 || fstat(fd, &now) != 0) return false;
    errno = EPERM;
    return !hasSetId(now.st_mode);
}

std::string writeInPlace(const std::string& path, const std::string& target,
                         const std::string& bytes) {
    const FileSizeSignalIgnored ignored;
    const int fd = openToWrite(target);
    if (fd < 0) return cannotWrite(path, errno);
    const bool written = dropSetId(fd) && reserve(fd, bytes.size()) && writeAll(fd, bytes) &&
                         ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && fsync(fd) == 0;
    return closed(fd, path, written ? "" : cannotWrite(path, errno));
}

std::string writeFile(const std::string& path, const std::string& bytes) {
    std::string target;
    struct stat old {};
    bool exists = false;
    std::string problem = followLinks(path, target, old, exists);
    if (!problem.empty()) return problem;
    if (!exists) return replace(path, target, nullptr, bytes);
    if (S_ISDIR(old.st_mode)) return cannotWrite(path, EISDIR);
    if (!S_ISREG(old.st_mode)) return writeDevice(path, target, bytes);
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return cannotWrite(path, errno);
    return replaceable(target, old) ? replace(path, target, &old, bytes)
                                    : writeInPlace(path, target, bytes);
}

}  // namespace

std::string writeOutput(const std::string& path, const std::string& bytes) {
    if (path.empty()) return writeDescriptor(STDOUT_FILENO, "standard output", bytes);
    const int fd = descriptorNamed(path);
    return fd >= 0 ? writeDescriptor(fd, path, bytes) : writeFile(path, bytes);
}

bool writesOver(const std::string& output, const std::string& input) {
    struct stat read {};
    const int readFrom = input.empty() ? fstat(STDIN_FILENO, &read) : stat(input.c_str(), &read);
    if (readFrom != 0 || !S_ISREG(read.st_mode)) return false;
    struct stat written {};
    const int fd = output.empty() ? STDOUT_FILENO : descriptorNamed(output);
    const int found = fd >= 0 ? fstat(fd, &written) : stat(output.c_str(), &written);
    return found == 0 && written.st_dev == read.st_dev && written.st_ino == read.st_ino;
}

}  // namespace picture
