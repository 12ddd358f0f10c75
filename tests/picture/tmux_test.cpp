// The sessions of the terminal tests typed at graph-reversal inside tmux,
// in windows of a fixed width that wrap the program's long lines, each line
// only once the program waits for it. The window's copy, with its wrapped
// rows kept or joined, must give exactly the steps of the program's own
// output for the same input.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>

#include "line_input.h"
#include "sessions.h"
#include "texts.h"

namespace {

using sessions::Session;

// What a shell command printed.
std::string output(const std::string& command) {
    std::string text;
    FILE* const pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return text;
    std::array<char, 4096> bytes{};
    std::size_t count = 0;
    while ((count = fread(bytes.data(), 1, bytes.size(), pipe)) > 0)
        text.append(bytes.data(), count);
    pclose(pipe);
    return text;
}

// Between single quotes for the shell.
std::string shellQuoted(std::string_view text) {
    std::string quote = "'";
    for (const char c : text) quote += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quote + "'";
}

// A tmux server of its own with one window of `width` columns running the
// program, or the shell's `command`, which says when it has ended; the
// server goes with the object.
class Window {
    std::string tmux;

public:
    explicit Window(int width, const std::string& command = "'" PROGRAM_PATH "'",
                    const std::string& server = "wrap")
        : tmux("tmux -f /dev/null -L graph-" + server + "-" + std::to_string(getpid()) + "-" +
               std::to_string(width)) {
        std::system((tmux + " new-session -d -x " + std::to_string(width) + " -y 40 " +
                     shellQuoted(command + "; tmux wait-for -S ended; sleep 600"))
                        .c_str());
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window() { std::system((tmux + " kill-server 2>/dev/null").c_str()); }

    // The whole window with its history, rows wrapped or `joined`, without
    // the empty rows below the text.
    std::string copy(bool joined) const {
        std::string text =
            output(tmux + " capture-pane -p -S - -E -" + (joined ? " -J" : "") + " -t 0");
        while (text.size() > 1 && text[text.size() - 1] == '\n' && text[text.size() - 2] == '\n')
            text.pop_back();
        return text;
    }

    void type(const std::string& keys, bool literally) const {
        std::system(
            (tmux + " send-keys -t 0 " + (literally ? "-l -- " : "") + shellQuoted(keys)).c_str());
    }

    // Whether the program ended within 20 s.
    bool ended() const {
        return std::system(("timeout 20 " + tmux + " wait-for ended").c_str()) == 0;
    }
};

// Whether the copy ends where the program waits for input.
bool waiting(std::string_view copy) {
    while (!copy.empty() && copy.back() == '\n') copy.remove_suffix(1);
    copy = picture::stripped(copy);
    const std::array<std::string_view, 3> waits{picture::texts::question, picture::texts::promptEnd,
                                                picture::texts::retry};
    return std::any_of(waits.begin(), waits.end(), [copy](std::string_view wait) {
        const std::string_view end = picture::stripped(wait);
        return copy.size() >= end.size() && copy.substr(copy.size() - end.size()) == end;
    });
}

// Waits until the window shows the program waiting, after it showed
// `before`, and has not changed for a moment: a line typed ahead answers
// more than one prompt. False when the program hangs.
bool waitForInput(const Window& window, const std::string& before) {
    std::string last;
    for (int polls = 0; polls < 400; ++polls) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::string now = window.copy(true);
        if (now == last && now != before && waiting(now)) return true;
        last = now;
    }
    return false;
}

// Types the session's lines into `window`, each once the program waits for
// it, and ends the input with Ctrl-D where the session does.
void typeSession(const Window& window, const Session& session) {
    ASSERT_TRUE(waitForInput(window, "")) << window.copy(true);
    for (const std::string& line : session.lines) {
        const std::string before = window.copy(true);
        window.type(line, true);
        window.type("Enter", false);
        if (&line != &session.lines.back()) {
            ASSERT_TRUE(waitForInput(window, before)) << window.copy(true);
        }
    }
    if (session.endedWithCtrlD) window.type("C-d", false);
}

class TypedInTmux : public ::testing::TestWithParam<std::tuple<Session, int>> {};

TEST_P(TypedInTmux, EveryCopyOfTheWindowGivesTheStepsOfTheOutput) {
    const auto& [session, width] = GetParam();
    const std::string steps = sessions::readingOf(sessions::pipedThrough(session));
    ASSERT_EQ(steps.rfind("state 0 ", 0), 0U) << steps;
    const Window window(width);
    typeSession(window, session);
    ASSERT_TRUE(window.ended()) << window.copy(true);
    const std::string wrapped = window.copy(false);
    const std::string joined = window.copy(true);
    // The prompt for a pair is wider than 80 columns.
    if (width <= 80) {
        ASSERT_NE(wrapped, joined) << "nothing was wrapped";
    }
    EXPECT_EQ(sessions::readingOf(wrapped), steps) << "the window showed:\n" << wrapped;
    EXPECT_EQ(sessions::readingOf(joined), steps) << "the window showed:\n" << joined;
}

INSTANTIATE_TEST_SUITE_P(Sessions, TypedInTmux,
                         ::testing::Combine(::testing::ValuesIn(sessions::all()),
                                            ::testing::Values(40, 80, 132)),
                         [](const ::testing::TestParamInfo<std::tuple<Session, int>>& info) {
                             return std::string(std::get<0>(info.param).name) + "At" +
                                    std::to_string(std::get<1>(info.param));
                         });

#ifdef LIVE_PICTURE_PATH
class LiveInTmux : public ::testing::TestWithParam<Session> {};

// Piped through graph-picture --live, the program shows in its window what
// it shows alone, every prompt before the program waits at it, under the
// one line that gives the address; Ctrl-C then ends graph-picture with
// status 0. The shell keeps its own handler for the Ctrl-C, so that it goes
// on to say the status.
TEST_P(LiveInTmux, TheWindowShowsWhatTheProgramShowsAlone) {
    const Session& session = GetParam();
    const Window alone(80, "'" PROGRAM_PATH "'", "alone");
    typeSession(alone, session);
    ASSERT_TRUE(alone.ended()) << alone.copy(false);
    const std::string expected = alone.copy(false);

    const Window live(80,
                      "trap 'echo' INT; '" PROGRAM_PATH "' | '" LIVE_PICTURE_PATH
                      "' --live; echo \"status $?\"",
                      "live");
    typeSession(live, session);
    const std::string address = "graph-picture: live at http://127.0.0.1:";
    std::string shown;
    for (int polls = 0; polls < 200 && shown != expected; ++polls) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::string copy = live.copy(false);
        ASSERT_EQ(copy.rfind(address, 0), 0U) << copy;
        shown = copy.substr(copy.find('\n') + 1);
    }
    EXPECT_EQ(shown, expected);
    live.type("C-c", false);
    ASSERT_TRUE(live.ended()) << live.copy(false);
    EXPECT_NE(live.copy(false).find("\nstatus 0\n"), std::string::npos) << live.copy(false);
}

INSTANTIATE_TEST_SUITE_P(Sessions, LiveInTmux, ::testing::ValuesIn(sessions::all()),
                         sessions::name);
#endif

}  // namespace
