#include "line_input.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "numbers.h"

namespace picture {

namespace {

// Blocks of this size are read at a time; the buffer grows past it only for
// a line, or a listing, that is longer.
constexpr std::size_t blockSize = 1 << 20;

}  // namespace

bool startsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool onlyBlanks(std::string_view text) { return std::all_of(text.begin(), text.end(), isBlank); }

std::string_view stripped(std::string_view line) {
    while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
    return line;
}

Input::Input(std::istream& stream, bool stillArriving)
    : in(stream), buffer(blockSize), arriving(stillArriving) {}

bool Input::skip(std::string_view text) {
    ensure(text.size());
    if (!startsWith(available(), text)) return false;
    consume(text.size());
    return true;
}

Input::LineEnd Input::findLine(std::size_t limit, std::string_view& line) {
    std::size_t searched = 0;
    for (;;) {
        const std::string_view bytes = available();
        const void* const feed =
            std::memchr(bytes.data() + searched, '\n', bytes.size() - searched);
        if (feed != nullptr) {
            line = bytes.substr(
                0, static_cast<std::size_t>(static_cast<const char*>(feed) - bytes.data()));
            return line.size() > limit ? LineEnd::overlong : LineEnd::feed;
        }
        searched = bytes.size();
        line = bytes;
        if (searched > limit) return LineEnd::overlong;
        if (textEnded) return LineEnd::endOfText;
        // One byte more is all that a text still arriving may have.
        ensure(searched + (arriving ? 1 : blockSize));
    }
}

// Moves what is not consumed to the front, and reads as much as fits after
// it, the buffer grown to hold `count` bytes. A text that arrives in small
// pieces is moved only once the room behind it runs short, so that a long
// line costs no copy for each piece of it.
void Input::readBlock(std::size_t count) {
    if (buffer.size() - end < blockSize / 2 || buffer.size() - begin < count) {
        std::memmove(buffer.data(), buffer.data() + begin, end - begin);
        end -= begin;
        begin = 0;
        if (buffer.size() < count) buffer.resize(count + blockSize);
    }
    in.read(buffer.data() + end, static_cast<std::streamsize>(buffer.size() - end));
    const std::streamsize got = in.gcount();
    end += static_cast<std::size_t>(got);
    if (arriving && got > 0 && !in.bad()) in.clear();
    textEnded = !in;
}

bool Scanner::take(std::string_view text) {
    if (reachedCut) return true;
    if (startsWith(rest, text)) {
        rest.remove_prefix(text.size());
        return true;
    }
    if (!startsWith(text, rest)) return false;
    if (lineIsCut) return stopAtCut();
    if (!onlyBlanks(text.substr(rest.size()))) return false;
    rest = {};
    return true;
}

bool Scanner::take(int value) {
    NumberText text{};
    return take(decimal(value, text));
}

std::size_t Scanner::skipAll(std::string_view text) {
    std::size_t taken = 0;
    while (!atLineEnd() && !atCut() && take(text)) ++taken;
    return taken;
}

bool Scanner::takeNumber(int& value) {
    if (reachedCut) return true;
    const std::size_t sign = rest.substr(0, 1) == "-" ? 1 : 0;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const std::size_t length = static_cast<std::size_t>(
        std::find_if_not(rest.begin() + sign, rest.end(), isDigit) - rest.begin());
    // Digits up to a cut may be the start of a longer number.
    if (lineIsCut && length == rest.size())
        return (length == sign || valid(length, value)) && stopAtCut();
    if (length == sign || !valid(length, value)) return false;
    rest.remove_prefix(length);
    return true;
}

// Whether the first `length` characters are an int as the program writes one.
bool Scanner::valid(std::size_t length, int& value) const {
    const std::string_view number = rest.substr(0, length);
    return readsAsInt(number, value) && canonical(number);
}

bool Scanner::stopAtCut() {
    rest = {};
    reachedCut = true;
    return true;
}

bool Lines::fetchPast(std::string_view startText, std::string_view repeated, bool& started,
                      std::size_t& repeats) {
    if (!start()) return false;
    started = !startText.empty() && input.skip(startText);
    repeats = 0;
    while (input.skip(repeated)) ++repeats;
    return fetchRest((started ? startText.size() : 0) + repeats * repeated.size());
}

// Counts the next line, unless the text has ended.
bool Lines::start() {
    input.ensure(1);
    if (input.available().empty()) return false;
    if (number < INT_MAX) ++number;
    return true;
}

// The rest of the line that has been started, after `skipped` bytes of it
// taken already, made the current one.
bool Lines::fetchRest(std::size_t skipped) {
    std::string_view found;
    const Input::LineEnd end = input.findLine(limit, found);
    if (end == Input::LineEnd::overlong) {
        tooLong = true;
        return false;
    }
    cut = end == Input::LineEnd::endOfText;
    input.consume(found.size() + (cut ? 0 : 1));
    current = stripped(found);
    if (cut || skipped + current.size() + 1 < narrowestWindow) return true;
    joined.assign(current);
    return joinRows(skipped + current.size());
}

// Whether `next` continues a row of `columns` that is `row`, the whole
// line so far being `joined`.
bool Lines::continues(std::size_t columns, std::string_view row, std::string_view next) {
    if (window == 0) window = columns == row.size() ? windowWidth(row, next) : 0;
    if (window == 0 || columns > window || columns + 1 < window) return false;
    if (next.empty()) return columns == window && endsBeforeBlank(joined);
    return !beginsOwnLine(next) || followsWait(joined, next);
}

// Joins to the current line, a row of `columns` as the copy shows it, the
// rows that continue it. The blank that the copy stripped where a row
// filled the window is put back.
bool Lines::joinRows(std::size_t columns) {
    std::size_t rowStart = 0;
    for (;;) {
        std::string_view next;
        const Input::LineEnd end = input.findLine(limit, next);
        const std::string_view row = stripped(next);
        // Blanks left without a line feed at the end of the text go on with nothing.
        const bool nothingLeft = end == Input::LineEnd::endOfText && row.empty();
        if (end == Input::LineEnd::overlong || nothingLeft ||
            !continues(columns, std::string_view(joined).substr(rowStart), row))
            break;
        joined.append(window - columns, ' ');
        rowStart = joined.size();
        joined.append(row);
        if (joined.size() > limit) {
            tooLong = true;
            return false;
        }
        cut = end == Input::LineEnd::endOfText;
        input.consume(next.size() + (cut ? 0 : 1));
        if (number < INT_MAX) ++number;
        columns = row.size();
        if (cut || row.empty()) break;
    }
    current = stripped(joined);
    return true;
}

}  // namespace picture
