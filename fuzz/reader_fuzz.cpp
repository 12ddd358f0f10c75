// Feeds the transcript reader two kinds of text. Bytes whose first is even
// (a transcript's "D" is) are given to it as they are: it must say on which
// line, within the text, it stopped and why, and any steps it gives must read
// back from their own transcript as the same steps. The bytes after an odd
// first one are typed, line by line, at the program's own dialogue, as at a
// terminal: the reader must read its output, and every copy of the screen, as
// the same transcript, whose steps write the output again. Anything else
// aborts with a report; a crash or a sanitizer report is the fuzzer's own.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

#include "dialogue_main.h"
#include "picture/steps.h"
#include "transcript.h"
#include "transcript_rules.h"

namespace {

using picture::Dialogue;
using picture::Reading;
using State = picture::Reading::State;

// Every pair lists every vertex: larger graphs only make each run slower.
const int maxFuzzedVertexCount = 64;

std::size_t lineCount(const std::string& text) {
    const auto feeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    return feeds + (text.empty() || text.back() == '\n' ? 0 : 1);
}

[[noreturn]] void fault(const std::string& what, const std::string& text, const Reading& reading) {
    std::cerr << "reader fault: " << what << "\nstate " << static_cast<int>(reading.state)
              << ", line " << reading.line << ", detail \"" << reading.detail << "\"\ntext:\n"
              << text << std::endl;
    std::abort();
}

Reading readText(const std::string& text, Dialogue& dialogue) {
    std::istringstream in(text);
    return picture::readTranscript(in, dialogue);
}

bool sameSteps(const Dialogue& a, const Dialogue& b) {
    return a.vertexCount == b.vertexCount && a.reversed == b.reversed &&
           a.pairs.size() == b.pairs.size() &&
           std::equal(a.pairs.begin(), a.pairs.end(), b.pairs.begin(),
                      [](const picture::Pair& p, const picture::Pair& q) {
                          return p.outcome == q.outcome && p.from == q.from && p.to == q.to;
                      });
}

void readAnyText(const std::string& text) {
    Dialogue dialogue;
    const Reading reading = readText(text, dialogue);
    if (reading.detail.empty() != (reading.state == State::whole))
        fault("a detail for a whole transcript, or none for anything else", text, reading);
    if (reading.state == State::whole || reading.state == State::cutShort) {
        Dialogue again;
        const std::string own = steps::transcriptOf(dialogue);
        const Reading reread = readText(own, again);
        if (reread.state != reading.state || !sameSteps(dialogue, again))
            fault("the steps' own transcript gives other steps", text, reading);
        return;
    }
    const auto lines = static_cast<int>(std::max<std::size_t>(lineCount(text), 1));
    if (reading.line < 1 || reading.line > lines) fault("line out of the text", text, reading);
}

// Standard output as a terminal shows it: everything the program writes.
class Screen : public std::streambuf {
    std::string& shown;

public:
    explicit Screen(std::string& screen) : shown(screen) {}

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) shown += traits_type::to_char_type(c);
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override {
        shown.append(text, static_cast<std::size_t>(count));
        return count;
    }
};

// Standard input as a terminal hands it over: a line at a time, when the
// program asks for more, and shown on the screen as it is typed, after all
// that the program has written (std::cin is tied to std::cout).
class Keyboard : public std::streambuf {
    std::string_view typed;
    std::string& shown;
    std::string line;

public:
    Keyboard(std::string_view input, std::string& screen) : typed(input), shown(screen) {}

protected:
    int_type underflow() override {
        if (typed.empty()) return traits_type::eof();
        const std::size_t end = std::min(typed.find('\n'), typed.size() - 1) + 1;
        line = std::string(typed.substr(0, end));
        typed.remove_prefix(end);
        shown += line;
        setg(line.data(), line.data(), line.data() + line.size());
        return traits_type::to_int_type(line.front());
    }
};

// Typed lines that begin as the program's answers do are taken for them, so
// no copy holding them is read as the program's (see beginsLike).
bool typedLikeTheProgram(std::string_view typed) {
    for (const std::string_view text :
         {picture::texts::header, picture::texts::ready, picture::texts::retry,
          picture::texts::boundsStart, picture::texts::duplicateStart, picture::texts::noteStart,
          picture::texts::refusalStart, picture::texts::noMemoryToAddStart}) {
        const std::string_view start = text.substr(0, 10);
        for (std::size_t at = typed.find(start); at != std::string_view::npos;
             at = typed.find(start, at + 1))
            if (at == 0 || typed[at - 1] == '\n') return true;
    }
    return false;
}

struct Run {
    std::string output;
    std::string screen;
    int status = 0;
};

Run runDialogue(const std::string& typed) {
    Run run;
    std::istringstream piped(typed);
    std::ostringstream out;
    run.status = runDialogueOn(piped.rdbuf(), out.rdbuf());
    run.output = out.str();

    Screen screen(run.screen);
    Keyboard keyboard(typed, run.screen);
    runDialogueOn(&keyboard, &screen);
    return run;
}

void readTrueTranscript(const std::string& typed) {
    const Run run = runDialogue(typed);
    Dialogue dialogue;
    const Reading reading = readText(run.output, dialogue);
    if (reading.state != State::whole && reading.state != State::noGraph)
        fault("a true transcript is refused", run.output, reading);
    if (reading.state == State::whole &&
        steps::transcriptOf(dialogue) != steps::withoutRetries(run.output, dialogue.vertexCount))
        fault("the steps give another transcript", run.output, reading);
    for (const steps::Copy& copy : steps::copies()) {
        const std::string text = copy.make(run.screen);
        Dialogue copied;
        const Reading copyReading = readText(text, copied);
        if (copyReading.state != reading.state || !sameSteps(copied, dialogue))
            fault(std::string("a copy, ") + copy.name + ", gives other steps", text, copyReading);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || (data[0] & 1U) == 0) {
        readAnyText(std::string(data, data + size));
        return 0;
    }
    std::string text(data + 1, data + size);
    std::istringstream countReader(text);
    int count = 0;
    if ((countReader >> count && count > maxFuzzedVertexCount) || typedLikeTheProgram(text))
        return -1;  // not kept in the corpus
    // A line typed without its line break and then Ctrl-D leaves the
    // program's next text on the same line; a copy of that is not read.
    if (!text.empty() && text.back() != '\n') text += '\n';
    readTrueTranscript(text);
    return 0;
}
