// What a live run asks of its drawing process and what that answers: the
// request and the reply, as bytes, and each sent whole over a stream
// socket as one message.
#ifndef PICTURE_DRAWING_REQUESTS_H
#define PICTURE_DRAWING_REQUESTS_H

#include <string>

#include "dialogue.h"

namespace picture {

// A drawing asked for: which one, of which session.
struct DrawRequest {
    enum class Kind {
        live,  // the live page's drawing of the session so far
        page,  // the page of the whole session, as -f html writes it
    };
    Kind kind = Kind::live;
    Dialogue dialogue;
};

// What came of a request: why the drawing failed, in one line, or ""; the
// drawing's bytes when it did not; and the note that goes with the drawing.
struct DrawReply {
    std::string problem;
    std::string bytes;
    std::string note;
};

std::string encoded(const DrawRequest& request);
std::string encoded(const DrawReply& reply);
// Each false when `bytes` is not what encoded wrote.
bool decode(const std::string& bytes, DrawRequest& request);
bool decode(std::string&& bytes, DrawReply& reply);

// Sends `message` on the stream socket `fd`, its length first, so that the
// peer can take it whole; false once the peer is gone. No SIGPIPE is raised.
bool sendMessage(int fd, const std::string& message);
// Receives one message sent by sendMessage; false once the peer is gone or
// has closed its end, or has left a message half sent.
bool receiveMessage(int fd, std::string& message);

}  // namespace picture

#endif
