// The live page's server, on 127.0.0.1 alone, for a shared machine: the
// page and its stream of snapshots are served under a path that holds a
// secret of this run, to requests that name this machine as their host, and
// nothing else is. Every answer forbids framing, sniffing and caching.
//
// The server is a module of its own, which a live run loads (module.h):
// cpp-httplib, and the OpenSSL, brotli and zlib that it brings, would
// otherwise be loaded and started by every run. This header is all that the
// module and graph-picture share: graph-picture takes one symbol of the
// module's by name, its table, whose function makes the server, and from
// then on each calls the other through virtual functions alone, so that
// graph-picture exports nothing.
#ifndef PICTURE_LIVE_SERVER_H
#define PICTURE_LIVE_SERVER_H

#include <chrono>
#include <string>

namespace picture {

// What the server serves, from graph-picture's side.
class ServedSession {
public:
    ServedSession() = default;
    ServedSession(const ServedSession&) = delete;
    ServedSession& operator=(const ServedSession&) = delete;
    virtual ~ServedSession() = default;

    // The newest snapshot's page.
    virtual std::string page() const = 0;

    enum class Wait { snapshot, quiet, closed };

    // Waits until the newest snapshot is another than `seen`'s, for at most
    // `quiet`: then puts it in `text` as an event of the stream, and makes
    // `seen` its id. Says so, or that the time passed, or that no more will come.
    virtual Wait next(long& seen, std::chrono::milliseconds quiet, std::string& text) = 0;
};

class LiveServer {
public:
    // At most this many pages follow the session at once.
    static constexpr int maxStreams = 16;

    LiveServer() = default;
    LiveServer(const LiveServer&) = delete;
    LiveServer& operator=(const LiveServer&) = delete;
    virtual ~LiveServer() = default;

    // Binds 127.0.0.1 at `wanted`, or a free port for 0. Returns why it
    // could not, in one line, or "".
    virtual std::string bind(int wanted) = 0;

    // The address to open.
    virtual std::string address() const = 0;

    // Serves until stop().
    virtual void serve() = 0;

    virtual void stop() = 0;
};

// Changes whenever anything above or below does, so that a module of
// another build is refused rather than called.
inline constexpr int liveServerInterface = 1;

// What the module gives graph-picture.
struct LiveServerModule {
    int interface;  // the module's liveServerInterface, first whatever else changes
    // A server of `session` under the path of `secret`, whose answers carry
    // `policy` as their Content-Security-Policy; the caller owns it.
    LiveServer* (*make)(ServedSession& session, const std::string& secret,
                        const std::string& policy);
};

}  // namespace picture

// The module's one symbol.
extern "C" const picture::LiveServerModule graph_picture_live_module;

#endif
