#include "output.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "descriptor.h"
#include "names.h"

namespace picture {

namespace {

// As many symbolic links as Linux follows in one name.
const int maxLinks = 40;

std::string cannotWrite(const std::string& what, int cause) {
    return "cannot write " + escapedForMessage(what) + ": " + std::strerror(cause);
}

// The directory that holds the file `name` names.
std::string directoryOf(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : name.substr(0, slash);
}

// The last part of `name`, the file's name in its directory.
std::string baseOf(const std::string& name) { return name.substr(name.rfind('/') + 1); }

// The directory, as the kernel names it, that lists this program's open
// descriptors: a process's or, for /proc/thread-self, a thread's.
bool isOwnDescriptorDirectory(const std::string& directory) {
    std::array<char, PATH_MAX> real{};
    if (realpath(directory.c_str(), real.data()) == nullptr) return false;
    const std::string process = "/proc/" + std::to_string(getpid());
    const std::string found = real.data();
    if (found == process + "/fd") return true;
    const std::string tasks = process + "/task/";
    return found.rfind(tasks, 0) == 0 && found.size() > tasks.size() + 3 &&
           found.compare(found.size() - 3, 3, "/fd") == 0 &&
           found.substr(tasks.size(), found.size() - 3 - tasks.size())
                   .find_first_not_of("0123456789") == std::string::npos;
}

// The descriptor of this program's that `name` is an entry for, in any
// spelling of /dev/fd or /proc/self/fd; -1 when it is none.
int ownDescriptor(const std::string& name) {
    const std::string number = baseOf(name);
    if (number.empty() || number.size() > 9 ||
        number.find_first_not_of("0123456789") != std::string::npos ||
        !isOwnDescriptorDirectory(directoryOf(name)))
        return -1;
    return std::stoi(number);
}

// Every signal that ends the program unless it is caught, but SIGTRAP, which
// debuggers use, and SIGXFSZ, which the program ignores.
const std::vector<int>& endingSignals() {
    static const std::vector<int> signals = [] {
        std::vector<int> all{SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGABRT, SIGBUS,  SIGFPE,
                             SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT,
                             SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
        for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) all.push_back(signal);
        return all;
    }();
    return signals;
}

// The ending signals held back while this object lives, then acted on, so
// that what they would interrupt is done whole first.
class EndingSignalsHeld {
    sigset_t previous{};

public:
    EndingSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : endingSignals()) sigaddset(&held, signal);
        sigprocmask(SIG_BLOCK, &held, &previous);
    }
    ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &previous, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
};

// The name of the file written aside while it has one, for the handler
// below, which may call nothing that allocates: the descriptor of its
// directory, and its name there.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the handler's only way in
std::array<char, 32> asideName{};
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): as above
volatile std::sig_atomic_t asideDirectory = -1;
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): as above
volatile std::sig_atomic_t asideNamed = 0;

// Removes the file written aside, then ends the program by `signal`, as it
// would have ended without this handler.
void removeAsideAndEnd(int signal) {
    if (asideNamed != 0) unlinkat(asideDirectory, asideName.data(), 0);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
    // Blocked until the handler returns, then delivered with its default action.
    static_cast<void>(raise(signal));
}

// A name for the file aside that no other file is likely to have.
void makeAsideName(unsigned attempt) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned long mixed = static_cast<unsigned long>(now.tv_nsec) ^
                          (static_cast<unsigned long>(getpid()) << 8U) ^ (attempt * 7919UL);
    const std::string prefix = ".graph-picture-";
    const char* const hex = "0123456789abcdef";
    char* at = std::copy(prefix.begin(), prefix.end(), asideName.begin());
    for (int digit = 0; digit < 6; ++digit, mixed >>= 4U) *at++ = hex[mixed & 0xfU];
    *at = '\0';
}

// Gives the unnamed file open as `fd` a name of its own in `directory`.
bool nameUnnamed(int directory, int fd) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        makeAsideName(attempt);
        if (linkat(AT_FDCWD, self.c_str(), directory, asideName.data(), AT_SYMLINK_FOLLOW) == 0) {
            asideNamed = 1;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

// A new file in `directory`, to be renamed over the file it replaces. Where
// the file system can, it has no name until it is complete, so that nothing
// is left of it, whatever ends the program. Elsewhere it is made under a
// short name of its own, removed with this object unless it was renamed,
// and by an ending signal meanwhile. There is one at a time.
class AsideFile {
    int directory = -1;
    int fd = -1;
    std::vector<struct sigaction> previous;

    // Makes the file under a name of its own, with `mode`, removed by an
    // ending signal.
    void makeNamed(mode_t mode) {
        const EndingSignalsHeld held;
        for (unsigned attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            makeAsideName(attempt);
            // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg)
            fd = openat(directory, asideName.data(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd < 0 && errno != EEXIST) return;
        }
        if (fd < 0) return;
        asideNamed = 1;
        struct sigaction removing {};
        removing.sa_handler = removeAsideAndEnd;
        sigemptyset(&removing.sa_mask);
        for (const int signal : endingSignals()) sigaddset(&removing.sa_mask, signal);
        previous.resize(endingSignals().size());
        for (std::size_t i = 0; i < previous.size(); ++i) {
            sigaction(endingSignals().at(i), nullptr, &previous.at(i));
            // An ignored signal, under nohup say, stays ignored.
            if (previous.at(i).sa_handler != SIG_IGN)
                sigaction(endingSignals().at(i), &removing, nullptr);
        }
    }

public:
    // `mode` as open() takes it, which the umask and the directory's default
    // ACL then narrow, as they do for the shell.
    AsideFile(const std::string& directoryName, mode_t mode)
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg)
        : directory(open(directoryName.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {
        if (directory < 0) return;
        asideDirectory = directory;
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg)
        fd = openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        // Kernels before 3.11 say EISDIR.
        if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) makeNamed(mode);
    }
    ~AsideFile() {
        const EndingSignalsHeld held;
        if (fd >= 0) close(fd);
        if (asideNamed != 0) unlinkat(directory, asideName.data(), 0);
        asideNamed = 0;
        for (std::size_t i = 0; i < previous.size(); ++i)
            sigaction(endingSignals().at(i), &previous.at(i), nullptr);
        if (directory >= 0) close(directory);
    }
    AsideFile(const AsideFile&) = delete;
    AsideFile& operator=(const AsideFile&) = delete;

    bool ok() const { return fd >= 0; }
    int descriptor() const { return fd; }

    // Closes the file and renames it over `target`, the name of a file in
    // its directory; false, with errno set, when either fails, and the file
    // is then left unnamed again, or removed.
    bool closeOnto(const std::string& target) {
        const EndingSignalsHeld held;
        const bool named = asideNamed != 0 || nameUnnamed(directory, fd);
        const int closing = close(fd);
        fd = -1;
        if (!named || closing != 0 ||
            renameat(directory, asideName.data(), directory, target.c_str()) != 0)
            return false;
        asideNamed = 0;
        return true;
    }
};

std::string writeDescriptor(int fd, const std::string& name, const std::string& bytes) {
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

// Where a path leads, as open() would follow it.
struct Destination {
    int descriptor = -1;  // this program's own, which the path names
    std::string target;   // else the name of the file it comes to
    bool exists = false;
    struct stat there {};  // that file's status, when it exists
    // The file is reached only through a link whose text is not its name (a
    // descriptor of another program's, say): it is written as it stands.
    bool unnamed = false;
};

// Follows `path` through its symbolic links into `to`.
std::string followLinks(const std::string& path, Destination& to) {
    to.target = path;
    for (int links = 0;; ++links) {
        to.descriptor = ownDescriptor(to.target);
        if (to.descriptor >= 0) return "";
        to.exists = lstat(to.target.c_str(), &to.there) == 0;
        if (!to.exists) return errno == ENOENT ? "" : cannotWrite(path, errno);
        if (!S_ISLNK(to.there.st_mode)) return "";
        if (links == maxLinks) return cannotWrite(path, ELOOP);
        std::array<char, PATH_MAX> link{};
        const ssize_t length = readlink(to.target.c_str(), link.data(), link.size());
        if (length < 0) return cannotWrite(path, errno);
        if (static_cast<std::size_t>(length) == link.size()) return cannotWrite(path, ENAMETOOLONG);
        const std::string text(link.data(), static_cast<std::size_t>(length));
        const std::string next = text[0] == '/' ? text : directoryOf(to.target) + "/" + text;
        // A link the kernel follows to a file that its text does not name,
        // "pipe:[…]" or "… (deleted)", is that file, never a file of that name.
        struct stat reached {};
        struct stat named {};
        if (stat(to.target.c_str(), &reached) == 0 &&
            (stat(next.c_str(), &named) != 0 || named.st_dev != reached.st_dev ||
             named.st_ino != reached.st_ino)) {
            to.there = reached;
            to.unnamed = true;
            return "";
        }
        to.target = next;
    }
}

// The bits of an old file's mode that its new content keeps: never
// set-user-id or set-group-id, which were granted to the old program.
mode_t keptMode(mode_t mode) { return mode & 07777 & ~static_cast<mode_t>(S_ISUID | S_ISGID); }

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

const char* const accessList = "system.posix_acl_access";

// The extended attributes of the file `target` names, their names one after
// another, each ending in a NUL.
bool attributeNames(const std::string& target, std::string& names) {
    for (;;) {
        const ssize_t size = listxattr(target.c_str(), nullptr, 0);
        if (size < 0) return errno == ENOTSUP;  // a file system without any
        names.assign(static_cast<std::size_t>(size), '\0');
        const ssize_t listed = listxattr(target.c_str(), names.data(), names.size());
        if (listed >= 0) {
            names.resize(static_cast<std::size_t>(listed));
            return true;
        }
        if (errno != ERANGE) return false;  // ERANGE: one was added meanwhile
    }
}

// Gives the file open as `fd` the extended attributes of the file `target`
// names, its access ACL among them, and none that the new file inherited
// from its directory's default ACL; false when one cannot be given. A
// capability, like a set-id bit, is for the old program alone.
bool copyAttributes(const std::string& target, int fd) {
    std::string names;
    if (!attributeNames(target, names)) return false;
    bool listed = false;
    for (std::size_t at = 0; at < names.size();) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        if (name == "security.capability") continue;
        listed = listed || name == accessList;
        std::string value;
        ssize_t size = 0;
        do {
            size = getxattr(target.c_str(), name.c_str(), nullptr, 0);
            if (size < 0) return false;
            value.assign(static_cast<std::size_t>(size), '\0');
            size = getxattr(target.c_str(), name.c_str(), value.data(), value.size());
        } while (size < 0 && errno == ERANGE);
        if (size < 0 ||
            fsetxattr(fd, name.c_str(), value.data(), static_cast<std::size_t>(size), 0) != 0)
            return false;
    }
    return listed || fremovexattr(fd, accessList) == 0 || errno == ENODATA || errno == ENOTSUP;
}

// Gives the file open as `fd` what the file `target` it replaces is: its
// owner, group, mode and extended attributes.
bool takeOver(int fd, const std::string& target, const struct stat& old) {
    return fchown(fd, old.st_uid, old.st_gid) == 0 && copyAttributes(target, fd) &&
           fchmod(fd, keptMode(old.st_mode)) == 0;
}

// Writes `bytes` to a new file beside `target` and renames it over it;
// returns why it failed, in one line, or "". `old` is the file there, if
// any (null for none). `inPlace` is set instead where what the file is
// cannot be given to a new one, or its name cannot be renamed over (a file
// mounted there, say), so that it must be written in place.
std::string replace(const std::string& path, const std::string& target, const struct stat* old,
                    const std::string& bytes, bool& inPlace) {
    AsideFile aside(directoryOf(target), old == nullptr ? 0666 : 0600);
    if (!aside.ok()) return cannotWrite(path, errno);
    inPlace = old != nullptr && !takeOver(aside.descriptor(), target, *old);
    if (inPlace) return "";
    if (!writeAll(aside.descriptor(), bytes) || fsync(aside.descriptor()) != 0)
        return cannotWrite(path, errno);
    if (aside.closeOnto(baseOf(target))) return "";
    inPlace = errno == EBUSY || errno == EXDEV;
    return inPlace ? "" : cannotWrite(path, errno);
}

// File systems that write a changed block elsewhere, so that an overwrite
// needs room that nothing reserves.
bool copiesOnWrite(int fd) {
    struct statfs system {};
    if (fstatfs(fd, &system) != 0) return true;
    const auto type = static_cast<unsigned long>(system.f_type);
    return type == BTRFS_SUPER_MAGIC || type == 0x2fc12fc1UL /* ZFS */ ||
           type == 0xca451a4eUL /* bcachefs */;
}

// Makes room for `bytes` in the file open as `fd`, `size` bytes long now,
// without changing what it holds: reserved where the file system reserves,
// else written past its end and flushed, and cut back to `size` when that
// fails. Returns why it cannot, in one line, or "".
std::string makeRoom(int fd, const std::string& path, off_t size, const std::string& bytes) {
    rlimit limit{};
    const auto wanted = static_cast<off_t>(bytes.size());
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        bytes.size() > limit.rlim_cur)
        return cannotWrite(path, EFBIG);
    std::string noPromise = "cannot write " + escapedForMessage(path) +
                            " in place: its file system cannot reserve room for the "
                            "drawing, so it is left as it was";
    if (copiesOnWrite(fd)) return noPromise;
    if (bytes.empty()) return "";
    if (fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, wanted) == 0) {
        // Blocks shared with a copy (a reflink) need room of their own too.
        const off_t shared = std::min(size, wanted);
        if (shared == 0 || fallocate(fd, FALLOC_FL_UNSHARE_RANGE, 0, shared) == 0 ||
            errno == EOPNOTSUPP || errno == EINVAL)
            return "";
        return cannotWrite(path, errno);
    }
    if (errno != EOPNOTSUPP) return cannotWrite(path, errno);
    // A hole that the drawing would fill needs room that only writing finds.
    const off_t hole = lseek(fd, 0, SEEK_HOLE);
    if (hole < 0 || hole < std::min(size, wanted)) return noPromise;
    if (wanted <= size) return "";
    if (lseek(fd, size, SEEK_SET) == size &&
        writeAll(fd, bytes.substr(static_cast<std::size_t>(size))) && fdatasync(fd) == 0)
        return "";
    const int cause = errno;
    if (ftruncate(fd, size) != 0) return cannotWrite(path, errno);
    return cannotWrite(path, cause);
}

bool hasSetId(mode_t mode) { return keptMode(mode) != (mode & 07777); }

// Takes the set-id bits off the file open as `fd` while it still holds its
// old content, so that the new content never carries them. Its owner (or
// root) may change its mode; for anyone else the kernel clears what a write
// by them would, and a truncation to the size the file has makes it do so
// without changing a byte. False, with errno set, when bits are left that
// this writer may not take off.
bool dropSetId(int fd, struct stat& now) {
    if (fstat(fd, &now) != 0) return false;
    if (!hasSetId(now.st_mode) || fchmod(fd, keptMode(now.st_mode)) == 0) return true;
    if (errno != EPERM || ftruncate(fd, now.st_size) != 0 || fstat(fd, &now) != 0) return false;
    errno = EPERM;
    return !hasSetId(now.st_mode);
}

// Waits for the lock on the file open as `fd` that every writer in place
// takes, so that none writes between another's start and its truncation.
bool lockForWriting(int fd) {
    while (flock(fd, LOCK_EX) != 0)
        if (errno != EINTR) return false;
    return true;
}

std::string writeInPlace(const std::string& path, const std::string& target,
                         const std::string& bytes) {
    const int fd = openToWrite(target);
    if (fd < 0) return cannotWrite(path, errno);
    struct stat now {};
    if (!lockForWriting(fd) || !dropSetId(fd, now))
        return closed(fd, path, cannotWrite(path, errno));
    std::string problem;
    {
        // From the first byte changed to the last, the file is neither the old
        // drawing nor the new one: a signal then waits until it is the new.
        const EndingSignalsHeld held;
        problem = makeRoom(fd, path, now.st_size, bytes);
        if (problem.empty() && (lseek(fd, 0, SEEK_SET) != 0 || !writeAll(fd, bytes) ||
                                ftruncate(fd, static_cast<off_t>(bytes.size())) != 0))
            problem = cannotWrite(path, errno);
    }
    if (problem.empty() && fsync(fd) != 0) problem = cannotWrite(path, errno);
    return closed(fd, path, problem);
}

std::string writeFile(const std::string& path, const std::string& bytes) {
    Destination to;
    std::string problem = followLinks(path, to);
    if (!problem.empty()) return problem;
    if (to.descriptor >= 0) return writeDescriptor(to.descriptor, path, bytes);
    if (to.exists && S_ISDIR(to.there.st_mode)) return cannotWrite(path, EISDIR);
    if (to.exists && !S_ISREG(to.there.st_mode)) return writeDevice(path, to.target, bytes);
    if (to.exists && faccessat(AT_FDCWD, to.target.c_str(), W_OK, AT_EACCESS) != 0)
        return cannotWrite(path, errno);
    bool inPlace = to.exists && (to.unnamed || !replaceable(to.target, to.there));
    if (!inPlace) {
        std::string replacing =
            replace(path, to.target, to.exists ? &to.there : nullptr, bytes, inPlace);
        if (!inPlace) return replacing;
    }
    return writeInPlace(path, to.target, bytes);
}

}  // namespace

std::string writeOutput(const std::string& path, const std::string& bytes) {
    if (path.empty()) return writeDescriptor(STDOUT_FILENO, "standard output", bytes);
    return writeFile(path, bytes);
}

bool writesOver(const std::string& output, const std::string& input) {
    struct stat read {};
    const int readFrom = input.empty() ? fstat(STDIN_FILENO, &read) : stat(input.c_str(), &read);
    if (readFrom != 0 || !S_ISREG(read.st_mode)) return false;
    // The kernel follows a descriptor's name to the file it is open on.
    struct stat written {};
    const int found =
        output.empty() ? fstat(STDOUT_FILENO, &written) : stat(output.c_str(), &written);
    return found == 0 && written.st_dev == read.st_dev && written.st_ino == read.st_ino;
}

}  // namespace picture
