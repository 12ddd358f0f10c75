// The live page's server, on 127.0.0.1 alone, for a shared machine: the
// page and its stream of snapshots are served under a path that holds a
// secret of this run, to requests that name this machine as their host, and
// nothing else is. Every answer forbids framing, sniffing and caching.
#ifndef PICTURE_LIVE_SERVER_H
#define PICTURE_LIVE_SERVER_H

#include <atomic>
#include <memory>
#include <string>

#include "snapshots.h"

namespace httplib {
class Server;
}

namespace picture {

class LiveServer {
    Snapshots& snapshots;
    std::unique_ptr<httplib::Server> server;
    std::string token;
    int port = 0;
    std::atomic<int> streams{0};
    std::atomic<bool> served{false};

public:
    // At most this many pages follow the session at once.
    static constexpr int maxStreams = 16;

    LiveServer(Snapshots& served, std::string secret);
    LiveServer(const LiveServer&) = delete;
    LiveServer& operator=(const LiveServer&) = delete;
    ~LiveServer();

    // Binds 127.0.0.1 at `wanted`, or a free port for 0. Returns why it
    // could not, in one line, or "".
    std::string bind(int wanted);

    // The address to open.
    std::string address() const;

    // Serves until stop().
    void serve();

    void stop();

private:
    void route();
};

// 128 bits from the system's random source, in hex: the secret of one run.
// Returns why there is none, in one line, or "".
std::string freshToken(std::string& token);

}  // namespace picture

#endif
