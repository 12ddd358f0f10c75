#include "isolated.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "descriptor.h"

namespace picture {

namespace {

// How the child tells its end: statuses a library is unlikely to exit with, so
// that a library's own exit, even with 0, counts as a crash.
const int doneStatus = 70;
const int failedStatus = 71;
const int outOfMemoryStatus = 72;

// The most of a child's messages kept to look for the words below.
const std::size_t maxMessages = 65536;

// A result is handed over as its length, in these bytes, and then itself:
// whole, it tells that the work is done before the child has exited, which
// unmapping a process of Graphviz's size takes a millisecond or two to do.
using Length = std::uint64_t;

// The words Graphviz's allocators write before they end the process, and
// GLib's when it cannot have a thread's stack, which under a limit on memory
// is how pango's font threads fail.
bool tellsOfMemory(const std::string& messages) {
    return messages.find("out of memory") != std::string::npos ||
           messages.find("memory allocation failure") != std::string::npos ||
           messages.find("Error creating thread") != std::string::npos;
}

// Limits the processor time of this process to `limit`, or to less where it
// is lower already: the kernel sends SIGXCPU at the limit, SIGKILL a second
// later.
void limitCpu(std::chrono::seconds limit) {
    if (limit.count() <= 0) return;
    rlimit cpu{};
    if (getrlimit(RLIMIT_CPU, &cpu) != 0) return;
    const auto wanted = static_cast<rlim_t>(limit.count());
    if (cpu.rlim_max != RLIM_INFINITY && cpu.rlim_max <= wanted) return;
    cpu.rlim_cur = wanted;
    cpu.rlim_max = wanted + 1;
    static_cast<void>(setrlimit(RLIMIT_CPU, &cpu));
    // Ended by it even where graph-picture was started with it ignored.
    static_cast<void>(std::signal(SIGXCPU, SIG_DFL));
}

// Whether this process stands close to its limit on address space, so that
// a death now is most likely an allocation that failed in a library that
// does not check: Graphviz's renderers and pango dereference what malloc
// gave them. Only system calls, as a signal handler may make.
bool nearAddressLimit() {
    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur == RLIM_INFINITY) return false;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open's only form
    const int statm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (statm < 0) return false;
    std::array<char, 64> text{};
    const ssize_t got = read(statm, text.data(), text.size() - 1);
    close(statm);
    unsigned long long pages = 0;  // the first number: the size of the address space in use
    for (const char* c = text.begin(); got > 0 && c < text.begin() + got && *c >= '0' && *c <= '9';
         ++c)
        pages = pages * 10 + static_cast<unsigned>(*c - '0');
    const unsigned long long used = pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
    // What one more allocation may ask for: a thread's stack is 8 MiB, and
    // a quarter of the limit, up to 256 MiB, where the address space is the
    // sanitizers' terabytes.
    const unsigned long long margin =
        std::clamp<unsigned long long>(space.rlim_cur / 4, 16ULL << 20, 256ULL << 20);
    return used + margin >= space.rlim_cur;
}

extern "C" void onFatalSignal(int signal) {
    if (nearAddressLimit()) _exit(outOfMemoryStatus);
    static_cast<void>(std::signal(signal, SIG_DFL));
    static_cast<void>(raise(signal));
}

// Sends the signals that a failed allocation ends in to onFatalSignal, on a
// stack of their own, since the one that overflowed cannot run it.
void catchFatalSignals() {
    static std::array<char, 65536> stack{};
    stack_t alternate{};
    alternate.ss_sp = stack.data();
    alternate.ss_size = stack.size();
    if (sigaltstack(&alternate, nullptr) != 0) return;
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGTRAP, SIGILL})
        static_cast<void>(sigaction(signal, &action, nullptr));
}

std::chrono::microseconds cpuTimeOf(const rusage& usage) {
    const auto seconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec;
    const auto micros = usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
    return std::chrono::seconds(seconds) + std::chrono::microseconds(micros);
}

// Both ends of a pipe, closed with this object unless handed on.
class Pipe {
    std::array<int, 2> ends{-1, -1};

public:
    Pipe() {
        if (pipe(ends.data()) != 0) ends = {-1, -1};
    }
    ~Pipe() {
        closeReading();
        closeWriting();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    bool ok() const { return ends[0] >= 0; }
    int reading() const { return ends[0]; }
    int writing() const { return ends[1]; }
    void closeReading() {
        if (ends[0] >= 0) close(ends[0]);
        ends[0] = -1;
    }
    void closeWriting() {
        if (ends[1] >= 0) close(ends[1]);
        ends[1] = -1;
    }
};

// Writes `bytes` to `fd` as a result is handed over: its length, then itself.
bool handOver(int fd, const std::string& bytes) {
    const Length length = bytes.size();
    std::array<char, sizeof length> head{};
    std::memcpy(head.data(), &length, sizeof length);
    return writeAll(fd, head.data(), head.size()) && writeAll(fd, bytes);
}

// The child's side: does the work and ends with its status, never returning.
[[noreturn]] void runChild(const Work& work, std::chrono::seconds cpuLimit, pid_t parent,
                           Pipe& result, Pipe& messages) {
    // Killed with the parent, so that no attempt outlives the program; a
    // parent that died before the signal was asked for is seen gone here.
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // NOLINT(cppcoreguidelines-pro-type-vararg): its only form
    if (getppid() != parent) _exit(failedStatus);
    limitCpu(cpuLimit);
    catchFatalSignals();
    result.closeReading();
    messages.closeReading();
    dup2(messages.writing(), STDERR_FILENO);
    int status = failedStatus;
    try {
        std::string bytes;
        if (work(bytes)) status = handOver(result.writing(), bytes) ? doneStatus : failedStatus;
    } catch (const std::bad_alloc&) {
        status = outOfMemoryStatus;
    } catch (...) {
        status = failedStatus;
    }
    // Straight out: the parent's buffers and exit handlers are the parent's.
    _exit(status);
}

using Buffer = std::array<char, 65536>;

// Reads once from a ready pipe into `buffer`: how many bytes came, none
// where the read was interrupted; marks the pipe done once the child has
// closed it, or died.
std::size_t readReady(pollfd& fd, Buffer& buffer) {
    const ssize_t got = read(fd.fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) return 0;
    if (got <= 0) {
        fd.fd = -1;
        return 0;
    }
    return static_cast<std::size_t>(got);
}

// Reads once from a ready pipe into `into`, keeping at most `cap` bytes.
void drain(pollfd& fd, std::string& into, std::size_t cap) {
    Buffer buffer{};
    const std::size_t got = readReady(fd, buffer);
    if (into.size() < cap) into.append(buffer.data(), got);
}

// The child's status once it has ended, and the processor time it used.
int waitFor(pid_t child, rusage& usage) {
    int status = 0;
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    return status;
}

bool memoryIsShort(std::size_t needed) {
    if (needed == 0) return false;
    // Volatile, so that the compiler cannot leave out an allocation unused.
    void* volatile probe = std::malloc(needed);
    const bool had = probe != nullptr;
    std::free(probe);
    return !had;
}

// How a child ended, from its status, its processor time, whether it ended
// in time and what it said.
Attempt::Outcome outcomeOf(int status, const rusage& usage, bool inTime,
                           std::chrono::seconds cpuLimit, const std::string& said,
                           std::size_t memoryNeeded) {
    using Outcome = Attempt::Outcome;
    const bool exited = WIFEXITED(status);
    // SIGXCPU comes of the soft limit alone, SIGKILL of the hard one, a
    // second on, as well as of others: the time used tells those apart.
    const bool cpuUsedUp = cpuLimit.count() > 0 && WIFSIGNALED(status) &&
                           (WTERMSIG(status) == SIGXCPU ||
                            (WTERMSIG(status) == SIGKILL && cpuTimeOf(usage) >= cpuLimit));
    if (!inTime) return Outcome::timedOut;
    if (cpuUsedUp) return Outcome::outOfCpu;
    if (exited && WEXITSTATUS(status) == doneStatus) return Outcome::done;
    if (exited && WEXITSTATUS(status) == failedStatus) return Outcome::failed;
    if ((exited && WEXITSTATUS(status) == outOfMemoryStatus) || tellsOfMemory(said) ||
        memoryIsShort(memoryNeeded))
        return Outcome::outOfMemory;
    return Outcome::crashed;
}

}  // namespace

// A child started, the reading ends of its pipes, and once it has ended, or
// handed its result over, how.
struct Isolated::Child {
    pid_t pid = -1;  // until it has been waited for
    Pipe result;
    Pipe messages;
    std::chrono::steady_clock::time_point deadline;
    std::chrono::seconds cpuLimit{};
    std::size_t memoryNeeded = 0;
    std::string head;  // the result's length, as far as it has come
    std::string said;
    bool ended = false;
    Attempt attempt;

    // Waits for the child, if it was not waited for yet, and gives its
    // status.
    int reap(rusage& usage) {
        int status = 0;
        if (pid > 0) status = waitFor(pid, usage);
        pid = -1;
        return status;
    }
    // Reads no more from the child: how it ended is known.
    void close() {
        result.closeReading();
        messages.closeReading();
        ended = true;
    }
    // Reaps the child, which has closed its pipes or been killed, and tells
    // how it ended: one that exited as done without handing its result over
    // whole did not end as the work does.
    void end(bool inTime) {
        close();
        rusage usage{};
        const int status = reap(usage);
        attempt.outcome = outcomeOf(status, usage, inTime, cpuLimit, said, memoryNeeded);
        if (attempt.outcome == Attempt::Outcome::done) attempt.outcome = Attempt::Outcome::crashed;
        attempt.bytes.clear();
    }
    // Kills the child if it has run past its time on the clock at `now`;
    // otherwise adds its open pipes to `fds`, itself to `owners` for each,
    // and brings `next` forward to its deadline.
    void listen(std::chrono::steady_clock::time_point now, std::vector<pollfd>& fds,
                std::vector<Child*>& owners, std::chrono::steady_clock::time_point& next) {
        if (ended) return;
        if (deadline <= now) {
            kill(pid, SIGKILL);
            end(false);
            return;
        }
        next = std::min(next, deadline);
        for (const int fd : {result.reading(), messages.reading()})
            if (fd >= 0) {
                fds.push_back({fd, POLLIN, 0});
                owners.push_back(this);
            }
    }
    // Reads once from the result, its length first; takes it as done once
    // it is whole, and leaves the child's exit to be waited for later.
    void readResult(pollfd& fd) {
        Buffer buffer{};
        const std::size_t count = readReady(fd, buffer);
        if (count == 0) return;
        const std::size_t ofHead = std::min(sizeof(Length) - head.size(), count);
        head.append(buffer.data(), ofHead);
        attempt.bytes.append(buffer.data() + ofHead, count - ofHead);
        if (head.size() < sizeof(Length)) return;
        Length length = 0;
        std::memcpy(&length, head.data(), sizeof length);
        if (attempt.bytes.size() != length) return;
        close();
        attempt.outcome = Attempt::Outcome::done;
    }
    // Reads once from its pipe `fd`, which is ready, and ends the child once
    // it has closed both.
    void readFrom(pollfd& fd) {
        const bool isResult = fd.fd == result.reading();
        if (isResult)
            readResult(fd);
        else
            drain(fd, said, maxMessages);
        if (ended || fd.fd >= 0) return;
        (isResult ? result : messages).closeReading();
        if (result.reading() < 0 && messages.reading() < 0) end(true);
    }
};

Isolated::Isolated() = default;

Isolated::~Isolated() {
    // All killed first, so that they end side by side; one that has handed
    // its result over is ending anyway.
    for (const std::unique_ptr<Child>& child : children)
        if (child->pid > 0) kill(child->pid, SIGKILL);
    for (const std::unique_ptr<Child>& child : children) {
        rusage usage{};
        static_cast<void>(child->reap(usage));
    }
}

std::size_t Isolated::start(const Work& work, std::chrono::milliseconds timeLimit,
                            std::size_t memoryNeeded, std::chrono::seconds cpuLimit) {
    children.push_back(std::make_unique<Child>());
    Child& child = *children.back();
    child.cpuLimit = cpuLimit;
    child.memoryNeeded = memoryNeeded;
    child.deadline = std::chrono::steady_clock::now() + timeLimit;
    child.ended = true;  // as not started, unless it is
    if (!child.result.ok() || !child.messages.ok()) return children.size() - 1;
    const pid_t parent = getpid();
    child.pid = fork();
    if (child.pid < 0) return children.size() - 1;
    if (child.pid == 0) runChild(work, cpuLimit, parent, child.result, child.messages);
    // Closed here at once, so that a child forked later holds no copy that
    // would keep this one's pipes open after it ended.
    child.result.closeWriting();
    child.messages.closeWriting();
    child.ended = false;
    return children.size() - 1;
}

void Isolated::collect(std::size_t which, bool block) {
    while (!children[which]->ended) {
        std::vector<pollfd> fds;
        std::vector<Child*> owners;
        auto next = children[which]->deadline;
        const auto now = std::chrono::steady_clock::now();
        for (const std::unique_ptr<Child>& child : children) child->listen(now, fds, owners, next);
        if (children[which]->ended) return;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - now);
        const int ready =
            poll(fds.data(), fds.size(), block ? static_cast<int>(left.count()) + 1 : 0);
        if (ready < 0 && errno != EINTR) {
            // Nothing can be read: the children are ended as at their clock.
            for (const std::unique_ptr<Child>& child : children) child->deadline = now;
            continue;
        }
        // Not from a child whose result was just taken: its pipes are closed.
        for (std::size_t i = 0; ready > 0 && i < fds.size(); ++i)
            if (fds[i].revents != 0 && !owners[i]->ended) owners[i]->readFrom(fds[i]);
        if (!block) return;
    }
}

Attempt Isolated::wait(std::size_t which) {
    collect(which, true);
    return std::move(children[which]->attempt);
}

bool Isolated::ended(std::size_t which) {
    collect(which, false);
    return children[which]->ended;
}

void Isolated::stop(std::size_t which) {
    abandon(which);
    rusage usage{};
    static_cast<void>(children[which]->reap(usage));
}

void Isolated::abandon(std::size_t which) {
    Child& child = *children[which];
    if (child.ended) return;
    kill(child.pid, SIGKILL);
    child.close();
    child.attempt = Attempt{};
}

std::size_t Isolated::running() const {
    return static_cast<std::size_t>(
        std::count_if(children.begin(), children.end(),
                      [](const std::unique_ptr<Child>& child) { return !child->ended; }));
}

Attempt runIsolated(const Work& work, std::chrono::milliseconds timeLimit, std::size_t memoryNeeded,
                    std::chrono::seconds cpuLimit) {
    Isolated children;
    return children.wait(children.start(work, timeLimit, memoryNeeded, cpuLimit));
}

}  // namespace picture
