#include "drawing_process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace picture {

namespace {

// The answer to `request`: the drawing, or, where there was no memory for
// it, why not, so that the run goes on to draw the next step.
std::string answerTo(const DrawingProcess::Draw& draw, const DrawRequest& request) {
    try {
        return encoded(draw(request));
    } catch (const std::bad_alloc&) {
        DrawReply none;
        none.problem = "out of memory";
        return encoded(none);
    }
}

// The process's side: answers each request until the run closes its end of
// the socket, or goes, never returning. It ends with status 1 when it cannot
// go on: a request it cannot read or answer, or anything thrown.
[[noreturn]] void serve(const DrawingProcess::Draw& draw, pid_t parent, int socket) {
    // Killed with the run; a run that died before the signal was asked for
    // is seen gone here.
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // NOLINT(cppcoreguidelines-pro-type-vararg): its only form
    if (getppid() != parent) _exit(0);
    // The signals that end the run stay held, as the run holds them: a
    // Ctrl-C reaches the terminal's whole process group, and the run ends
    // this process itself, once it has stopped drawing, by closing the
    // socket.
    // The run's standard input and output are its own: a copy held here
    // would keep the pipes around the run open a moment after it ended.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open's only form
    const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
    dup2(nothing, STDIN_FILENO);
    dup2(nothing, STDOUT_FILENO);
    close(nothing);
    int status = 0;
    try {
        std::string message;
        DrawRequest request;
        while (status == 0 && receiveMessage(socket, message))
            if (!decode(message, request) || !sendMessage(socket, answerTo(draw, request)))
                status = 1;
    } catch (...) {
        status = 1;
    }
    // Straight out: the run's buffers and exit handlers are the run's.
    _exit(status);
}

std::string endOf(int status) {
    if (WIFSIGNALED(status))
        return "the drawing process was killed by signal " + std::to_string(WTERMSIG(status));
    return "the drawing process ended with status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

DrawingProcess::DrawingProcess(const Draw& draw) {
    std::array<int, 2> ends{-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) != 0) {
        ended = std::string("cannot start the drawing process: ") + std::strerror(errno);
        return;
    }
    socket.reset(ends[0]);
    const Descriptor theirs(ends[1]);
    const pid_t parent = getpid();
    pid = fork();
    if (pid < 0) {
        ended = std::string("cannot start the drawing process: ") + std::strerror(errno);
        socket.reset();
        return;
    }
    if (pid == 0) {
        socket.reset();
        serve(draw, parent, theirs.get());
    }
}

DrawingProcess::~DrawingProcess() { end(); }

std::string DrawingProcess::draw(const DrawRequest& request, DrawReply& reply) {
    if (!ended.empty()) return ended;
    std::string asked;
    try {
        asked = encoded(request);
    } catch (const std::bad_alloc&) {
        return "out of memory";  // nothing was sent: the next request may be drawn
    }
    // A failure part way leaves the socket in the middle of a message, where
    // no later answer could be told from the rest of this one: the process
    // is ended, and says how, unless it was this side that failed.
    try {
        std::string message;
        const bool exchanged =
            sendMessage(socket.get(), asked) && receiveMessage(socket.get(), message);
        if (exchanged && decode(std::move(message), reply)) return "";
        if (exchanged) ended = "the drawing process answered with what is not a drawing";
    } catch (const std::bad_alloc&) {
        ended = "out of memory for the drawing process's answer";
    } catch (const std::length_error&) {
        ended = "the drawing process answered with what is not a drawing";
    }
    end();
    return ended;
}

void DrawingProcess::end() {
    socket.reset();
    // None was started, or it has been waited for: its number may be
    // another's by now, and -1 would be every process's.
    if (pid <= 0) return;
    // Whatever it is doing, it is not wanted any more; killing one that has
    // died already changes nothing of how it ended.
    kill(pid, SIGKILL);
    int status = 0;
    pid_t waited = -1;
    while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    pid = -1;
    if (ended.empty())
        ended = waited < 0 ? std::string("the drawing process was lost: ") + std::strerror(errno)
                           : endOf(status);
}

}  // namespace picture
