#include "typed_input.h"

#include <algorithm>
#include <climits>

#include "numbers.h"

namespace picture {

namespace {

// Ids typed ahead of the reads beyond this many are not followed: a person
// types far fewer, and each costs memory until it is read.
constexpr std::size_t maxUnread = 1 << 16;

// What the program's next read of an int makes of the front of `typed`, as
// std::cin >> reads one: blanks skipped, a sign and digits taken when they
// are an int. Anything else fails the read and gives 0, a number out of
// range the nearest int; false when nothing but blanks is left.
bool takeToken(std::string_view& typed, int& value, bool& fails) {
    typed.remove_prefix(std::min(typed.find_first_not_of(" \t\n\v\f\r"), typed.size()));
    if (typed.empty()) return false;
    const std::size_t sign = typed.front() == '-' || typed.front() == '+' ? 1 : 0;
    const std::size_t end = std::min(typed.find_first_not_of("0123456789", sign), typed.size());
    // The read takes a plus sign, which from_chars does not.
    const std::size_t from = typed.front() == '+' ? 1 : 0;
    value = 0;
    fails = end == sign || !readsAsInt(typed.substr(from, end - from), value);
    if (fails && end > sign) value = typed.front() == '-' ? INT_MIN : INT_MAX;
    typed.remove_prefix(end);
    return true;
}

}  // namespace

void TypedInput::type(std::string_view typed, int line) {
    if (!known) return;
    int value = 0;
    bool fails = false;
    while (takeToken(typed, value, fails)) {
        if (unread.size() == maxUnread) return lose();
        unread.push_back({value, line, fails});
        if (fails) break;  // the rest of its line goes with it
    }
    takeUnread();
}

void TypedInput::retried(std::size_t count) {
    for (; known && count > 0; --count) {
        if (!retrying || due == 0 || unread.empty() || !unread.front().readsFailed) return lose();
        unread.pop_front();
        takeUnread();
    }
}

void TypedInput::ask(int reads, bool retries) {
    if (!known) return;
    due = reads;
    retrying = retries;
    taken.clear();
    takeUnread();
}

void TypedInput::takeUnread() {
    while (due > 0 && !unread.empty()) {
        const TypedId next = unread.front();
        if (next.readsFailed) {
            if (retrying) return;  // until the retry text
            // The count's read fails, and leaves the next one to fail there too.
            taken.push_back(next);
            due = 0;
            return;
        }
        taken.push_back(next);
        unread.pop_front();
        --due;
    }
}

void TypedInput::lose() {
    known = false;
    unread.clear();
    taken.clear();
}

}  // namespace picture
