#include "server.h"

#include <fcntl.h>
#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

namespace picture {

namespace {

// A page that follows the session hears at least this often that it is
// still there, so that no proxy or timer takes the stream for dead.
constexpr std::chrono::milliseconds keepAlive{15000};

// Workers for the page and the refusals, beyond those that the streams hold.
constexpr std::size_t spareWorkers = 8;

// No request of the page's has a body; a few kilobytes hold any headers it sends.
constexpr std::size_t maxBody = 4096;

// The longest that a client may keep a worker waiting for a request, or for
// the next one on its connection.
constexpr time_t readSeconds = 5;
constexpr time_t idleSeconds = 2;

// Compares every byte whatever the first difference, so that the time taken
// tells nothing of where the token differs.
bool sameSecret(const std::string& given, const std::string& secret) {
    if (given.size() != secret.size()) return false;
    unsigned char differ = 0;
    for (std::size_t i = 0; i < given.size(); ++i)
        differ |= static_cast<unsigned char>(given[i] ^ secret[i]);
    return differ == 0;
}

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The id a reconnecting page says it has seen; 0, which no snapshot has, for none.
long lastEventId(const std::string& header) {
    if (header.empty() || header.size() > 18 ||
        header.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stol(header);
}

httplib::Server::HandlerResponse refuse(httplib::Response& res, int status, const char* why) {
    res.status = status;
    res.set_content(why, "text/plain; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
}

// The server on cpp-httplib.
class HttpServer : public LiveServer {
    ServedSession& session;
    httplib::Server server;
    std::string token;
    int port = 0;
    std::atomic<int> streams{0};
    std::atomic<bool> served{false};

public:
    HttpServer(ServedSession& served, std::string secret, const std::string& policy);
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;
    ~HttpServer() override = default;

    std::string bind(int wanted) override;
    std::string address() const override;
    void serve() override;
    void stop() override;

private:
    void route();
};

HttpServer::HttpServer(ServedSession& served, std::string secret, const std::string& policy)
    : session(served), token(std::move(secret)) {
    server.new_task_queue = [] { return new httplib::ThreadPool(maxStreams + spareWorkers); };
    // The library's own options would let another program of this user
    // bind the same port beside this one; the descriptor goes to no child.
    server.set_socket_options([](socket_t sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        fcntl(sock, F_SETFD, FD_CLOEXEC);  // NOLINT(cppcoreguidelines-pro-type-vararg)
    });
    server.set_address_family(AF_INET);
    server.set_read_timeout(readSeconds);
    server.set_write_timeout(readSeconds);
    server.set_keep_alive_timeout(idleSeconds);
    server.set_payload_max_length(maxBody);
    server.set_default_headers({
        {"X-Content-Type-Options", "nosniff"},
        {"Content-Security-Policy", policy + "; frame-ancestors 'none'"},
        {"X-Frame-Options", "DENY"},
        {"Cache-Control", "no-store"},
        {"Referrer-Policy", "no-referrer"},
    });
    route();
}

std::string HttpServer::bind(int wanted) {
    errno = 0;
    const bool bound = wanted == 0 ? (port = server.bind_to_any_port("127.0.0.1")) > 0
                                   : server.bind_to_port("127.0.0.1", port = wanted);
    if (bound) return "";
    const int cause = errno != 0 ? errno : EADDRINUSE;
    return "cannot serve the live page at 127.0.0.1:" + std::to_string(wanted) + ": " +
           std::strerror(cause);
}

std::string HttpServer::address() const {
    return "http://127.0.0.1:" + std::to_string(port) + "/" + token + "/";
}

void HttpServer::serve() {
    server.listen_after_bind();
    served = true;
}

void HttpServer::stop() {
    // A stop asked before the server listens would be lost.
    while (!served) {
        server.stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void HttpServer::route() {
    const std::string pagePath = "/" + token + "/";
    const std::string eventsPath = pagePath + "events";
    // Every request is judged before its body is read: a host that is not
    // this machine is a page of another site that has been given its
    // address (DNS rebinding); the token is checked last, so that nothing
    // else tells of it.
    server.set_pre_routing_handler(
        [this, pagePath, eventsPath](const httplib::Request& req, httplib::Response& res) {
            const std::string host = lowerCase(req.get_header_value("Host"));
            const std::string at = ":" + std::to_string(port);
            if (host != "127.0.0.1" + at && host != "localhost" + at && host != "[::1]" + at)
                return refuse(res, 403, "forbidden\n");
            if (req.method != "GET") {
                res.set_header("Allow", "GET");
                return refuse(res, 405, "method not allowed\n");
            }
            if (!sameSecret(req.path, pagePath) && !sameSecret(req.path, eventsPath))
                return refuse(res, 404, "not found\n");
            return httplib::Server::HandlerResponse::Unhandled;
        });
    server.Get(pagePath, [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(session.page(), "text/html; charset=utf-8");
    });
    server.Get(eventsPath, [this](const httplib::Request& req, httplib::Response& res) {
        if (streams.fetch_add(1) >= maxStreams) {
            streams.fetch_sub(1);
            res.set_header("Retry-After", "10");
            refuse(res, 503, "too many pages follow the session: 16 at most\n");
            return;
        }
        auto seen = std::make_shared<long>(lastEventId(req.get_header_value("Last-Event-ID")));
        res.set_chunked_content_provider(
            "text/event-stream",
            [this, seen](std::size_t, httplib::DataSink& sink) {
                std::string text;
                switch (session.next(*seen, keepAlive, text)) {
                    case ServedSession::Wait::closed:
                        sink.done();
                        return true;
                    case ServedSession::Wait::quiet:
                        text = ": keep-alive\n\n";
                        break;
                    case ServedSession::Wait::snapshot:
                        break;
                }
                return sink.write(text.data(), text.size());
            },
            [this](bool) { streams.fetch_sub(1); });
    });
}

LiveServer* makeServer(ServedSession& session, const std::string& secret,
                       const std::string& policy) {
    return new HttpServer(session, secret, policy);
}

}  // namespace

}  // namespace picture

// The one symbol of the module's own that it exports: its build hides every
// other that it defines (the standard library's templates keep their own).
extern "C" __attribute__((visibility("default")))
const picture::LiveServerModule graph_picture_live_module{picture::liveServerInterface,
                                                          &picture::makeServer};
