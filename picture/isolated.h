// Work that a library may crash, hang or run out of memory in, done in a
// child process of its own, so that its failure costs only that attempt and
// never graph-picture itself.
#ifndef PICTURE_ISOLATED_H
#define PICTURE_ISOLATED_H

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace picture {

// How an attempt ended, and what it made.
struct Attempt {
    enum class Outcome {
        done,         // the work succeeded: `bytes` holds what it made
        failed,       // the work ran to its end and said it failed
        outOfMemory,  // memory ran out, in the work or in a library under it
        crashed,      // the child died of a signal, or exited without a word
        timedOut,     // the child ran past its time on the clock and was killed
        outOfCpu,     // the child used up its processor time and was killed
        notStarted,   // no child could be started
    };
    Outcome outcome = Outcome::notStarted;
    std::string bytes;
};

// What a piece of work does in the child: makes its result in `bytes` and
// says whether it succeeded.
using Work = std::function<bool(std::string& bytes)>;

// Runs `work` in a child process and hands back what it made. The child is
// killed once `timeLimit` has passed on the clock, or once it has used
// `cpuLimit` of processor time, when that is not zero: the processor time
// is the same on a loaded machine and across a stopped job, so only it
// decides what the work can finish, and the clock is the last guard against
// a child that waits for ever. Whatever the child writes to standard error
// is kept from the user: a library's messages span lines and are about its
// own work. When the child dies, the death counts as running out of memory
// if its messages say so, or if `memoryNeeded` bytes cannot be had in this
// process either.
Attempt runIsolated(const Work& work, std::chrono::milliseconds timeLimit, std::size_t memoryNeeded,
                    std::chrono::seconds cpuLimit = {});

// Pieces of work run side by side, each in a child process of its own with
// the limits and the ends that runIsolated gives one. What every running
// child writes is read while any is waited for, so that none stops on a full
// pipe. A child still running when this object goes is killed, and every
// child is waited for then, unless it was stopped before.
class Isolated {
    struct Child;
    std::vector<std::unique_ptr<Child>> children;

    // Reads what the running children write until the child `which` has
    // ended, or, unless `block`, what they have written so far; ends those
    // that pass their time on the clock.
    void collect(std::size_t which, bool block);

public:
    Isolated();
    ~Isolated();
    Isolated(const Isolated&) = delete;
    Isolated& operator=(const Isolated&) = delete;

    // Starts `work` in a child process, as runIsolated would, and gives its
    // number: how many were started before it.
    std::size_t start(const Work& work, std::chrono::milliseconds timeLimit,
                      std::size_t memoryNeeded, std::chrono::seconds cpuLimit = {});
    // Waits for the child numbered `which` to end, or to hand over what it
    // made whole, and hands back how it ended and what it made, once. The
    // exit of a child that handed its result over is waited for with this
    // object, or by stop: it takes a millisecond or two that the caller
    // need not wait for.
    Attempt wait(std::size_t which);
    // Whether the child numbered `which` has ended, or handed its result
    // over, without waiting for it.
    bool ended(std::size_t which);
    // Kills the child numbered `which`, if it is still running, and waits
    // for its end: what it would make is no longer wanted.
    void stop(std::size_t which);
    // Kills the child numbered `which`, if it is still running, as stop
    // does, but leaves its end to be waited for with this object or by stop.
    void abandon(std::size_t which);
    // How many children have not ended yet.
    std::size_t running() const;
};

}  // namespace picture

#endif
