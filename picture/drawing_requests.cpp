/*
 * Turns requests and replies into bytes and back, and carries them over a stream socket as
 * messages, each an eight-byte length and then that many bytes. One side encodes and sends; its
 * peer receives the whole message before decoding it, and refuses what does not parse. A failed
 * send or receive can leave the stream part way through a message, so no further message can be
 * read from it.
 */
#include "drawing_requests.h"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <utility>

namespace picture {

namespace {

// Both ends are one machine's: the length goes in its own byte order.
using Length = std::uint64_t;

bool sendAll(int fd, const char* at, std::size_t left) {
    while (left > 0) {
        const ssize_t sent = send(fd, at, left, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        at += sent;
        left -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool receiveAll(int fd, char* at, std::size_t left) {
    while (left > 0) {
        const ssize_t got = read(fd, at, left);
        if (got < 0 && errno == EINTR) continue;
        // Zero is the peer's closed end, whether between two messages or inside one: the caller
        // gets the same false for both.
        if (got <= 0) return false;
        at += got;
        left -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

// The kind and the dialogue's fields on a line, then a line for each pair.
std::string encoded(const DrawRequest& request) {
    const Dialogue& dialogue = request.dialogue;
    std::ostringstream text;
    // A live request for 3 vertices, not reversed, with the one added pair 0, 2 and no retries
    // reads "0 3 0 0 1", then "0 0 2 0".
    text << static_cast<int>(request.kind) << ' ' << dialogue.vertexCount << ' '
         << dialogue.reversed << ' ' << dialogue.retriesAtEnd << ' ' << dialogue.pairs.size()
         << '\n';
    for (const Pair& pair : dialogue.pairs)
        text << static_cast<int>(pair.outcome) << ' ' << pair.from << ' ' << pair.to << ' '
             << pair.retries << '\n';
    return text.str();
}

// On false, `request` may already be partly overwritten.
bool decode(const std::string& bytes, DrawRequest& request) {
    std::istringstream text(bytes);
    int kind = -1;
    std::size_t pairs = 0;
    Dialogue& dialogue = request.dialogue;
    text >> kind >> dialogue.vertexCount >> dialogue.reversed >> dialogue.retriesAtEnd >> pairs;
    // The bound is the last enumerator: a kind added after page would be refused until this names
    // it.
    if (!text || kind < 0 || kind > static_cast<int>(DrawRequest::Kind::page)) return false;
    request.kind = static_cast<DrawRequest::Kind>(kind);
    // serve decodes every message into the same request, so the previous one's pairs must go
    // first.
    dialogue.pairs.clear();
    // Testing the stream too ends the loop at the first failed read, however large the count
    // claimed.
    for (std::size_t k = 0; k < pairs && text; ++k) {
        int outcome = -1;
        Pair pair;
        text >> outcome >> pair.from >> pair.to >> pair.retries;
        if (outcome < 0 || outcome > static_cast<int>(Pair::Outcome::duplicate)) return false;
        pair.outcome = static_cast<Pair::Outcome>(outcome);
        dialogue.pairs.push_back(pair);
    }
    text >> std::ws;
    // Anything but white space after the last pair is refused.
    return !text.fail() && text.eof();
}

// The lengths of the problem and the note on a line, then the three.
std::string encoded(const DrawReply& reply) {
    return std::to_string(reply.problem.size()) + ' ' + std::to_string(reply.note.size()) + '\n' +
           reply.problem + reply.note + reply.bytes;
}

// Every check comes before the first assignment, so a refused message leaves `reply` as it was.
// With the head "0 3", start is 4, the note takes bytes 4 to 6 and the drawing begins at 7.
bool decode(std::string&& bytes, DrawReply& reply) {
    const std::size_t headEnd = bytes.find('\n');
    if (headEnd == std::string::npos) return false;
    std::istringstream head(bytes.substr(0, headEnd));
    std::size_t problem = 0;
    std::size_t note = 0;
    head >> problem >> note;
    const std::size_t start = headEnd + 1;
    // Subtracting in this order keeps the unsigned arithmetic from wrapping, as adding the two
    // lengths could.
    if (!head || problem > bytes.size() - start || note > bytes.size() - start - problem)
        return false;
    reply.problem = bytes.substr(start, problem);
    reply.note = bytes.substr(start + problem, note);
    // The drawing stays in the received buffer, which is moved and not copied.
    reply.bytes = std::move(bytes.erase(0, start + problem + note));
    return true;
}

bool sendMessage(int fd, const std::string& message) {
    std::array<char, sizeof(Length)> length{};
    const Length size = message.size();
    std::memcpy(length.data(), &size, length.size());
    return sendAll(fd, length.data(), length.size()) && sendAll(fd, message.data(), message.size());
}

bool receiveMessage(int fd, std::string& message) {
    std::array<char, sizeof(Length)> length{};
    if (!receiveAll(fd, length.data(), length.size())) return false;
    Length size = 0;
    std::memcpy(&size, length.data(), length.size());
    // A length too large to hold throws here; DrawingProcess::draw catches that and ends the
    // process.
    message.assign(size, '\0');
    return receiveAll(fd, message.data(), message.size());
}

}  // namespace picture
