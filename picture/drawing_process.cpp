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
#include <utility>

namespace picture {

namespace {

// The process's side: answers each request until the run closes its end of
// the socket, or goes, never returning.
[[noreturn]] void serve(const DrawingProcess::Draw& draw, pid_t parent, int socket) {
    // Killed with the run; a run that died before the signal was asked for
    // is seen gone here.
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // NOLINT(cppcoreguidelines-pro-type-vararg): its only form
    if (getppid() != parent) _exit(0);
    // The run's standard input and output are its own: a copy held here
    // would keep the pipes around the run open a moment after it ended.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open's only form
    const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
    dup2(nothing, STDIN_FILENO);
    dup2(nothing, STDOUT_FILENO);
    close(nothing);
    std::string message;
    DrawRequest request;
    while (receiveMessage(socket, message) && decode(message, request))
        if (!sendMessage(socket, encoded(draw(request)))) break;
    // Straight out: the run's buffers and exit handlers are the run's.
    _exit(0);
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
    std::string message;
    if (sendMessage(socket.get(), encoded(request)) && receiveMessage(socket.get(), message) &&
        decode(std::move(message), reply))
        return "";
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
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
    if (ended.empty()) ended = endOf(status);
}

}  // namespace picture
