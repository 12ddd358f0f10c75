// The input typed in a copy of a terminal, followed as the program reads it:
// which ids the program read for each question, and on which line of the
// copy each was typed, so that every typed line is checked against what the
// program wrote after it.
#ifndef PICTURE_TYPED_INPUT_H
#define PICTURE_TYPED_INPUT_H

#include <cstddef>
#include <deque>
#include <string_view>
#include <vector>

namespace picture {

// One read of an int, from input typed where the copy shows it.
struct TypedId {
    int value;         // what the read gave: for a failed read, what the count is then
    int line;          // where it was typed
    bool readsFailed;  // the text was no int: only a count is read so, a pair's read retries
};

// What the program reads of the input typed in a copy of a terminal. The
// program waits for a line only once it has read all that was typed; what a
// line holds beyond the reads due is read at later prompts, without an
// echo. A read that meets a text that is not an int fails: the count's
// leaves the next read to fail at once, a pair's makes the program write a
// retry text, drop the rest of that line and read again. Where the copy
// shows what the program cannot have done with its input (its own output
// shows nothing typed at all, or a retry text with nothing to fail), or
// more typed ahead than is worth keeping, it is not followed on.
class TypedInput {
    bool known = true;
    // Typed and not yet read, in order: ids, and last on a line perhaps a
    // text that fails a read, the rest of its line dropped with it.
    std::deque<TypedId> unread;
    int due = 0;            // the reads that the last question has still to make
    bool retrying = false;  // a failed read is made again, after a retry text
    std::vector<TypedId> taken;

public:
    // The question for the count: one read, which a failure ends.
    void askCount() { ask(1, false); }

    // The prompt for a pair: two reads, each made until it takes an int.
    void askPair() { ask(2, true); }

    // A line typed on line `line` of the copy, as the copy shows it.
    void type(std::string_view typed, int line);

    // The program wrote `count` retry texts in a row, one for each read
    // that failed: after each it takes what is unread, or waits for a line.
    void retried(std::size_t count);

    // The program answered the question: it has made every read.
    void answered() {
        if (due > 0) lose();
    }

    // What the reads for the last question gave, once it is answered: empty
    // where the copy is not followed.
    const std::vector<TypedId>& read() const { return taken; }

private:
    void ask(int reads, bool retries);
    void takeUnread();
    void lose();
};

}  // namespace picture

#endif
