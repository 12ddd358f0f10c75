// Work in a child process: every way it can end, told apart, and what it
// made handed back whole.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "isolated.h"

namespace {

using picture::Attempt;
using picture::runIsolated;
using Outcome = Attempt::Outcome;
using namespace std::chrono_literals;

struct Case {
    const char* name;
    picture::Work work;
    Outcome expected;
};

// A library that reports running out of memory on standard error, as
// Graphviz's allocators do, and ends the process.
bool graphvizOutOfMemory(std::string& /*bytes*/) {
    static_cast<void>(std::fputs("out of memory\n", stderr));
    std::exit(1);
}

TEST(Isolated, EndsAsTheChildDid) {
    const std::vector<Case> cases = {
        {"done", [](std::string& bytes) { return (bytes = "drawn", true); }, Outcome::done},
        {"failed", [](std::string& bytes) { return (bytes = "half", false); }, Outcome::failed},
        {"throws", [](std::string&) -> bool { throw std::runtime_error("no"); }, Outcome::failed},
        {"badAlloc", [](std::string&) -> bool { throw std::bad_alloc(); }, Outcome::outOfMemory},
        {"saysOutOfMemory", graphvizOutOfMemory, Outcome::outOfMemory},
        {"segfaults", [](std::string&) { return std::raise(SIGSEGV) == 0; }, Outcome::crashed},
        {"aborts", [](std::string&) -> bool { std::abort(); }, Outcome::crashed},
        {"exitsSilently", [](std::string&) -> bool { std::exit(0); }, Outcome::crashed},
        {"hangs",
         [](std::string&) {
             std::this_thread::sleep_for(60s);
             return true;
         },
         Outcome::timedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Attempt attempt = runIsolated(c.work, 2s, 0);
        EXPECT_EQ(attempt.outcome, c.expected);
        EXPECT_EQ(attempt.bytes, c.expected == Outcome::done ? "drawn" : "");
    }
}

TEST(Isolated, HandsBackMoreThanAPipeHolds) {
    const std::string big(10 << 20, 'x');
    const Attempt attempt = runIsolated(
        [&big](std::string& bytes) {
            bytes = big;
            return true;
        },
        10s, 0);
    ASSERT_EQ(attempt.outcome, Outcome::done);
    EXPECT_EQ(attempt.bytes, big);
}

TEST(Isolated, ASilentDeathIsMemoryWhenMemoryIsShortHereToo) {
    const auto crash = [](std::string&) { return std::raise(SIGSEGV) == 0; };
    // More than any address space holds.
    const std::size_t tooMuch = std::numeric_limits<std::size_t>::max() / 2;
    EXPECT_EQ(runIsolated(crash, 2s, tooMuch).outcome, Outcome::outOfMemory);
    EXPECT_EQ(runIsolated(crash, 2s, 1024).outcome, Outcome::crashed);
}

// Under nohup, or as a script's background job, a hangup is ignored: the
// drawing must not die of one either.
TEST(Isolated, TheChildIgnoresWhatTheProgramIgnores) {
    const auto before = std::signal(SIGHUP, SIG_IGN);
    const Attempt attempt = runIsolated(
        [](std::string& bytes) {
            bytes = "drawn";
            return std::raise(SIGHUP) == 0;
        },
        2s, 0);
    static_cast<void>(std::signal(SIGHUP, before));
    EXPECT_EQ(attempt.outcome, Outcome::done);
}

TEST(Isolated, TheChildsMessagesStayWithIt) {
    testing::internal::CaptureStderr();
    const Attempt attempt = runIsolated(
        [](std::string& bytes) {
            static_cast<void>(std::fputs("Error: a library's own words\n", stderr));
            bytes = "drawn";
            return true;
        },
        2s, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(attempt.outcome, Outcome::done);
}

// Load and a stopped job change nothing that the processor time decides;
// the clock ends only a child that would never end by itself.
TEST(Isolated, AChildIsKilledAtItsProcessorTimeOrAtTheClock) {
    struct Limited {
        const char* name;
        picture::Work work;
        std::chrono::seconds clock;
        Outcome expected;
    };
    const std::vector<Limited> cases = {
        {"spins",
         [](std::string&) {
             for (volatile unsigned long spin = 0;; spin = spin + 1) {
             }
             return true;
         },
         60s, Outcome::outOfCpu},
        {"staysStopped", [](std::string&) { return std::raise(SIGSTOP) == 0; }, 2s,
         Outcome::timedOut},
        {"waits",
         [](std::string&) {
             std::this_thread::sleep_for(60s);
             return true;
         },
         2s, Outcome::timedOut},
        // Stopped for longer than its processor time, then continued, as a
        // job is by fg after Ctrl-Z.
        {"isStoppedAWhile",
         [](std::string& bytes) {
             if (fork() == 0) {
                 std::this_thread::sleep_for(2s);
                 kill(getppid(), SIGCONT);
                 _exit(0);
             }
             static_cast<void>(std::raise(SIGSTOP));
             bytes = "drawn";
             return true;
         },
         30s, Outcome::done},
    };
    for (const Limited& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runIsolated(c.work, c.clock, 0, 1s).outcome, c.expected);
    }
}

// Sets this process's limit on address space to what it uses and `more`.
void limitAddressSpace(rlim_t more) {
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    const rlimit space{pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + more, RLIM_INFINITY};
    static_cast<void>(setrlimit(RLIMIT_AS, &space));
}

// A library that dereferences what a failed allocation gave it, or whose
// thread could not have its stack, ran out of memory; a crash far from any
// limit is a crash.
TEST(Isolated, TellsRunningOutOfMemoryFromACrash) {
    const std::vector<Case> cases = {
        {"crashesAtTheLimit",
         [](std::string&) {
             limitAddressSpace(1 << 20);
             return std::raise(SIGSEGV) == 0;
         },
         Outcome::outOfMemory},
        {"abortsAtTheLimit",
         [](std::string&) -> bool {
             limitAddressSpace(1 << 20);
             std::abort();
         },
         Outcome::outOfMemory},
        {"crashesFarFromIt",
         [](std::string&) {
             limitAddressSpace(rlim_t{1} << 34);
             return std::raise(SIGSEGV) == 0;
         },
         Outcome::crashed},
        {"hasNoThread",
         [](std::string&) -> bool {
             static_cast<void>(std::fputs(
                 "GLib-ERROR **: creating thread 'pango': Error creating thread: Resource "
                 "temporarily unavailable\n",
                 stderr));
             std::abort();
         },
         Outcome::outOfMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runIsolated(c.work, 10s, 0).outcome, c.expected);
    }
}

}  // namespace
