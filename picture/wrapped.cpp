#include "wrapped.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "line_input.h"
#include "texts.h"

namespace picture {

namespace {

using namespace texts;

// The program's texts differ within their first ten characters, and a
// wrapped row that begins as one would have to fall exactly on its start.
constexpr std::size_t distinctive = 10;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t digitsAtStart(std::string_view text) {
    return static_cast<std::size_t>(std::find_if_not(text.begin(), text.end(), isDigit) -
                                    text.begin());
}

// A listing's line, "v-> ": no wrapped row holds the arrow, which stands
// within the first 12 columns of a line.
bool beginsListingLine(std::string_view row) {
    const std::size_t digits = digitsAtStart(row);
    return digits > 0 && startsWith(row.substr(digits), stripped(arrow));
}

// The width where `row` breaks off `text`, which `next` goes on with. A
// row that the copy stripped of the blank it ended in was one wider; where
// the text goes on with a blank that `next` does not begin with, it was.
std::size_t breakOff(std::string_view row, std::string_view next, std::string_view text) {
    if (row.size() >= text.size() || !startsWith(text, row)) return 0;
    // Its last blank alone, past the last column, shows as an empty row.
    // Only the banner's title is never followed by an empty line.
    if (next.empty()) return text == bannerTitle && text.substr(row.size()) == " " ? row.size() : 0;
    const bool blankStripped = text[row.size()] == ' ' && !startsWith(next, " ");
    const std::size_t width = row.size() + (blankStripped ? 1 : 0);
    // A text that the row holds but for its last blank did not break off.
    if (width >= text.size()) return 0;
    const std::string_view rest = text.substr(width);
    // Nor did one that the row holds but for its blanks: stripped of them, it
    // is the text as a copy leaves it, and a line typed after it may begin
    // with a blank.
    if (rest.find_first_not_of(' ') == std::string_view::npos) return 0;
    const std::size_t compared = std::min(rest.size(), next.size());
    return next.substr(0, compared) == rest.substr(0, compared) ? width : 0;
}

// The same for a text with a number between `start` and `end`, such as the
// prompt for a pair with its bound.
std::size_t breakOffNumbered(std::string_view row, std::string_view next, std::string_view start,
                             std::string_view end) {
    if (!startsWith(row, start)) return 0;
    const std::string_view number = row.substr(start.size());
    const std::size_t sign = startsWith(number, "-") ? 1 : 0;  // the bound of an empty graph
    const std::size_t digits = sign + digitsAtStart(number.substr(sign));
    if (digits == sign) return 0;
    if (digits == number.size())  // the number may go on in the next row
        return breakOff(row, next, join({row, next.substr(0, digitsAtStart(next)), end}));
    return breakOff(row, next, join({start, number.substr(0, digits), end}));
}

bool endsWith(std::string_view line, std::string_view end) {
    return line.size() >= end.size() && line.substr(line.size() - end.size()) == end;
}

// Whether the line, as far as it goes, ends where the program waits for
// input, at the blank that ends a question, a prompt or a retry text.
bool endsAtWait(std::string_view line) {
    return endsWith(line, stripped(question)) || endsWith(line, stripped(promptEnd)) ||
           endsWith(line, stripped(retry));
}

// What the program writes after a wait on the same line, where the input
// read there was piped or typed ahead and shows no echo.
constexpr std::array<std::string_view, 6> waitFollowers{
    noteStart, refusalStart, retry, boundsStart, duplicateStart, noMemoryToAddStart};

}  // namespace

bool beginsOwnLine(std::string_view row) {
    static constexpr std::array<std::string_view, 15> starts{bannerTitle,
                                                             bannerExample,
                                                             question,
                                                             noteStart,
                                                             refusalStart,
                                                             noMemoryStart,
                                                             noMemoryToReverseStart,
                                                             noMemoryToAddStart,
                                                             invitation,
                                                             promptStart,
                                                             retry,
                                                             boundsStart,
                                                             duplicateStart,
                                                             header,
                                                             ready};
    if (row.empty() || beginsListingLine(row)) return true;
    return std::any_of(starts.begin(), starts.end(), [row](std::string_view start) {
        return row.substr(0, distinctive) == start.substr(0, distinctive);
    });
}

bool endsBeforeBlank(std::string_view line) {
    return line == stripped(bannerTitle) || endsAtWait(line) || endsWith(line, ",") ||
           endsWith(line, stripped(arrow));
}

bool followsWait(std::string_view line, std::string_view row) {
    return endsAtWait(line) &&
           std::any_of(std::begin(waitFollowers), std::end(waitFollowers),
                       [row](std::string_view follower) {
                           return startsWith(row, follower.substr(0, distinctive));
                       });
}

std::size_t windowWidth(std::string_view row, std::string_view next) {
    if (row.size() + 1 < narrowestWindow) return 0;
    // Piped in, the count shows no echo: the note or the refusal follows
    // the question on its line.
    static const std::string refusal =
        join({refusalStart, std::to_string(maxVertexCount), refusalMiddle});
    static const std::string questionAndNote = join({question, noteStart});
    static const std::string questionAndRefusal = join({question, refusal});
    std::size_t width = 0;
    for (const auto& [start, end] :
         {std::pair{promptStart, promptEnd}, std::pair{std::string_view(questionAndNote), noteEnd},
          std::pair{noteStart, noteEnd}})
        if (width == 0) width = breakOffNumbered(row, next, start, end);
    for (const std::string_view text :
         {bannerTitle, bannerExample, question, std::string_view(questionAndNote),
          std::string_view(questionAndRefusal), noteStart, invitation, header,
          std::string_view(refusal), promptStart})
        if (width == 0) width = breakOff(row, next, text);
    return width >= narrowestWindow ? width : 0;
}

}  // namespace picture
