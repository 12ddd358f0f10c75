#include "page.h"

#include <string>
#include <string_view>

#include "page_template.h"
#include "texts.h"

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

constexpr std::string_view hexDigits = "0123456789abcdef";

}  // namespace

// Every character that could end the block or start markup is written as an
// escape, and so is every control character.
std::string jsonString(const std::string& text) {
    std::string json = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || c == '"' || c == '\\' || c == '<' || c == '>' || c == '&') {
            json += "\\u00";
            json += hexDigits[byte >> 4U];
            json += hexDigits[byte & 0xFU];
        } else {
            json += c;
        }
    }
    return json + '"';
}

namespace {

// A pair as [outcome, from, to], a rejected one with the program's message.
std::string pairJson(const Pair& pair, int vertexCount) {
    std::string json = '[' + std::to_string(outcomeCode(pair.outcome)) + ',' +
                       std::to_string(pair.from) + ',' + std::to_string(pair.to);
    if (pair.outcome != Pair::Outcome::added)
        json += ',' + jsonString(messageText(pair, vertexCount));
    return json + ']';
}

// [k, count] for every pair k that count retry texts came before, the end
// of the pairs counted as pair pairs.size().
std::string retriesJson(const Dialogue& dialogue) {
    std::string json = "[";
    const char* separator = "";
    const auto add = [&](std::size_t k, int count) {
        if (count == 0) return;
        json += separator + ('[' + std::to_string(k) + ',' + std::to_string(count) + ']');
        separator = ",";
    };
    for (std::size_t k = 0; k < dialogue.pairs.size(); ++k) add(k, dialogue.pairs[k].retries);
    add(dialogue.pairs.size(), dialogue.retriesAtEnd);
    return json + ']';
}

}  // namespace

// The dialogue as the page's script reads it: the name, the program's own
// texts and the pairs' numbers, all escaped, so that the block can never
// hold markup or "</script>". No byte of the transcript is copied.
std::string dialogueJson(const Dialogue& dialogue, const std::string& name, const LiveState* live) {
    std::string json = "{\"name\":" + jsonString(name) +
                       ",\"header\":" + jsonString(std::string(texts::header)) +
                       ",\"retry\":" + jsonString(std::string(texts::retry)) +
                       ",\"ready\":" + jsonString(std::string(texts::ready)) +
                       ",\"retries\":" + retriesJson(dialogue) +
                       ",\"vertexCount\":" + std::to_string(dialogue.vertexCount) +
                       ",\"pairsPerBlock\":" + std::to_string(pairsPerBlock) + ",\"pairs\":[";
    const char* separator = "";
    for (const Pair& pair : dialogue.pairs) {
        json += separator + pairJson(pair, dialogue.vertexCount);
        separator = ",";
    }
    json += "],\"reversed\":";
    json += dialogue.reversed ? "true" : "false";
    if (live != nullptr) {
        json += ",\"live\":{\"state\":";
        json += live->complete ? "\"complete\"" : "\"typing\"";
        json += ",\"note\":" + jsonString(live->note) + '}';
    }
    json += '}';
    return json;
}

std::string livePolicy() { return std::string(page::policy) + "; connect-src 'self'"; }

void writePage(std::ostream& out, const Dialogue& dialogue, const std::string& name,
               const std::string& drawing, const LiveState* live) {
    const auto write = [&out](const auto& parts) {
        for (const std::string_view part : parts) out << part;
    };
    if (live == nullptr) {
        write(page::pageOpening);
    } else {
        // A browser keeps to the meta's policy as well as the header's, so
        // the page's own must let it follow its session's events.
        std::string opening;
        for (const std::string_view part : page::pageOpening) opening += part;
        const std::size_t at = opening.find(page::policy);
        opening.replace(at, page::policy.size(), livePolicy());
        out << opening;
    }
    out << drawing;
    write(page::pageBeforeData);
    out << dialogueJson(dialogue, name, live);
    write(page::pageClosing);
}

}  // namespace picture
