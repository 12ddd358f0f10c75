#include "session.h"

#include <pthread.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <istream>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <thread>

#include "arriving.h"
#include "descriptor.h"
#include "drawing.h"
#include "drawing_process.h"
#include "live_drawing.h"
#include "module.h"
#include "output.h"
#include "page.h"
#include "readings.h"
#include "server.h"
#include "snapshots.h"
#include "transcript.h"

namespace picture {

namespace {

// One line on standard error, in one write, so that the lines of several
// threads never mix.
void report(const std::string& message) {
    static_cast<void>(writeAll(STDERR_FILENO, "graph-picture: " + message + "\n"));
}

// Standard output is closed: graph-picture ends as a filter does, by SIGPIPE,
// which it ignores for the sockets' sake.
[[noreturn]] void endAsFilter() {
    static_cast<void>(std::signal(SIGPIPE, SIG_DFL));
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
    static_cast<void>(raise(SIGPIPE));
    _exit(128 + SIGPIPE);  // not reached: the signal ends the program
}

// 128 bits from the system's random source, in hex: the secret of one run.
// Returns why there is none, in one line, or "".
std::string freshToken(std::string& token) {
    std::array<unsigned char, 16> bits{};
    std::size_t got = 0;
    while (got < bits.size()) {
        const ssize_t count = getrandom(bits.data() + got, bits.size() - got, 0);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0)
            return std::string("cannot make the live page's secret: ") + std::strerror(errno);
        got += static_cast<std::size_t>(count);
    }
    static constexpr std::string_view hex = "0123456789abcdef";
    token.clear();
    for (const unsigned char byte : bits) {
        token += hex[byte >> 4U];
        token += hex[byte & 0xFU];
    }
    return "";
}

// The signals that end a live run, and the one by which its threads ask for the end.
sigset_t endingSignals() {
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGUSR1);
    return ending;
}

// What the drawing process makes of a request: the live drawing on the
// places of the session's count, or the page of the whole session.
DrawReply drawnFor(const Options& options, const DrawRequest& request) {
    DrawReply reply;
    if (request.kind == DrawRequest::Kind::live) {
        try {
            LiveDrawing drawing(request.dialogue.vertexCount);
            reply.problem = drawing.draw(request.dialogue, reply.bytes);
            reply.note = drawing.note();
        } catch (const std::bad_alloc&) {
            reply.problem = "out of memory";
        }
        return reply;
    }
    Drawing page;
    try {
        reply.problem = draw(options.format, request.dialogue, nameOf(""), {}, page);
    } catch (const std::bad_alloc&) {
        reply.problem = "out of memory; nothing was written";
    }
    reply.bytes = std::move(page.bytes);
    return reply;
}

// A live run's threads: the copy, the reader, the drawer and the server's.
// The drawer's drawings are made by the drawing process.
class Session : public StepObserver {
    const Options& options;
    DrawingProcess& drawings;
    ByteQueue queue;
    Snapshots snapshots;
    const std::unique_ptr<LiveServer> server;
    std::atomic<int> status{0};

    // What the reader has read, for the drawer; `version` counts its changes.
    std::mutex mutex;
    std::condition_variable changed;
    Dialogue read;
    std::string readerNote;
    long version = 1;
    bool inputEnded = false;
    bool readerDone = false;
    bool readingProblem = false;
    bool stopping = false;
    bool writingFinal = false;

    std::thread copier;
    std::thread reader;
    std::thread drawer;
    std::thread listener;

public:
    Session(const Options& asked, DrawingProcess& drawer, const LiveServerModule& module,
            const std::string& token)
        : options(asked), drawings(drawer), server(module.make(snapshots, token, livePolicy())) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() override = default;

    std::string bind() { return server->bind(options.port); }

    std::string address() const { return server->address(); }

    void start() {
        listener = std::thread([this] { server->serve(); });
        drawer = std::thread([this] { drawAll(); });
        reader = std::thread([this] { follow(); });
        copier = std::thread([this] { copy(); });
    }

    // Ends the serving, once the page of -o, if it is being written, is
    // whole. The copy and the reader may be waiting for input that never
    // comes, and the drawer for a drawing, and go with the process.
    int stop() {
        {
            std::unique_lock<std::mutex> lock(mutex);
            stopping = true;
            changed.notify_all();
            changed.wait(lock, [this] { return !writingFinal; });
        }
        snapshots.close();
        server->stop();
        listener.join();
        drawer.detach();
        copier.detach();
        reader.detach();
        return status;
    }

    void stepRead(const Dialogue& dialogue) override {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            // Steps only add pairs: the new ones are copied, never the whole.
            read.vertexCount = dialogue.vertexCount;
            read.pairs.insert(read.pairs.end(),
                              dialogue.pairs.begin() + static_cast<long>(read.pairs.size()),
                              dialogue.pairs.end());
            read.reversed = dialogue.reversed;
            read.retriesAtEnd = dialogue.retriesAtEnd;
            ++version;
        }
        changed.notify_one();
    }

private:
    // Asks the main thread to end the run with `code`.
    void finish(int code) {
        status = code;
        kill(getpid(), SIGUSR1);
    }

    void copy() {
        std::array<char, 1 << 16> block{};
        for (;;) {
            const ssize_t count = ::read(STDIN_FILENO, block.data(), block.size());
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) {
                report(std::string("cannot read standard input: ") + std::strerror(errno));
                status = 1;
            }
            if (count <= 0) break;
            const auto bytes = static_cast<std::size_t>(count);
            if (!writeAll(STDOUT_FILENO, block.data(), bytes)) {
                if (errno == EPIPE) endAsFilter();
                report(std::string("cannot write standard output: ") + std::strerror(errno));
                finish(1);
                return;
            }
            queue.push(block.data(), bytes);
        }
        queue.end();
        {
            const std::lock_guard<std::mutex> lock(mutex);
            inputEnded = true;
            ++version;
        }
        changed.notify_one();
    }

    void follow() {
        ArrivingBuffer buffer(queue);
        std::istream in(&buffer);
        Dialogue dialogue;
        std::string problem;
        std::string note;
        try {
            const Reading reading = followTranscript(
                in, dialogue, {options.format.maxVertices, options.format.maxEdges}, *this);
            problem = picture::readingProblem(reading, "", options.format, note);
        } catch (const std::bad_alloc&) {
            problem = "out of memory reading the session; the page follows it no further";
        }
        queue.abandon();
        if (!note.empty()) note = nameOf("") + ": " + note;
        if (!problem.empty()) {
            report(problem);
            status = 1;
        } else if (!note.empty()) {
            report(note);
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
            read = dialogue;
            readerNote = problem.empty() ? note : problem;
            readingProblem = !problem.empty();
            readerDone = true;
            ++version;
        }
        changed.notify_one();
    }

    // Draws the newest of what the reader has read, whatever came meanwhile,
    // and serves it.
    void drawAll() {
        long drawn = 0;
        int drawingCount = -1;
        std::string svg = emptyDrawing;
        bool failed = false;
        bool written = false;
        for (;;) {
            Snapshot snapshot;
            bool refused = false;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return stopping || version != drawn; });
                if (stopping) return;
                drawn = version;
                snapshot.dialogue = read;
                snapshot.live.complete = inputEnded && readerDone;
                snapshot.live.note = readerNote;
                refused = readingProblem;
            }
            const Dialogue& dialogue = snapshot.dialogue;
            if (drawingCount != dialogue.vertexCount) {
                drawingCount = dialogue.vertexCount;
                svg = emptyDrawing;
            }
            const bool wasServing = drawings.problem().empty();
            std::string note;
            const std::string problem = drawLive(dialogue, svg, note);
            // The process's end is told even after a drawing's failure: no
            // drawing follows it.
            const bool justEnded = wasServing && !drawings.problem().empty();
            if (!problem.empty() && (!failed || justEnded)) {
                report("the live page's drawing: " + problem);
                status = 1;
                failed = true;
            }
            if (snapshot.live.note.empty()) snapshot.live.note = note;
            snapshot.drawing = svg;
            const bool complete = snapshot.live.complete;
            snapshots.publish(std::move(snapshot));
            if (complete && !written && !refused && !options.output.empty()) {
                written = true;
                writeFinal();
            }
        }
    }

    // The live drawing of `dialogue`, made by the drawing process, in `svg`
    // where it made one, and in `note` what the page says of it. Returns why
    // there is none, in one line, or "".
    std::string drawLive(const Dialogue& dialogue, std::string& svg, std::string& note) {
        DrawReply reply;
        std::string problem;
        try {
            problem = drawings.draw({DrawRequest::Kind::live, dialogue}, reply);
        } catch (const std::bad_alloc&) {
            problem = "out of memory";
        }
        // With the process gone, the page says why its drawing stands still.
        note = drawings.problem().empty() ? reply.note : drawings.problem();
        if (problem.empty()) problem = reply.problem;
        if (problem.empty()) svg = std::move(reply.bytes);
        return problem;
    }

    // The page of the whole session, as -f html writes it, unless the run
    // is being stopped.
    void writeFinal() {
        Dialogue dialogue;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (stopping) return;
            writingFinal = true;
            dialogue = read;
        }
        const auto written = [this] {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                writingFinal = false;
            }
            changed.notify_all();
        };
        DrawReply page;
        std::string problem;
        try {
            problem = drawings.draw({DrawRequest::Kind::page, dialogue}, page);
            if (!problem.empty()) problem += "; nothing was written";
            if (problem.empty()) problem = page.problem;
            if (problem.empty()) problem = writeOutput(options.output, page.bytes);
        } catch (const std::bad_alloc&) {
            problem = "out of memory; nothing was written";
        }
        written();
        if (!problem.empty()) {
            report(problem);
            status = 1;
        }
    }
};

}  // namespace

int runLive(const Options& options) {
    const LiveServerModule* module = nullptr;
    std::string problem = loadServerModule(module);
    std::string token;
    if (problem.empty()) problem = freshToken(token);
    if (!problem.empty()) {
        report(problem);
        return 1;
    }
    // The sockets' closed peers are told by write's EPIPE, not by a signal.
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
    // Held in every thread, so that sigwait below alone takes them.
    const sigset_t ending = endingSignals();
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    // Forked here, while this is the run's only thread, and from the thread
    // that ends the run, so that the process dies with it.
    DrawingProcess drawings(
        [&options](const DrawRequest& request) { return drawnFor(options, request); });
    if (!drawings.problem().empty()) {
        report("the live page's drawing: " + drawings.problem());
        return 1;
    }
    Session session(options, drawings, *module, token);
    problem = session.bind();
    if (!problem.empty()) {
        report(problem);
        return 1;
    }
    report("live at " + session.address());
    session.start();
    int signal = 0;
    while (sigwait(&ending, &signal) != 0) {
    }
    const int status = session.stop();
    // The copy may be waiting in read(2) for input that never comes.
    _exit(status);
}

}  // namespace picture
