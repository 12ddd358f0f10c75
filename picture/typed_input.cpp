#include "typed_input.h"

#include <algorithm>

#include "line_input.h"
#include "numbers.h"

namespace picture {

namespace {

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

}  // namespace

bool plainlyTyped(std::string_view typed, std::initializer_list<int*> ids) {
    for (int* const id : ids) {
        typed.remove_prefix(std::min(typed.find_first_not_of(" \t"), typed.size()));
        const std::size_t length = std::min(typed.find_first_of(" \t"), typed.size());
        if (!readsAsInt(typed.substr(0, length), *id)) return false;
        typed.remove_prefix(length);
    }
    return onlyBlanks(typed);
}

void TypedInput::type(std::string_view typed) {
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

void TypedInput::retried(std::size_t count) {
    for (; known && count > 0; --count) {
        if (!failing || !retrying || due == 0) return lose();
        failing = false;
        takeUnread();
    }
}

void TypedInput::ask(int ids, bool retries) {
    if (!known) return;
    asked = due = ids;
    retrying = retries;
    takeUnread();
}

void TypedInput::takeUnread() {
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
void TypedInput::typeNotANumber() {
    if (!failing && unread == 0) return failRead();
    if (failsAfter) return lose();
    failsAfter = true;
}

void TypedInput::failRead() {
    failing = true;
    if (!retrying) due = 0;
}

}  // namespace picture
