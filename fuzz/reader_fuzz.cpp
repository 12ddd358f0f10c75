// Feeds arbitrary bytes to the transcript reader. It must either say on which
// line, within the text, and why the text is not a transcript, or give steps
// whose own transcript is the text once its retry texts are taken out: all of
// it, or for a transcript cut short all of it but a cut-off rest. Anything else
// aborts with a report; a crash or a sanitizer report is the fuzzer's own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "transcript.h"
#include "transcript_rules.h"

namespace {

using picture::Dialogue;
using picture::Lists;

bool startsWith(std::string_view whole, std::string_view beginning) {
    return whole.substr(0, beginning.size()) == beginning;
}

std::size_t lineCount(const std::string& text) {
    const auto feeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    return feeds + (text.empty() || text.back() == '\n' ? 0 : 1);
}

// `text` without the retry texts that stand after its prompts.
std::string withoutRetries(std::string text, int n) {
    const std::string question = transcript::prompt(n);
    const std::string& retry = transcript::retry;
    for (std::size_t at = text.find(question); at != std::string::npos;
         at = text.find(question, at)) {
        at += question.size();
        while (text.compare(at, retry.size(), retry) == 0) text.erase(at, retry.size());
    }
    return text;
}

// Everything that the program writes for the steps of `d`, but retry texts.
std::string transcriptOf(const Dialogue& d) {
    const int n = d.vertexCount;
    std::string text = transcript::banner + "NOTE: All vertex IDs must be from zero to " +
                       std::to_string(n - 1) + " (inclusive)\n" + transcript::invitation;
    for (std::size_t k = 0; k < d.pairs.size(); ++k) {
        const std::string message = picture::messageText(d.pairs[k], n);
        text += transcript::prompt(n) + (message.empty() ? "" : message + "\n") +
                picture::listingText(picture::listsAfter(d, k + 1));
    }
    if (d.reversed)
        text += transcript::prompt(n) + transcript::ready +
                picture::listingText(picture::reversed(picture::listsAfter(d, d.pairs.size())));
    return text;
}

// The reversed listing's beginning, enough of it to cover `length` bytes.
// Without pairs a text can claim millions of vertices, so only as many as
// such a text can show a line for are made.
std::string reversalStart(const Dialogue& d, std::size_t length) {
    const auto shown = std::min(static_cast<std::size_t>(d.vertexCount), length);
    const Lists lists = d.pairs.empty() ? Lists(shown) : picture::listsAfter(d, d.pairs.size());
    return transcript::ready + picture::listingText(picture::reversed(lists));
}

// Whether `rest`, what follows the complete pairs of a transcript cut short,
// is a beginning of what the program writes next: a pair's text up to before
// the end of its listing, or the end of the dialogue up to before the end of
// the reversed listing, or with the message that there is no memory for it.
bool isCutOff(std::string_view rest, const Dialogue& d) {
    const std::string question = transcript::prompt(d.vertexCount);
    if (!startsWith(rest, question)) return startsWith(question, rest);
    std::string_view next = rest.substr(question.size());

    const std::string reversal = reversalStart(d, next.size());
    const std::string noMemory = transcript::ready + "Not enough memory to reverse a graph of " +
                                 std::to_string(d.vertexCount) + " nodes. Abort.\n";
    if ((startsWith(reversal, next) && next.size() < reversal.size()) || startsWith(noMemory, next))
        return true;

    // A retry text or a message cut off, or a message line, before the listing.
    if (startsWith(transcript::retry, next)) return true;
    for (const std::string_view message : {"AddEdge: edge ", "addAdj(): duplicate adjacency "}) {
        if (startsWith(message, next)) return true;
        if (!startsWith(next, message)) continue;
        const std::size_t end = next.find('\n');
        if (end == std::string_view::npos) return true;
        next.remove_prefix(end + 1);
        break;
    }
    // A listing writes n + 2 line feeds, the header's two and one per vertex.
    const auto feeds = static_cast<std::size_t>(std::count(next.begin(), next.end(), '\n'));
    return (startsWith(next, transcript::header) || startsWith(transcript::header, next)) &&
           feeds < static_cast<std::size_t>(d.vertexCount) + 2;
}

[[noreturn]] void fault(const std::string& what, const std::string& input,
                        const picture::Reading& reading) {
    std::cerr << "reader fault: " << what << "\nok " << reading.ok << ", line " << reading.line
              << ", problem \"" << reading.problem << "\", note \"" << reading.note
              << "\"\ninput:\n"
              << input << std::endl;
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(data, data + size);
    std::istringstream in(input);
    Dialogue dialogue;
    const picture::Reading reading = picture::readTranscript(in, dialogue);

    if (!reading.ok) {
        const auto lines = static_cast<long long>(std::max<std::size_t>(lineCount(input), 1));
        if (reading.line < 1 || reading.line > lines) fault("line out of the text", input, reading);
        if (reading.problem.empty()) fault("no problem given", input, reading);
        return 0;
    }
    const std::string text = withoutRetries(input, dialogue.vertexCount);
    const std::string steps = transcriptOf(dialogue);
    if (reading.note.empty() != dialogue.reversed)
        fault("a note without a cut, or a cut without one", input, reading);
    if (dialogue.reversed) {
        if (text != steps) fault("the steps give another transcript", input, reading);
    } else if (!startsWith(text, steps) ||
               !isCutOff(std::string_view(text).substr(steps.size()), dialogue)) {
        fault("the steps give another transcript, or leave out a complete pair", input, reading);
    }
    return 0;
}
