// The sessions that the terminal tests type at graph-reversal, as a person
// types them, and what the reader makes of a text: the program's own output
// for a session, piped in, is what every copy of its screen must read as.
#ifndef TESTS_PICTURE_SESSIONS_H
#define TESTS_PICTURE_SESSIONS_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "../files.h"
#include "transcript.h"

namespace sessions {

struct Session {
    const char* name;
    std::vector<std::string> lines;  // typed, each followed by Enter
    bool endedWithCtrlD;             // after the last line, instead of an end marker
};

inline void PrintTo(const Session& s, std::ostream* os) { *os << s.name; }

inline const std::vector<Session>& all() {
    static const std::vector<Session> typed{
        Session{"Example", {"5", "0 1", "1 2", "2 3", "3 4", "-1 -1"}, false},
        Session{"Retries", {"3", "x", "0 1", "1 y", "2", "-1 -1"}, false},
        Session{"BothRejections", {"3", "3 0", "0 1", "0 1", "-1 -1"}, false},
        Session{"SeveralPairsOnATypedLine", {"3", "0 1 1 2", "2 0 -1 -1"}, false},
        Session{"CountOfZero", {"0", "0 0", "-1 -1"}, false},
        Session{"CountThatIsNotANumber", {"abc", "0 0", "-1 -1"}, false},
        // Read ahead of the prompts: the pair typed with the count, the x
        // after 1, the number too large for an int, the 2 and the x after
        // a pair.
        Session{"TypedAheadOfThePrompts",
                {"3 0 1", "1x", "2 99999999999", "0 2 2 x", "1", "-1 -1"},
                false},
        Session{"EndedWithCtrlD", {"3", "0 1", "1 2"}, true}};
    return typed;
}

inline std::string name(const ::testing::TestParamInfo<Session>& info) { return info.param.name; }

// The program's standard output for the same lines, piped in.
inline std::string pipedThrough(const Session& session) {
    std::string dir = "/tmp/terminal-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) return "mkdtemp failed";
    std::string input;
    for (const std::string& line : session.lines) input += line + "\n";
    writeFile(dir + "/in", input);
    std::system(("'" PROGRAM_PATH "' < " + dir + "/in > " + dir + "/out").c_str());
    std::string out = readFile(dir + "/out");
    std::system(("rm -rf " + dir).c_str());
    return out;
}

inline std::string describe(const picture::Reading& reading, const picture::Dialogue& dialogue) {
    std::ostringstream text;
    text << "state " << static_cast<int>(reading.state) << " (" << reading.detail << "), "
         << dialogue.vertexCount << " vertices, "
         << (dialogue.reversed ? "reversed" : "not reversed") << ", pairs:";
    for (const picture::Pair& p : dialogue.pairs)
        text << " " << static_cast<int>(p.outcome) << ":" << p.from << "," << p.to;
    return text.str();
}

// The state and steps read from `text`.
inline std::string readingOf(const std::string& text) {
    std::istringstream in(text);
    picture::Dialogue dialogue;
    const picture::Reading reading = picture::readTranscript(in, dialogue);
    return describe(reading, dialogue);
}

}  // namespace sessions

#endif
