// The live run's drawing process: each request handed over whole and its
// reply handed back whole, a drawing's lack of memory its own failure, its
// end told at once and every time after, never waited on, and its death
// with the thread that made it.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "drawing_process.h"

namespace {

using picture::Dialogue;
using picture::DrawingProcess;
using picture::DrawReply;
using picture::DrawRequest;
using picture::Pair;
using namespace std::chrono_literals;

// Every field of a request, written out by the test itself.
std::string described(const DrawRequest& request) {
    const Dialogue& d = request.dialogue;
    std::string text = std::to_string(static_cast<int>(request.kind)) + " " +
                       std::to_string(d.vertexCount) + " " + (d.reversed ? "reversed" : "not") +
                       " " + std::to_string(d.retriesAtEnd) + ":";
    for (const Pair& p : d.pairs)
        text += " " + std::to_string(static_cast<int>(p.outcome)) + "," + std::to_string(p.from) +
                "," + std::to_string(p.to) + "," + std::to_string(p.retries);
    return text;
}

DrawRequest requestOf(DrawRequest::Kind kind, int count, std::vector<Pair> pairs,
                      bool reversed = false, int retriesAtEnd = 0) {
    DrawRequest request;
    request.kind = kind;
    request.dialogue.vertexCount = count;
    request.dialogue.pairs = std::move(pairs);
    request.dialogue.reversed = reversed;
    request.dialogue.retriesAtEnd = retriesAtEnd;
    return request;
}

// Answers with what it was asked, described, and a drawing of `size` bytes;
// the page's request with a problem as well.
DrawReply echo(const DrawRequest& request, std::size_t size) {
    DrawReply reply;
    reply.note = described(request);
    reply.bytes = std::string(size, 'd');
    if (request.kind == DrawRequest::Kind::page) reply.problem = "a problem of the page's";
    return reply;
}

TEST(DrawingProcess, HandsEachRequestOverWholeAndItsReplyBack) {
    using Kind = DrawRequest::Kind;
    const Pair::Outcome added = Pair::Outcome::added;
    std::vector<Pair> many(20000);
    for (std::size_t k = 0; k < many.size(); ++k) {
        const int at = static_cast<int>(k);
        many[k] = {added, at % 60, (at * 7) % 60, at % 3};
    }
    const std::vector<DrawRequest> requests{
        requestOf(Kind::live, 0, {}),
        // Every outcome, retries before a pair and at the end, the reversal.
        requestOf(Kind::page, 5,
                  {{added, 0, 1, 0},
                   {Pair::Outcome::duplicate, 0, 1, 2},
                   {Pair::Outcome::outOfBounds, -1, 9, 0}},
                  true, 3),
        requestOf(Kind::live, 60, many),
    };
    // More than a socket holds.
    const auto big = [](const DrawRequest& request) { return echo(request, 3 << 20); };
    DrawingProcess process(big);
    ASSERT_EQ(process.problem(), "");
    for (const DrawRequest& request : requests) {
        SCOPED_TRACE(described(request).substr(0, 40));
        DrawReply reply;
        ASSERT_EQ(process.draw(request, reply), "");
        const DrawReply expected = big(request);
        EXPECT_EQ(reply.note, expected.note);
        EXPECT_EQ(reply.problem, expected.problem);
        EXPECT_EQ(reply.bytes, expected.bytes);
    }
}

// Once the process is gone, every drawing asked for is refused at once with
// how it ended, the first among them too: none waits for a reply.
TEST(DrawingProcess, ItsEndIsToldAtOnceAndEveryTimeAfter) {
    struct Case {
        const char* name;
        void (*end)();
        const char* told;
    };
    const std::vector<Case> cases{
        {"killed", [] { static_cast<void>(raise(SIGKILL)); },
         "the drawing process was killed by signal 9"},
        {"exits", [] { _exit(3); }, "the drawing process ended with status 3"},
        // Not a crash, with its lines on standard error: the process says
        // it cannot go on.
        {"throws", [] { throw std::runtime_error("a library's failure"); },
         "the drawing process ended with status 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fatal = c.end;
        DrawingProcess process([fatal](const DrawRequest& request) {
            if (request.dialogue.vertexCount == 13) fatal();
            return echo(request, 1);
        });
        const DrawRequest ordinary = requestOf(DrawRequest::Kind::live, 3, {});
        DrawReply reply;
        ASSERT_EQ(process.draw(ordinary, reply), "");
        EXPECT_EQ(process.draw(requestOf(DrawRequest::Kind::live, 13, {}), reply), c.told);
        EXPECT_EQ(process.problem(), c.told);
        EXPECT_EQ(process.draw(ordinary, reply), c.told);
    }
}

// A drawing that runs out of memory is that drawing's failure alone: the
// process says so, and draws the next.
TEST(DrawingProcess, OutOfMemoryInADrawingFailsThatDrawingAlone) {
    DrawingProcess process([](const DrawRequest& request) {
        if (request.dialogue.vertexCount == 13) throw std::bad_alloc();
        return echo(request, 1);
    });
    DrawReply reply;
    ASSERT_EQ(process.draw(requestOf(DrawRequest::Kind::live, 13, {}), reply), "");
    EXPECT_EQ(reply.problem, "out of memory");
    const DrawRequest ordinary = requestOf(DrawRequest::Kind::live, 3, {});
    ASSERT_EQ(process.draw(ordinary, reply), "");
    EXPECT_EQ(reply.problem, "");
    EXPECT_EQ(reply.note, described(ordinary));
}

// The program killed while its drawing process draws, that process is
// killed too, not left to finish a drawing nobody waits for: this test takes
// the orphan as its own child, to see how it ended.
TEST(DrawingProcess, DiesWithTheThreadThatMadeIt) {
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);  // NOLINT(cppcoreguidelines-pro-type-vararg)
    std::array<int, 2> said{};
    ASSERT_EQ(pipe(said.data()), 0);
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        DrawingProcess process([&said](const DrawRequest&) {
            const std::string pid = std::to_string(getpid());
            static_cast<void>(write(said[1], pid.data(), pid.size()));
            std::this_thread::sleep_for(60s);
            return DrawReply{};
        });
        DrawReply reply;
        static_cast<void>(process.draw({}, reply));
        _exit(0);
    }
    close(said[1]);
    std::array<char, 32> text{};
    const ssize_t got = read(said[0], text.data(), text.size() - 1);
    close(said[0]);
    ASSERT_GT(got, 0);
    const pid_t drawing = std::stoi(std::string(text.data(), static_cast<std::size_t>(got)));
    kill(program, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(program, &status, 0), program);
    // Not waited on for ever: one that outlives its program is ended here.
    pid_t ended = 0;
    for (int tries = 0; tries < 1000 && ended == 0; ++tries) {
        std::this_thread::sleep_for(10ms);
        ended = waitpid(drawing, &status, WNOHANG);
    }
    if (ended == 0) {
        kill(drawing, SIGKILL);
        ended = waitpid(drawing, &status, 0);
        ADD_FAILURE() << "the drawing process outlived its program";
    }
    ASSERT_EQ(ended, drawing);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    static_cast<void>(
        prctl(PR_SET_CHILD_SUBREAPER, 0));  // NOLINT(cppcoreguidelines-pro-type-vararg)
}

}  // namespace
