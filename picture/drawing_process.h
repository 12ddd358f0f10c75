// The process that makes a live run's drawings. A process of several threads
// cannot fork safely: the child inherits every lock that another thread held
// at that moment, malloc's, stdio's, a sanitizer's allocator's, and can wait
// on it for ever. So this process is forked once, while the run is still one
// thread, and stays one thread all its life, forking each drawing's child
// itself; the run's threads hand it their requests over a socket.
#ifndef PICTURE_DRAWING_PROCESS_H
#define PICTURE_DRAWING_PROCESS_H

#include <sys/types.h>

#include <functional>
#include <string>

#include "descriptor.h"
#include "drawing_requests.h"

namespace picture {

class DrawingProcess {
public:
    // What the process makes of each request.
    using Draw = std::function<DrawReply(const DrawRequest&)>;

    // Forks the process, which answers each request with `draw` until this
    // object goes. It is killed when the thread that made it ends, so that
    // it never outlives the run: that thread must be the run's first, and
    // last, one.
    explicit DrawingProcess(const Draw& draw);
    ~DrawingProcess();
    DrawingProcess(const DrawingProcess&) = delete;
    DrawingProcess& operator=(const DrawingProcess&) = delete;

    // Why the process could not be started, or has ended, in one line; ""
    // while it answers.
    const std::string& problem() const { return ended; }

    // Hands `request` to the process and waits for its answer, in `reply`.
    // Returns "", or, once the process is gone, why, at once and every time
    // after: nothing is asked of a process that has died.
    std::string draw(const DrawRequest& request, DrawReply& reply);

private:
    pid_t pid = -1;
    Descriptor socket;
    std::string ended;

    // Kills the process if it is still there, waits for it and says how it
    // ended.
    void end();
};

}  // namespace picture

#endif
