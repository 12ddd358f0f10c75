#include "page.h"

#include <string>

#include "page_template.h"

namespace picture {

namespace {

// The codes that page.js reads the outcomes by.
int outcomeCode(Pair::Outcome outcome) {
    switch (outcome) {
        case Pair::Outcome::added:
            return 0;
        case Pair::Outcome::outOfBounds:
            return 1;
        case Pair::Outcome::duplicate:
            return 2;
    }
    return 1;  // not reached: every outcome is named above
}

// The dialogue as the page's script reads it: numbers only, so nothing from
// a transcript can become markup, and the block can never hold "</script>".
std::string dialogueJson(const Dialogue& dialogue) {
    std::string json = "{\"vertexCount\":" + std::to_string(dialogue.vertexCount) + ",\"pairs\":[";
    const char* separator = "";
    for (const Pair& pair : dialogue.pairs) {
        json += separator;
        json += '[' + std::to_string(outcomeCode(pair.outcome)) + ',' + std::to_string(pair.from) +
                ',' + std::to_string(pair.to) + ']';
        separator = ",";
    }
    json += "],\"reversed\":";
    json += dialogue.reversed ? "true" : "false";
    json += '}';
    return json;
}

}  // namespace

void writePage(std::ostream& out, const Dialogue& dialogue, const std::string& before,
               const std::string& after) {
    out << page::pageOpening << before << page::pageBetweenDrawings << after << page::pageBeforeData
        << dialogueJson(dialogue) << page::pageClosing;
}

}  // namespace picture
