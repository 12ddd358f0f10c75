#include "transcript.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <system_error>
#include <utility>

namespace picture {

namespace {

using namespace texts;

// Blocks of this size are read at a time; the buffer grows past it only for
// a line, or a listing, that is longer.
constexpr std::size_t blockSize = 1 << 20;

// A line may hold typed input, or a list of every vertex, each id written
// with its ", " in at most 12 bytes.
constexpr std::size_t minLineLimit = 1 << 20;
constexpr std::size_t lineBytesPerVertex = 12;

// The longest entry of a list, with its separator and line feed.
constexpr std::size_t maxEntryBytes = 14;

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Room for any int in decimal: "-2147483648".
using NumberText = std::array<char, 11>;

std::string_view decimal(int value, NumberText& text) {
    const char* const end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return {text.data(), static_cast<std::size_t>(end - text.data())};
}

std::string decimal(int value) {
    NumberText text{};
    return std::string(decimal(value, text));
}

std::string join(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (const std::string_view piece : pieces) text.append(piece);
    return text;
}

bool startsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool onlyBlanks(std::string_view text) { return std::all_of(text.begin(), text.end(), isBlank); }

// Whether `line` begins as `text` does: a line that does is taken for the
// program's, never for typed input.
bool beginsLike(std::string_view line, std::string_view text) {
    const std::size_t distinctive = 10;
    return startsWith(line, text.substr(0, distinctive));
}

// `line` without the blanks, and the carriage return of a CR LF, at its end.
std::string_view stripped(std::string_view line) {
    while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
    return line;
}

// Whether a sign and digits are written as the program writes a number: no
// leading zero, and no "-0".
bool canonical(std::string_view number) {
    const std::string_view digits = number.substr(number.front() == '-' ? 1 : 0);
    return digits.front() != '0' || number == "0";
}

// The value of `text` when it is an int in decimal, leading zeros allowed,
// as the program reads one.
bool readsAsInt(std::string_view text, int& value) {
    const char* const last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value);
    return !text.empty() && error == std::errc() && end == last;
}

// The text, read in large blocks and consumed from the front.
class Input {
    std::istream& in;
    std::vector<char> buffer = std::vector<char>(blockSize);
    std::size_t begin = 0;  // the first byte not consumed
    std::size_t end = 0;    // past the last byte read
    bool textEnded = false;

public:
    enum class LineEnd { feed, endOfText, overlong };

    explicit Input(std::istream& stream) : in(stream) {}

    std::string_view available() const { return {buffer.data() + begin, end - begin}; }

    void consume(std::size_t count) { begin += count; }

    // Makes at least `count` bytes available, or all that the text has left.
    void ensure(std::size_t count) {
        while (end - begin < count && !textEnded) readBlock(count);
    }

    // Consumes `text` when the input starts with it.
    bool skip(std::string_view text) {
        ensure(text.size());
        if (!startsWith(available(), text)) return false;
        consume(text.size());
        return true;
    }

    // The line at the front, without its line feed, into `line`: ended by a
    // line feed, by the end of the text, or longer than `limit` bytes.
    LineEnd findLine(std::size_t limit, std::string_view& line) {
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
            ensure(searched + blockSize);
        }
    }

private:
    // Moves what is not consumed to the front, and reads as much as fits
    // after it, the buffer grown to hold `count` bytes.
    void readBlock(std::size_t count) {
        std::memmove(buffer.data(), buffer.data() + begin, end - begin);
        end -= begin;
        begin = 0;
        if (buffer.size() < count) buffer.resize(count + blockSize);
        in.read(buffer.data() + end, static_cast<std::streamsize>(buffer.size() - end));
        end += static_cast<std::size_t>(in.gcount());
        textEnded = !in;
    }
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

    bool take(std::string_view text) {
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

    // Takes `value` as the program writes it.
    bool take(int value) {
        NumberText text{};
        return take(decimal(value, text));
    }

    // Takes `text` as many times as it stands here; says how many.
    std::size_t skipAll(std::string_view text) {
        std::size_t taken = 0;
        while (!atLineEnd() && !atCut() && take(text)) ++taken;
        return taken;
    }

    // Takes an int as the program writes one.
    bool takeNumber(int& value) {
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

private:
    // Whether the first `length` characters are an int as the program writes one.
    bool valid(std::size_t length, int& value) const {
        const std::string_view number = rest.substr(0, length);
        return readsAsInt(number, value) && canonical(number);
    }

    bool stopAtCut() {
        rest = {};
        reachedCut = true;
        return true;
    }
};

// The integers of `typed`, one for each of `ids`, when it holds them and
// nothing else, as a person types a count or a pair.
bool plainlyTyped(std::string_view typed, std::initializer_list<int*> ids) {
    for (int* const id : ids) {
        typed.remove_prefix(std::min(typed.find_first_not_of(" \t"), typed.size()));
        const std::size_t length = std::min(typed.find_first_of(" \t"), typed.size());
        if (!readsAsInt(typed.substr(0, length), *id)) return false;
        typed.remove_prefix(length);
    }
    return onlyBlanks(typed);
}

// What the program's next read of an int makes of the front of `typed`, as
// std::cin >> reads one: blanks skipped, a sign and digits taken when they
// are an int; anything else, or a number out of range, fails the read.
enum class Token { none, number, notANumber };

Token takeToken(std::string_view& typed) {
    typed.remove_prefix(std::min(typed.find_first_not_of(" \t\n\v\f\r"), typed.size()));
    if (typed.empty()) return Token::none;
    const std::size_t sign = typed.front() == '-' || typed.front() == '+' ? 1 : 0;
    const std::size_t end = std::min(typed.find_first_not_of("0123456789", sign), typed.size());
    // The read takes a plus sign, which from_chars does not.
    const std::size_t from = typed.front() == '+' ? 1 : 0;
    int value = 0;
    if (end == sign || !readsAsInt(typed.substr(from, end - from), value)) return Token::notANumber;
    typed.remove_prefix(end);
    return Token::number;
}

// What the program has still to read of the input typed in a copy of a
// terminal, followed through the copy so that typed text is checked only
// where it is known to be what the program reads next. The program waits
// for a line only once it has read all that was typed; what a line holds
// beyond the reads due is read at later prompts, without an echo. A read
// that meets a text that is not an int fails: the count's leaves the next
// read to fail at once, a pair's makes the program write a retry text, drop
// the rest of that line and read again. So what is unread after any line
// typed where the program waited is some ids, perhaps with such a text
// after them. Where the copy shows more than can be followed so (lines
// pasted after such a text), or what the program cannot have done with its
// input (its own output shows nothing typed at all), it is not followed on.
class TypedInput {
    bool known = true;
    bool failing = false;     // the next read fails
    std::size_t unread = 0;   // ids typed ahead of the reads, after that
    bool failsAfter = false;  // and a text after them that fails a read
    int asked = 0;            // the ids that the last question asked for
    int due = 0;              // those still to be read
    bool retrying = false;    // a failed read is made again, after a retry text

public:
    // The question for the count: one read, which a failure ends.
    void askCount() { ask(1, false); }

    // The prompt for a pair: two reads, each made until it takes an int.
    void askPair() { ask(2, true); }

    // Whether the program waits for every id it asked for, all typed before
    // read: a line typed now holds them from its start.
    bool waitsForAll() const { return waiting() && due == asked; }

    // A line typed, as the copy shows it.
    void type(std::string_view typed) {
        if (!known) return;
        for (Token token = takeToken(typed); token != Token::none; token = takeToken(typed)) {
            if (token == Token::notANumber) return typeNotANumber();
            if (failsAfter) return lose();  // ids after a text that fails a read
            if (waiting())
                --due;
            else
                ++unread;
        }
    }

    // The program wrote `count` retry texts in a row, one for each read
    // that failed: after each it takes what is unread, or waits for a line.
    void retried(std::size_t count) {
        for (; known && count > 0; --count) {
            if (!failing || !retrying || due == 0) return lose();
            failing = false;
            takeUnread();
        }
    }

    // The program answered the question: it has read every id.
    void answered() {
        if (due > 0) lose();
    }

private:
    void ask(int ids, bool retries) {
        if (!known) return;
        asked = due = ids;
        retrying = retries;
        takeUnread();
    }

    bool waiting() const { return known && !failing && unread == 0 && due > 0; }

    void takeUnread() {
        if (failing) return;
        const int taken = static_cast<int>(std::min(unread, static_cast<std::size_t>(due)));
        unread -= static_cast<std::size_t>(taken);
        due -= taken;
        if (unread == 0 && failsAfter) {
            failsAfter = false;
            failRead();
        }
    }

    // The rest of its line goes with the text that is not an int.
    void typeNotANumber() {
        if (!failing && unread == 0) return failRead();
        if (failsAfter) return lose();
        failsAfter = true;
    }

    void failRead() {
        failing = true;
        if (!retrying) due = 0;
    }

    void lose() { known = false; }
};

std::string pairCount(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " pair" : " pairs");
}

struct Edge {
    int from;
    int to;
};

// The adjacencies of `lists` in the order in which the reversed listing
// shows them: by head, and for one head by tail.
std::vector<Edge> reversalOrder(const std::vector<std::vector<int>>& lists) {
    std::vector<Edge> edges;
    for (std::size_t v = 0; v < lists.size(); ++v)
        std::transform(lists[v].begin(), lists[v].end(), std::back_inserter(edges), [v](int to) {
            return Edge{static_cast<int>(v), to};
        });
    std::stable_sort(edges.begin(), edges.end(),
                     [](const Edge& a, const Edge& b) { return a.to < b.to; });
    return edges;
}

// How many bytes `a` and `b` have in common at their start: compared in
// blocks with memcmp, which is many times faster than byte by byte.
std::size_t commonLength(std::string_view a, std::string_view b) {
    const std::size_t block = 256;
    const std::size_t length = std::min(a.size(), b.size());
    std::size_t common = 0;
    while (common + block <= length &&
           std::memcmp(a.data() + common, b.data() + common, block) == 0)
        common += block;
    a = a.substr(common, block);
    return common + static_cast<std::size_t>(
                        std::mismatch(a.begin(), a.end(),
                                      b.begin() + static_cast<std::ptrdiff_t>(common), b.end())
                            .first -
                        a.begin());
}

// How the text at hand stands to a listing: it holds the listing's lines
// as they stood, but that one of them may end in one more entry.
struct ListingMatch {
    bool holdsIt = false;
    std::size_t grown = 0;   // the vertex whose line has grown; the line count when none has
    int entry = -1;          // the entry it has grown by
    std::size_t length = 0;  // the bytes of the listing in the text
};

// The lines of a listing as printAdj writes them, each with its line feed,
// and where each one ends: the listing that the next one is compared with,
// whole.
class ListingText {
    std::string text;
    std::vector<std::size_t> feeds;  // where the line feed of each line stands

public:
    std::size_t lineCount() const { return feeds.size(); }

    std::string_view whole() const { return text; }

    // The line of vertex v, without its line feed.
    std::string_view line(std::size_t v) const {
        const std::size_t start = v == 0 ? 0 : feeds[v - 1] + 1;
        return std::string_view(text).substr(start, feeds[v] - start);
    }

    // The vertex whose line feed stands at `offset`; lineCount() if none does.
    std::size_t lineEndingAt(std::size_t offset) const {
        const auto found = std::lower_bound(feeds.begin(), feeds.end(), offset);
        return found != feeds.end() && *found == offset
                   ? static_cast<std::size_t>(found - feeds.begin())
                   : feeds.size();
    }

    // How `bytes` start: with these lines, one of them perhaps grown.
    ListingMatch matchAtStart(std::string_view bytes) const {
        const std::size_t common = commonLength(text, bytes);
        if (common == text.size()) return {true, lineCount(), -1, text.size()};
        ListingMatch match{false, lineEndingAt(common), -1, 0};
        const std::string_view after = bytes.substr(common);
        const std::string_view number = after.substr(0, after.find(separator));
        if (match.grown == lineCount() || number.empty() || number.size() == after.size() ||
            !readsAsInt(number, match.entry) || !canonical(number) || match.entry < 0)
            return match;
        const std::size_t added = number.size() + separator.size();
        match.length = text.size() + added;
        match.holdsIt = bytes.substr(common + added, text.size() - common) == text.substr(common);
        return match;
    }

    void addLine(int v) {
        NumberText number{};
        text.append(decimal(v, number)).append(arrow);
        feeds.push_back(text.size());
        text += '\n';
    }

    void addEntry(std::size_t v, int id) {
        NumberText number{};
        const std::string entry = join({decimal(id, number), separator});
        text.insert(feeds[v], entry);
        for (std::size_t u = v; u < feeds.size(); ++u) feeds[u] += entry.size();
    }
};

enum class Flow { goOn, stop };

// What a pair's prompt led to, and the pair that was plainly typed at it.
struct Step {
    Pair pair{Pair::Outcome::added, 0, 0};
    bool rejected = false;  // a message, then the listing as it stood
    bool reversal = false;  // the announcement of the reversal, instead of a listing
    int retries = 0;        // the retry texts before the answer
    int typedLine = 0;      // where the two ids below were typed plainly; 0 if they were not
    int typedFrom = 0;
    int typedTo = 0;
};

// The count, where it was typed plainly.
struct TypedCount {
    int line = 0;  // 0 if it was not
    int count = 0;
};

// Follows a transcript line by line and keeps only the lists of the graph as
// the listings show them, and the text of the last listing. Each read...
// function says whether to go on; once it says stop, `result` says how.
class Reader {
    Input input;
    Dialogue& dialogue;
    const Limits limits;
    Reading result;
    std::string_view line;  // the current line, without its line end and trailing blanks
    int lineNumber = 0;
    bool lineIsCut = false;   // the line has no line feed: the text is cut there
    bool overlong = false;    // the line is longer than the program writes or a person types
    bool graphKnown = false;  // from the invitation on, a cut leaves a transcript cut short
    bool inReversal = false;  // from the reversed listing's header on
    TypedInput typing;
    // One list per vertex whose line has been read: a text can only claim a
    // count of vertices, but shows their lines one by one.
    std::vector<std::vector<int>> lists;
    ListingText listing;
    std::size_t edgeCount = 0;
    std::string prompt;     // with the graph's upper bound
    std::string boundsEnd;  // the end of the bounds message, with the same bound

public:
    Reader(std::istream& in, Dialogue& target, const Limits& caps)
        : input(in), dialogue(target), limits(caps) {}

    Reading read() {
        dialogue = Dialogue{};
        if (readOpening() == Flow::goOn && readPairs() == Flow::goOn) readReversal();
        return result;
    }

private:
    int vertexCount() const { return dialogue.vertexCount; }

    // The longest line the program writes for this graph, or a person types.
    std::size_t maxLineLength() const {
        return minLineLimit + lineBytesPerVertex * static_cast<std::size_t>(vertexCount());
    }

    // The next line into `line`; false at the end of the text, or at a line
    // longer than any the program writes, which is then `overlong`: a text
    // without line feeds cannot take all memory.
    bool fetch() { return startLine() && fetchRest(); }

    // As fetch, but that `start`, when the line starts with it, and the retry
    // texts after it are taken from the line first, as they come, without
    // being stored: a prompt's line holds any number of them. `started` says
    // whether `start` stood there, `retries` how many retry texts did.
    bool fetchPast(std::string_view start, bool& started, std::size_t& retries) {
        if (!startLine()) return false;
        started = !start.empty() && input.skip(start);
        retries = 0;
        while (input.skip(retry)) ++retries;
        return fetchRest();
    }

    // Counts the next line, unless the text has ended.
    bool startLine() {
        input.ensure(1);
        if (input.available().empty()) return false;
        if (lineNumber < INT_MAX) ++lineNumber;
        return true;
    }

    // The rest of the line that has been started, into `line`.
    bool fetchRest() {
        std::string_view found;
        const Input::LineEnd end = input.findLine(maxLineLength(), found);
        if (end == Input::LineEnd::overlong) {
            overlong = true;
            return false;
        }
        lineIsCut = end == Input::LineEnd::endOfText;
        input.consume(found.size() + (lineIsCut ? 0 : 1));
        line = stripped(found);
        return true;
    }

    Scanner scan() const { return Scanner(line, lineIsCut); }

    Flow stop(Reading::State state, std::string detail) {
        result.state = state;
        result.line = std::max(lineNumber, 1);
        result.detail = std::move(detail);
        return Flow::stop;
    }

    Flow fail(std::string expected) {
        return stop(Reading::State::notATranscript, std::move(expected));
    }

    // The text ends on this line, or after it, where `expected` should stand:
    // before the graph is known nothing can be drawn, and after that the
    // dialogue holds the pairs whose listings are complete.
    Flow endsHere(std::string_view expected) {
        if (overlong)
            return fail(join({"a line of at most ", std::to_string(maxLineLength()),
                              " bytes, the longest that graph-reversal writes for this graph or a "
                              "person types"}));
        if (!graphKnown) return fail(join({expected, "; the transcript ends here"}));
        return stop(Reading::State::cutShort,
                    join({inReversal ? "the transcript ends inside the reversed listing"
                                     : "the transcript ends before the reversal",
                          ", after ", pairCount(dialogue.pairs.size())}));
    }

    // Whether the line, taken to its end, has the shape expected; a cut stops
    // the reading where it falls.
    Flow checked(const Scanner& s, bool shaped, std::string_view expected) {
        if (s.atCut()) return endsHere(expected);
        return shaped && s.atLineEnd() ? Flow::goOn : fail(std::string(expected));
    }

    // The program ends every line with a line feed: a line without one is cut.
    Flow lineEnds() {
        return lineIsCut ? endsHere("a line feed at the end of the line") : Flow::goOn;
    }

    Flow checkedLine(const Scanner& s, bool shaped, std::string_view expected) {
        return checked(s, shaped, expected) == Flow::goOn ? lineEnds() : Flow::stop;
    }

    // The next line, which must be `text` alone.
    Flow readLine(std::string_view text, std::string_view expected) {
        if (!fetch()) return endsHere(expected);
        Scanner s = scan();
        const bool shaped = s.take(text);
        return checkedLine(s, shaped, expected);
    }

    // The end of the text, where it must end after the last line the program
    // writes: one line more, the shell's prompt in a copy of a terminal, may
    // stand there.
    Flow readEnd(std::string_view after, Reading::State state, std::string detail) {
        const int last = lineNumber;
        const bool more = fetch() && fetch();
        if (more || overlong) return fail(join({"the end of the transcript after ", after}));
        lineNumber = last;
        return stop(state, std::move(detail));
    }

    Flow readOpening() {
        input.skip(byteOrderMark);
        if (readBanner() == Flow::stop || readCount() == Flow::stop) return Flow::stop;
        return readInvitation();
    }

    // The banner's two lines, after at most shellLines lines of the shell.
    Flow readBanner() {
        const std::string expected = join({"the banner of graph-reversal, within the first ",
                                           std::to_string(shellLines + 1), " lines"});
        for (int shell = 0; shell <= shellLines; ++shell) {
            if (!fetch()) break;
            Scanner s = scan();
            const bool shaped = s.take(bannerTitle);
            if (s.atCut()) return endsHere(expected);
            if (shaped && s.atLineEnd())
                return readLine(bannerExample, "the banner of graph-reversal");
        }
        if (overlong) return endsHere(expected);
        lineNumber = 1;
        return fail(expected);
    }

    // The question for the count, the count as typed, and the note of the
    // count or the refusal of it, on the question's line or after it.
    Flow readCount() {
        const std::string questionExpected =
            join({R"(the question for the vertex count, ")", question, "\""});
        if (!fetch()) return endsHere(questionExpected);
        Scanner s = scan();
        if (!s.take(question)) return fail(questionExpected);
        if (s.atCut()) return endsHere(questionExpected);
        typing.askCount();
        TypedCount typed;
        for (; !answersCount(s); s = scan()) {
            readTyped(s.remaining(), {&typed.count}, typed.line);
            if (lineIsCut || !fetch()) return endsHere("the note of the vertex count");
        }
        typing.answered();
        if (s.take(refusalStart)) return readRefusal(s, typed);
        return readNote(s, typed);
    }

    // Whether the program's answer to the count stands at the scanner: else
    // what stands there was typed.
    static bool answersCount(const Scanner& s) {
        return startsWith(s.remaining(), noteStart) || startsWith(s.remaining(), refusalStart);
    }

    // A line of typed input. When the program waited for all of `ids`, with
    // nothing typed before unread, and the line holds them alone, they are
    // what its answer is for, and `line` is set to where they stand.
    void readTyped(std::string_view typed, std::initializer_list<int*> ids, int& line) {
        if (typing.waitsForAll() && plainlyTyped(typed, ids)) line = lineNumber;
        typing.type(typed);
    }

    // A count typed plainly must be the one that the program answers.
    Flow typedOtherThan(const TypedCount& typed, int count) {
        if (typed.line == 0 || typed.count == count) return Flow::goOn;
        return failAt(typed.line,
                      join({"what the program writes for the count typed on this line, ",
                            decimal(typed.count)}));
    }

    Flow readNote(Scanner& s, const TypedCount& typed) {
        const std::string noteExpected =
            join({R"(the note of the vertex count, ")", noteStart, "N-1", noteEnd, "\""});
        int last = 0;
        const bool shaped = s.take(noteStart) && s.takeNumber(last) && s.take(noteEnd);
        if (checkedLine(s, shaped, noteExpected) == Flow::stop) return Flow::stop;
        if (last < -1 || last >= maxVertexCount)
            return fail(join({"a note of ids from zero to at least -1 and at most ",
                              decimal(maxVertexCount - 1), ", not to ", decimal(last)}));
        if (typedOtherThan(typed, last + 1) == Flow::stop) return Flow::stop;
        dialogue.vertexCount = last + 1;
        if (vertexCount() > limits.maxVertices)
            return stop(Reading::State::tooLarge,
                        join({"this graph has ", decimal(vertexCount()), " vertices"}));
        return Flow::goOn;
    }

    // A refused count ends the program: there is no graph.
    Flow readRefusal(Scanner& s, const TypedCount& typed) {
        const std::string maximum = decimal(maxVertexCount);
        int count = 0;
        const bool shaped =
            s.take(maximum) && s.take(refusalMiddle) && s.takeNumber(count) && s.take(abortEnd);
        if (checkedLine(s, shaped,
                        join({R"(the refusal of the count, ")", refusalStart, maximum,
                              refusalMiddle, "N", abortEnd, "\""})) == Flow::stop)
            return Flow::stop;
        if (count >= 0 && count <= maxVertexCount)
            return fail(join(
                {"a refusal only of a count outside 0 to ", maximum, ", not of ", decimal(count)}));
        if (typedOtherThan(typed, count) == Flow::stop) return Flow::stop;
        return readEnd("the refusal of the count", Reading::State::noGraph,
                       join({"the program refused the count ", decimal(count),
                             ": the transcript holds no graph"}));
    }

    // The invitation, which the program writes once it holds the graph, or
    // the message that it has no memory for one.
    Flow readInvitation() {
        const std::string_view expected = "the invitation to enter pairs";
        if (!fetch()) return endsHere(expected);
        Scanner s = scan();
        if (s.take(noMemoryStart)) return readNoMemory(s);
        const bool shaped = s.take(invitation);
        if (checkedLine(s, shaped, expected) == Flow::stop) return Flow::stop;
        graphKnown = true;
        const std::string bound = decimal(vertexCount() - 1);
        prompt = join({promptStart, bound, promptEnd});
        boundsEnd = join({boundsMiddle, bound, abortEnd});
        return Flow::goOn;
    }

    Flow readNoMemory(Scanner& s) {
        const std::string count = decimal(vertexCount());
        const bool shaped = s.take(vertexCount()) && s.take(nodesEnd);
        if (checkedLine(s, shaped,
                        join({"the message that there is no memory for a graph of ", count,
                              " nodes, or the invitation to enter pairs"})) == Flow::stop)
            return Flow::stop;
        return readEnd("the message that there is no memory for the graph", Reading::State::noGraph,
                       join({"the program had no memory for a graph of ", count,
                             " vertices: the transcript holds no graph"}));
    }

    // Pairs up to the announcement of the reversal.
    Flow readPairs() {
        for (;;) {
            if (readLine("", "the blank line before the prompt for a pair") == Flow::stop)
                return Flow::stop;
            Step step;
            if (readPrompt(step) == Flow::stop) return Flow::stop;
            typing.answered();
            if (!step.reversal && readListing(step) == Flow::stop) return Flow::stop;
            if (step.typedLine > 0 && typedPairDiffers(step))
                return failAt(step.typedLine,
                              join({"what the program writes for the pair typed on this line, ",
                                    decimal(step.typedFrom), " ", decimal(step.typedTo)}));
            if (step.reversal) {
                dialogue.retriesAtEnd = step.retries;
                return Flow::goOn;
            }
            step.pair.retries = step.retries;
            dialogue.pairs.push_back(step.pair);
            if (edgeCount > static_cast<std::size_t>(limits.maxEdges))
                return stop(Reading::State::tooLarge, join({"this graph has more than ",
                                                            decimal(limits.maxEdges), " edges"}));
        }
    }

    Flow failAt(int at, std::string expected) {
        fail(std::move(expected));
        result.line = at;
        return Flow::stop;
    }

    // Whether the pair typed at the prompt is another than the one its
    // answer is for: a negative id ends the pairs before any test of them.
    static bool typedPairDiffers(const Step& step) {
        if (step.typedFrom < 0 || step.typedTo < 0) return !step.reversal;
        return step.reversal || step.pair.from != step.typedFrom || step.pair.to != step.typedTo;
    }

    // The prompt and what follows it up to the program's answer: any retry
    // texts, and in a copy of a terminal the input typed after each wait,
    // with its line break. The answer is a rejection message, the header of
    // the listing, or the announcement of the reversal.
    Flow readPrompt(Step& step) {
        const std::string expected = join({R"(the prompt for a pair, ")", prompt, "\""});
        bool prompted = false;
        std::size_t retries = 0;
        if (!fetchPast(prompt, prompted, retries)) return endsHere(expected);
        Scanner s = scan();
        if (!prompted && !s.take(prompt)) return fail(expected);
        if (s.atCut()) return endsHere(expected);
        retries += s.skipAll(retry);
        if (s.atCut()) return endsHere("the rest of the prompt's line");
        typing.askPair();
        typing.retried(retries);
        step.retries += static_cast<int>(retries);
        if (startsMessage(s)) return readMessage(s, step);
        readTypedPair(s.remaining(), step);
        if (lineEnds() == Flow::stop) return Flow::stop;
        return readAnswer(step);
    }

    void readTypedPair(std::string_view typed, Step& step) {
        readTyped(typed, {&step.typedFrom, &step.typedTo}, step.typedLine);
    }

    static bool startsMessage(const Scanner& s) {
        return startsWith(s.remaining(), boundsStart) || startsWith(s.remaining(), duplicateStart);
    }

    // The lines after a wait's line, up to the program's answer: typed lines,
    // retry texts with typed input after them, and blank lines, which in a
    // copy may have been typed too.
    Flow readAnswer(Step& step) {
        const std::string_view expected = "the program's answer to the pair, or typed input";
        int blanks = 0;
        for (;;) {
            bool unused = false;
            std::size_t retries = 0;
            if (!fetchPast("", unused, retries)) return endsHere(expected);
            Scanner s = scan();
            retries += s.skipAll(retry);
            if (s.atCut()) return endsHere(expected);
            typing.retried(retries);
            step.retries += static_cast<int>(retries);
            if (startsMessage(s)) return readMessage(s, step);
            if (retries == 0 && beginsLike(line, header))
                return checkedLine(s, s.take(header), "the adjacency listing's header");
            if (retries == 0 && beginsLike(line, ready)) return readAnnouncement(s, blanks, step);
            readTypedPair(s.remaining(), step);
            blanks = retries == 0 && line.empty() ? blanks + 1 : 0;
            if (lineEnds() == Flow::stop) return Flow::stop;
        }
    }

    // The announcement, after the two blank lines that the program writes
    // before it on its own.
    Flow readAnnouncement(Scanner& s, int blanks, Step& step) {
        const std::string expected =
            join({R"(the announcement of the reversal, ")", ready, R"(", after two blank lines)"});
        if (blanks < 2) return fail(expected);
        step.reversal = true;
        return checkedLine(s, s.take(ready), expected);
    }

    // A rejection message, then the blank line and the header of the listing.
    Flow readMessage(Scanner& s, Step& step) {
        step.rejected = true;
        const Flow message = startsWith(s.remaining(), boundsStart)
                                 ? readBoundsMessage(s, step.pair)
                                 : readDuplicateMessage(s, step.pair);
        if (message == Flow::stop ||
            readLine("", "the blank line before the listing's header") == Flow::stop)
            return Flow::stop;
        return readLine(header, "the adjacency listing's header");
    }

    Flow readBoundsMessage(Scanner& s, Pair& pair) {
        int from = 0;
        int to = 0;
        const bool shaped = s.take(boundsStart) && s.takeNumber(from) && s.take(separator) &&
                            s.takeNumber(to) && s.take(boundsEnd);
        if (checked(s, shaped,
                    join({R"(the bounds message, ")", boundsStart, "A, B", boundsEnd, "\""})) ==
            Flow::stop)
            return Flow::stop;
        // The program ends the pairs at a negative id, before any test of it.
        if (from < 0 || to < 0 || (from < vertexCount() && to < vertexCount()))
            return fail(join({"no bounds message, as ", decimal(from), " and ", decimal(to),
                              " are both vertices or end the pairs"}));
        pair = {Pair::Outcome::outOfBounds, from, to};
        return lineEnds();
    }

    Flow readDuplicateMessage(Scanner& s, Pair& pair) {
        int to = 0;
        int from = 0;
        int again = 0;
        const bool shaped = s.take(duplicateStart) && s.takeNumber(to) && s.take(duplicateMiddle) &&
                            s.takeNumber(from) && s.take(duplicateEnd) && s.takeNumber(again);
        if (checked(s, shaped && again == to,
                    join({R"(the duplicate message, ")", duplicateStart, "B", duplicateMiddle, "A",
                          duplicateEnd, "B\""})) == Flow::stop)
            return Flow::stop;
        if (!holds(from, to))
            return fail(join({"no duplicate message, as ", decimal(to),
                              " is not in the list of vertex ", decimal(from)}));
        pair = {Pair::Outcome::duplicate, from, to};
        return lineEnds();
    }

    bool holds(int from, int to) const {
        if (from < 0 || static_cast<std::size_t>(from) >= lists.size()) return false;
        const std::vector<int>& list = lists[static_cast<std::size_t>(from)];
        return std::find(list.begin(), list.end(), to) != list.end();
    }

    // The listing after a pair: the lists as they stood, but that a pair
    // without a message appends one entry to one of them. `step.pair` gets
    // that entry. The whole listing is compared at once where it is the
    // program's own text; line by line where it is not, or is cut.
    Flow readListing(Step& step) {
        if (readWholeListing(step)) return Flow::goOn;
        int grown = -1;  // the vertex whose list gained the entry
        int entry = -1;
        for (int v = 0; v < vertexCount(); ++v) {
            if (!fetch()) return endsHere("the rest of the listing");
            if (static_cast<std::size_t>(v) == lists.size()) {
                lists.emplace_back();
                listing.addLine(v);
            }
            int added = -1;
            if (readVertexLine(v, step.rejected, grown, added) == Flow::stop) return Flow::stop;
            if (added >= 0) {
                grown = v;
                entry = added;
            }
        }
        if (step.rejected) return Flow::goOn;
        if (grown < 0)
            return fail(
                "a listing in which one line gains an entry, as no message rejected the pair");
        grow(grown, entry);
        step.pair = {Pair::Outcome::added, grown, entry};
        return Flow::goOn;
    }

    // Reads the listing when the text holds it exactly as the program
    // writes it, every line there; else leaves the text as it was.
    bool readWholeListing(Step& step) {
        if (lists.size() != static_cast<std::size_t>(vertexCount())) return false;
        input.ensure(listing.whole().size() + maxEntryBytes);
        const ListingMatch match = listing.matchAtStart(input.available());
        const auto grown = static_cast<int>(match.grown);
        const bool grownAsDue = step.rejected ? match.entry < 0
                                              : match.entry >= 0 && match.entry < vertexCount() &&
                                                    !holds(grown, match.entry);
        if (!match.holdsIt || !grownAsDue) return false;
        input.consume(match.length);
        lineNumber += vertexCount();
        if (step.rejected) return true;
        grow(grown, match.entry);
        step.pair = {Pair::Outcome::added, grown, match.entry};
        return true;
    }

    void grow(int v, int entry) {
        lists[static_cast<std::size_t>(v)].push_back(entry);
        listing.addEntry(static_cast<std::size_t>(v), entry);
        ++edgeCount;
    }

    // The line of vertex v: its list as it stood, followed by one new entry,
    // `added`, only when no message rejected the pair and no other line has
    // gained it (`grown` below 0).
    Flow readVertexLine(int v, bool rejected, int grown, int& added) {
        if (!lineIsCut && line == stripped(listing.line(static_cast<std::size_t>(v))))
            return Flow::goOn;
        const std::vector<int>& list = lists[static_cast<std::size_t>(v)];
        Scanner s = scan();
        if (!s.take(v) || !s.take(arrow))
            return fail(
                join({"the list of vertex ", decimal(v), R"(, ")", decimal(v), "-> ...\""}));
        bool kept = true;
        for (const int id : list) kept = kept && s.take(id) && s.take(separator);
        if (s.atCut()) return endsHere("the rest of the listing");
        if (kept && s.atLineEnd()) return lineEnds();
        const std::string asItStood = "the list of vertex " + decimal(v) + " as it stood";
        if (!kept) return fail(asItStood + ", as a pair only ever appends to a list");
        if (rejected) return fail(asItStood + ", as the pair was rejected");
        if (grown >= 0)
            return fail(join({asItStood, ", as the pair's entry went to vertex ", decimal(grown)}));
        return readNewEntry(s, v, added);
    }

    Flow readNewEntry(Scanner& s, int v, int& added) {
        int entry = 0;
        const bool shaped = s.takeNumber(entry) && s.take(separator);
        if (checked(s, shaped,
                    join({"the list of vertex ", decimal(v),
                          " as it stood, and at most one new entry after it"})) == Flow::stop)
            return Flow::stop;
        if (entry < 0 || entry >= vertexCount())
            return fail(join({"a new entry from 0 to ", decimal(vertexCount() - 1),
                              " in the list of vertex ", decimal(v)}));
        if (holds(v, entry))
            return fail(join(
                {"a new entry in the list of vertex ", decimal(v), ", not one it already holds"}));
        added = entry;
        return lineEnds();
    }

    // The reversed listing, or the message that there is no memory for it.
    Flow readReversal() {
        const std::string_view expected = "the reversed listing";
        if (!fetch()) return endsHere(expected);
        if (!line.empty()) return readNoMemoryToReverse();
        if (readLine(header, "the reversed listing's header") == Flow::stop) return Flow::stop;
        inReversal = true;
        const std::vector<Edge> edges = reversalOrder(lists);
        auto next = edges.begin();
        for (int v = 0; v < vertexCount(); ++v) {
            if (!fetch()) return endsHere(expected);
            Scanner s = scan();
            bool shaped = s.take(v) && s.take(arrow);
            for (; next != edges.end() && next->to == v; ++next)
                shaped = shaped && s.take(next->from) && s.take(separator);
            if (checkedLine(s, shaped,
                            join({"the reversed list of vertex ", decimal(v),
                                  ": the vertices whose lists hold it, in ascending order"})) ==
                Flow::stop)
                return Flow::stop;
        }
        dialogue.reversed = true;
        return readEnd("the reversed listing", Reading::State::whole, "");
    }

    // The steps are drawn without the reversal, and the note says why.
    Flow readNoMemoryToReverse() {
        Scanner s = scan();
        const bool shaped =
            s.take(noMemoryToReverseStart) && s.take(vertexCount()) && s.take(nodesEnd);
        if (checkedLine(s, shaped,
                        "the reversed listing, or the message that there is no memory for it") ==
            Flow::stop)
            return Flow::stop;
        return readEnd("the message that there is no memory for the reversal",
                       Reading::State::cutShort,
                       "the program had no memory to reverse the graph, after " +
                           pairCount(dialogue.pairs.size()));
    }
};

}  // namespace

Reading readTranscript(std::istream& in, Dialogue& dialogue, const Limits& limits) {
    return Reader(in, dialogue, limits).read();
}

int addedCount(const Dialogue& dialogue) {
    return static_cast<int>(
        std::count_if(dialogue.pairs.begin(), dialogue.pairs.end(),
                      [](const Pair& pair) { return pair.outcome == Pair::Outcome::added; }));
}

std::string messageText(const Pair& pair, int vertexCount) {
    switch (pair.outcome) {
        case Pair::Outcome::outOfBounds:
            return join({boundsStart, decimal(pair.from), separator, decimal(pair.to), boundsMiddle,
                         decimal(vertexCount - 1), abortEnd});
        case Pair::Outcome::duplicate:
            return join({duplicateStart, decimal(pair.to), duplicateMiddle, decimal(pair.from),
                         duplicateEnd, decimal(pair.to)});
        case Pair::Outcome::added:
            break;
    }
    return {};
}

}  // namespace picture
