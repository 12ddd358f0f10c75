// Sessions typed at graph-reversal in a pseudo-terminal, as a person types
// them: each line only once the program waits for it. The screen's text, in
// every copy that people make of it, must give exactly the steps of the
// program's own output for the same input.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "sessions.h"
#include "steps.h"
#include "transcript.h"

namespace {

using sessions::pipedThrough;
using sessions::readingOf;
using sessions::Session;

bool endsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Whether the screen ends where the program waits for input.
bool waiting(const std::string& screen) {
    const std::array<std::string_view, 3> waits{picture::texts::question, picture::texts::promptEnd,
                                                picture::texts::retry};
    return std::any_of(waits.begin(), waits.end(),
                       [&screen](std::string_view wait) { return endsWith(screen, wait); });
}

// Reads what the terminal shows into `screen`, until the program waits
// after `from` bytes of it and has written nothing more for a moment (a
// line typed ahead answers more than one prompt), or has ended. False when
// the program hangs.
bool readScreen(int terminal, std::string& screen, std::size_t from) {
    const int quiet = 100;
    const int patience = 20000;
    for (int waited = 0; waited < patience;) {
        pollfd ready{terminal, POLLIN, 0};
        const int polled = poll(&ready, 1, quiet);
        if (polled == 0) {
            if (screen.size() > from && waiting(screen)) return true;
            waited += quiet;
            continue;
        }
        std::array<char, 4096> bytes{};
        const ssize_t count = read(terminal, bytes.data(), bytes.size());
        if (count <= 0) return true;  // the program has ended and closed the terminal
        screen.append(bytes.data(), static_cast<std::size_t>(count));
    }
    return false;
}

// The settings of a terminal as a person has them, echo and line editing
// on, but that what the program writes is shown as it is, without a carriage
// return before each line feed.
termios personsTerminal() {
    termios settings{};
    settings.c_iflag = ICRNL;
    settings.c_cflag = CS8 | CREAD;
    settings.c_lflag = ICANON | ECHO | ECHOE | ECHOK | ISIG;
    settings.c_cc[VEOF] = 4;
    settings.c_cc[VINTR] = 3;
    settings.c_cc[VERASE] = 127;
    settings.c_cc[VKILL] = 21;
    settings.c_cc[VMIN] = 1;
    cfsetispeed(&settings, B38400);
    cfsetospeed(&settings, B38400);
    return settings;
}

bool typeLine(int terminal, const std::string& text) {
    return write(terminal, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// What the screen shows after the session has been typed at the program.
std::string typedAtTheTerminal(const Session& session) {
    int terminal = -1;
    termios settings = personsTerminal();
    const pid_t child = forkpty(&terminal, nullptr, &settings, nullptr);
    if (child < 0) return "forkpty failed";
    if (child == 0) {
        std::string program = PROGRAM_PATH;
        std::array<char*, 2> arguments{program.data(), nullptr};
        execv(program.c_str(), arguments.data());
        _exit(127);
    }
    std::string screen;
    bool going = readScreen(terminal, screen, 0);
    for (const std::string& line : session.lines) {
        const std::size_t typedAt = screen.size();
        going = going && typeLine(terminal, line + "\n") && readScreen(terminal, screen, typedAt);
    }
    if (session.endedWithCtrlD) going = going && typeLine(terminal, "\x04");
    going = going && readScreen(terminal, screen, screen.size());
    close(terminal);
    int status = 0;
    waitpid(child, &status, 0);
    return going ? screen : "the program hung; the screen showed:\n" + screen;
}

class TypedAtATerminal : public ::testing::TestWithParam<Session> {};

TEST_P(TypedAtATerminal, EveryCopyOfTheScreenGivesTheStepsOfTheOutput) {
    const Session& session = GetParam();
    const std::string output = pipedThrough(session);
    const std::string steps = readingOf(output);
    ASSERT_EQ(steps.rfind("state 0 ", 0), 0U) << steps;
    const std::string screen = typedAtTheTerminal(session);
    ASSERT_NE(screen, output) << "the screen shows no typed input";
    for (const steps::Copy& copy : steps::copies()) {
        SCOPED_TRACE(copy.name);
        EXPECT_EQ(readingOf(copy.make(screen)), steps) << "the screen showed:\n" << screen;
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, TypedAtATerminal, ::testing::ValuesIn(sessions::all()),
                         sessions::name);

}  // namespace
