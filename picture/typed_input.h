// The input typed in a copy of a terminal, followed as the program reads it:
// what it has still to read after each line typed, so that a typed line is
// checked only where it is known to be what the program reads next.
#ifndef PICTURE_TYPED_INPUT_H
#define PICTURE_TYPED_INPUT_H

#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace picture {

// The integers of `typed`, one for each of `ids`, when it holds them and
// nothing else, as a person types a count or a pair.
bool plainlyTyped(std::string_view typed, std::initializer_list<int*> ids);

// What the program has still to read of the input typed in a copy of a
// terminal. The program waits for a line only once it has read all that
// was typed; what a line holds beyond the reads due is read at later
// prompts, without an echo. A read that meets a text that is not an int
// fails: the count's leaves the next read to fail at once, a pair's makes
// the program write a retry text, drop the rest of that line and read
// again. So what is unread after any line typed where the program waited is
// some ids, perhaps with such a text after them. Where the copy shows more
// than can be followed so (lines pasted after such a text), or what the
// program cannot have done with its input (its own output shows nothing
// typed at all), it is not followed on.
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
    void type(std::string_view typed);

    // The program wrote `count` retry texts in a row, one for each read
    // that failed: after each it takes what is unread, or waits for a line.
    void retried(std::size_t count);

    // The program answered the question: it has read every id.
    void answered() {
        if (due > 0) lose();
    }

private:
    void ask(int ids, bool retries);
    bool waiting() const { return known && !failing && unread == 0 && due > 0; }
    void takeUnread();
    void typeNotANumber();
    void failRead();
    void lose() { known = false; }
};

}  // namespace picture

#endif
