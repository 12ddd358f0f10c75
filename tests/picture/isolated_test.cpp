// Work in a child process: every way it can end, told apart, and what it
// made handed back whole.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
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

// Every way a child can end, and what it ends as.
std::vector<Case> endings() {
    return {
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
}

TEST(Isolated, EndsAsTheChildDid) {
    const std::vector<Case> cases = endings();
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

// A result is taken once it is whole, before the child has exited: a process
// that the work started, with a copy of the child's pipes, holds up neither
// the result nor the caller.
TEST(Isolated, HandsTheResultBackOnceItIsWhole) {
    std::array<int, 2> held{};
    ASSERT_EQ(pipe(held.data()), 0);
    const Attempt attempt = runIsolated(
        [&held](std::string& bytes) {
            if (fork() == 0) {
                // Until the test closes its end.
                close(held[1]);
                char c = 0;
                _exit(static_cast<int>(read(held[0], &c, 1)));
            }
            bytes = "drawn";
            return true;
        },
        2s, 0);
    close(held[0]);
    close(held[1]);
    EXPECT_EQ(attempt.outcome, Outcome::done);
    EXPECT_EQ(attempt.bytes, "drawn");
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

// Children run side by side: each hands back its own end and its own bytes,
// whichever order they are waited for in, one of them more than a pipe holds.
TEST(IsolatedSideBySide, EachEndsAsItDidAndHandsBackItsOwn) {
    std::vector<Case> cases = endings();
    const std::string big(3 << 20, 'b');
    cases.push_back(
        {"big", [&big](std::string& bytes) { return (bytes = big, true); }, Outcome::done});
    picture::Isolated children;
    std::vector<std::size_t> started(cases.size());
    std::transform(cases.begin(), cases.end(), started.begin(),
                   [&children](const Case& c) { return children.start(c.work, 2s, 0); });
    for (std::size_t k = cases.size(); k-- > 0;) {
        SCOPED_TRACE(cases[k].name);
        const Attempt attempt = children.wait(started[k]);
        EXPECT_EQ(attempt.outcome, cases[k].expected);
        const std::string made = std::string(cases[k].name) == "big" ? big : "drawn";
        EXPECT_EQ(attempt.bytes, cases[k].expected == Outcome::done ? made : "");
    }
    EXPECT_EQ(children.running(), 0U);
}

// The first child ends only once the second has written to it, so the two
// must run at once; and the first is handed back while the second still
// runs, which no copy of the first's pipes in the second holds up.
TEST(IsolatedSideBySide, RunAtOnce) {
    std::array<int, 2> between{};
    ASSERT_EQ(pipe(between.data()), 0);
    picture::Isolated children;
    const std::size_t reader = children.start(
        [&between](std::string& bytes) {
            bytes = " ";
            return read(between[0], bytes.data(), 1) == 1;
        },
        10s, 0);
    const std::size_t writer = children.start(
        [&between](std::string&) {
            static_cast<void>(write(between[1], "w", 1));
            std::this_thread::sleep_for(60s);
            return true;
        },
        30s, 0);
    close(between[0]);
    close(between[1]);
    const Attempt attempt = children.wait(reader);
    EXPECT_EQ(attempt.outcome, Outcome::done);
    EXPECT_EQ(attempt.bytes, "w");
    EXPECT_FALSE(children.ended(writer));
    EXPECT_EQ(children.running(), 1U);
}

// A child no longer wanted is killed and waited for, when it is stopped or
// when its object goes: none is left running, nor as a zombie.
TEST(IsolatedSideBySide, NoneOutlivesItsStopOrItsObject) {
    std::array<int, 2> pids{};
    ASSERT_EQ(pipe(pids.data()), 0);
    const auto sleeper = [&pids](int which) {
        return [&pids, which](std::string&) {
            const std::array<int, 2> said{which, static_cast<int>(getpid())};
            static_cast<void>(write(pids[1], said.data(), sizeof said));
            std::this_thread::sleep_for(60s);
            return true;
        };
    };
    std::array<pid_t, 2> pid{};
    {
        picture::Isolated children;
        const std::size_t stopped = children.start(sleeper(0), 60s, 0);
        children.start(sleeper(1), 60s, 0);
        for (int k = 0; k < 2; ++k) {
            std::array<int, 2> said{};
            ASSERT_EQ(read(pids[0], said.data(), sizeof said), static_cast<ssize_t>(sizeof said));
            pid.at(static_cast<std::size_t>(said[0])) = said[1];
        }
        children.stop(stopped);
        errno = 0;
        EXPECT_EQ(kill(pid[0], 0), -1);
        EXPECT_EQ(errno, ESRCH) << "stopped and waited for";
        EXPECT_EQ(kill(pid[1], 0), 0) << "the other one runs on";
        EXPECT_EQ(children.running(), 1U);
    }
    errno = 0;
    EXPECT_EQ(kill(pid[1], 0), -1);
    EXPECT_EQ(errno, ESRCH) << "killed and waited for with its object";
    close(pids[0]);
    close(pids[1]);
}

// Whether `pid` is no child of this process's, running or a zombie: it was
// waited for.
bool waitedFor(pid_t pid) {
    errno = 0;
    return waitpid(pid, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// A child that handed its result over exits by itself, and one abandoned is
// killed at once; both are waited for with their object, or by stop, so that
// none is left a zombie.
TEST(IsolatedSideBySide, EveryChildIsWaitedForInTheEnd) {
    const auto ownPid = [](std::string& bytes) { return (bytes = std::to_string(getpid()), true); };
    std::array<int, 2> said{};
    ASSERT_EQ(pipe(said.data()), 0);
    const auto sleeper = [&said](std::string&) {
        const pid_t self = getpid();
        static_cast<void>(write(said[1], &self, sizeof self));
        std::this_thread::sleep_for(60s);
        return true;
    };
    pid_t done = 0;
    pid_t abandoned = 0;
    {
        picture::Isolated children;
        const std::size_t stopped = children.start(ownPid, 10s, 0);
        const std::size_t left = children.start(sleeper, 60s, 0);
        const Attempt first = children.wait(children.start(ownPid, 10s, 0));
        ASSERT_EQ(first.outcome, Outcome::done);
        done = std::stoi(first.bytes);
        const Attempt second = children.wait(stopped);
        ASSERT_EQ(second.outcome, Outcome::done);
        children.stop(stopped);
        EXPECT_TRUE(waitedFor(std::stoi(second.bytes))) << "waited for by stop";
        ASSERT_EQ(read(said[0], &abandoned, sizeof abandoned),
                  static_cast<ssize_t>(sizeof abandoned));
        children.abandon(left);
        EXPECT_EQ(children.running(), 0U);
        siginfo_t end{};
        ASSERT_EQ(waitid(P_PID, static_cast<id_t>(abandoned), &end, WEXITED | WNOWAIT), 0);
        EXPECT_EQ(end.si_code, CLD_KILLED) << "killed, and left to be waited for";
    }
    EXPECT_TRUE(waitedFor(done)) << "waited for with its object";
    EXPECT_TRUE(waitedFor(abandoned)) << "waited for with its object";
    close(said[0]);
    close(said[1]);
}

}  // namespace
