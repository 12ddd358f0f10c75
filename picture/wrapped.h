// Lines that a terminal wrapped, in a copy of its window that keeps the
// wrapped rows: which rows continue the one before. The width is never
// given, so it is inferred from the first row that breaks off one of the
// texts the program always writes as they are (the banner, the question for
// the count, the start of the note or the refusal after it, the
// invitation, the listing's header, the start of the prompt for a pair)
// where the next row goes on with that text; every row
// as wide as that window, or one narrower where the copy stripped the blank
// it ended in, is then continued by the next row, unless that row begins as
// a line of the program does. The reader checks the joined line as the
// program's, so a copy that lies is refused all the same.
#ifndef PICTURE_WRAPPED_H
#define PICTURE_WRAPPED_H

#include <cstddef>
#include <string_view>

namespace picture {

// The narrowest terminal that a copy is read from.
inline constexpr std::size_t narrowestWindow = 20;

// Whether `row` begins as a line that the program starts on its own, which
// no wrapped row continues into.
bool beginsOwnLine(std::string_view row);

// Whether the program's line, as far as `line` holds it, goes on with a
// blank at its end: where that blank falls past the last column, the
// terminal shows it as a row of its own, which a copy shows empty.
bool endsBeforeBlank(std::string_view line);

// Whether `row` begins what the program writes after a wait on the line
// that `line` holds so far: a row that does goes on with that line.
bool followsWait(std::string_view line, std::string_view row);

// The width of the window where `row`, without its trailing blanks, breaks
// off one of the program's texts and `next` goes on with it; 0 where it
// does not, or the window would be narrower than the narrowest.
std::size_t windowWidth(std::string_view row, std::string_view next);

}  // namespace picture

#endif
