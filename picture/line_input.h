// A transcript's lines, one at a time: read in large blocks from a stream,
// numbered, without their trailing blanks, and known to be cut (the last,
// without its line feed) or longer than any the program writes. The Scanner
// takes a line apart as the program's texts and numbers make it up.
#ifndef PICTURE_LINE_INPUT_H
#define PICTURE_LINE_INPUT_H

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "wrapped.h"

namespace picture {

bool startsWith(std::string_view text, std::string_view start);

// A blank as a copy of a terminal may add or drop it at a line's end.
bool isBlank(char c);

bool onlyBlanks(std::string_view text);

// `line` without the blanks, and the carriage return of a CR LF, at its end.
std::string_view stripped(std::string_view line);

// The text, read in large blocks and consumed from the front. A text that
// is still arriving, as a session is typed, is read as it comes: a read then
// gives what has come, short of a block, and only a read that gives nothing
// is its end.
class Input {
    std::istream& in;
    std::vector<char> buffer;
    std::size_t begin = 0;  // the first byte not consumed
    std::size_t end = 0;    // past the last byte read
    bool arriving;
    bool textEnded = false;

public:
    enum class LineEnd { feed, endOfText, overlong };

    Input(std::istream& stream, bool stillArriving);

    std::string_view available() const { return {buffer.data() + begin, end - begin}; }

    void consume(std::size_t count) { begin += count; }

    // Makes at least `count` bytes available, or all that the text has left.
    void ensure(std::size_t count) {
        while (end - begin < count && !textEnded) readBlock(count);
    }

    // Consumes `text` when the input starts with it.
    bool skip(std::string_view text);

    // The line at the front, without its line feed, into `line`: ended by a
    // line feed, by the end of the text, or longer than `limit` bytes.
    LineEnd findLine(std::size_t limit, std::string_view& line);

private:
    void readBlock(std::size_t count);
};

// One line, taken from the front. The program's lines that end in a blank
// may have lost it: a text matches at the end of the line without the blanks
// it ends in. A line without its line feed is the last of a text cut short,
// and may stop anywhere: taking what the text stops inside succeeds and puts
// the scanner at the cut; after that every taking succeeds and takes
// nothing, so its values are not to be used.
class Scanner {
    std::string_view rest;
    bool lineIsCut;
    bool reachedCut = false;

public:
    Scanner(std::string_view line, bool cut) : rest(line), lineIsCut(cut) {}

    bool atLineEnd() const { return rest.empty(); }

    bool atCut() const { return reachedCut; }

    std::string_view remaining() const { return rest; }

    bool take(std::string_view text);

    // Takes `value` as the program writes it.
    bool take(int value);

    // Takes `text` as many times as it stands here; says how many.
    std::size_t skipAll(std::string_view text);

    // Takes an int as the program writes one.
    bool takeNumber(int& value);

private:
    bool valid(std::size_t length, int& value) const;
    bool stopAtCut();
};

// The lines of a text, each fetched in turn as the current one. A line
// longer than the limit is not fetched but marked overlong, so that a text
// without line feeds cannot take all memory. In a copy of a terminal, a line
// that the terminal wrapped is fetched as one, its rows joined.
class Lines {
    Input input;
    std::size_t limit;
    std::size_t window = 0;    // the width of a terminal that wrapped lines, once known
    std::string joined;        // the current line where it was wrapped
    std::string_view current;  // without its line end and trailing blanks
    int number = 0;            // of the current line, from 1
    bool cut = false;          // the current line has no line feed: the text is cut there
    bool tooLong = false;

public:
    Lines(std::istream& in, std::size_t lineLimit, bool arriving = false)
        : input(in, arriving), limit(lineLimit) {}

    void limitTo(std::size_t lineLimit) { limit = lineLimit; }

    std::size_t lineLimit() const { return limit; }

    // The next line, made the current one; false at the end of the text, or
    // at a line that is overlong.
    bool fetch() { return start() && fetchRest(); }

    // As fetch, but that `start`, when the line starts with it, and the
    // copies of `repeated` after it are taken from the line first, as they
    // come, without being stored: a line may hold any number of them.
    // `started` says whether `start` stood there, `repeats` how many copies
    // of `repeated` did.
    bool fetchPast(std::string_view startText, std::string_view repeated, bool& started,
                   std::size_t& repeats);

    // Consumes `text` where the next line starts with it.
    bool skip(std::string_view text) { return input.skip(text); }

    // What follows the current line, at least `count` bytes of it where the
    // text has them, to be matched as a whole and then passed by
    // `skipMatched`.
    std::string_view ahead(std::size_t count) {
        input.ensure(count);
        return input.available();
    }

    // Passes `bytes` bytes of what lies ahead, which hold `lineCount` lines.
    void skipMatched(std::size_t bytes, int lineCount) {
        input.consume(bytes);
        number += lineCount;
    }

    std::string_view line() const { return current; }

    int lineNumber() const { return number; }

    // Numbers the current line `at`: where a look past the text's end has
    // to be taken back, or the text's own numbering was of no use.
    void renumber(int at) { number = at; }

    bool isCut() const { return cut; }

    bool overlong() const { return tooLong; }

    Scanner scan() const { return {current, cut}; }

private:
    bool start();
    bool fetchRest(std::size_t skipped = 0);
    bool continues(std::size_t columns, std::string_view row, std::string_view next);
    bool joinRows(std::size_t columns);
};

}  // namespace picture

#endif
