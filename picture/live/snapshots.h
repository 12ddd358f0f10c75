// The newest snapshot of a session served live, and the pages that wait for
// the next: each snapshot is the whole session so far, numbered from 1, so
// that a page that missed some needs only the newest.
#ifndef PICTURE_LIVE_SNAPSHOTS_H
#define PICTURE_LIVE_SNAPSHOTS_H

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "dialogue.h"
#include "page.h"
#include "server.h"

namespace picture {

// The session as a page shows it at one moment.
struct Snapshot {
    Dialogue dialogue;
    std::string drawing;  // the svg element
    LiveState live;
};

// The drawing of a session whose count is not known yet, or whose drawing
// failed: no vertex, but the size, the view box and the group of edges that
// the page fits and fills, as in Graphviz's drawing of an empty graph.
inline constexpr const char* emptyDrawing =
    R"(<svg width="36pt" height="36pt" viewBox="0.00 0.00 36.00 36.00" )"
    R"(xmlns="http://www.w3.org/2000/svg"><g class="graph"><g class="edges"></g></g></svg>)";

class Snapshots : public ServedSession {
    mutable std::mutex mutex;
    std::condition_variable changed;
    Snapshot newest;
    long id = 0;
    std::string event;  // the newest as an event of the stream
    bool closed = false;

public:
    // Holds from the start the snapshot of a session not yet begun, so that
    // a page asked for before the first is drawn has a drawing to fit.
    Snapshots();
    Snapshots(const Snapshots&) = delete;
    Snapshots& operator=(const Snapshots&) = delete;
    ~Snapshots() override = default;

    // Makes `snapshot` the newest, unless it says nothing new.
    void publish(Snapshot snapshot);

    std::string page() const override;

    Wait next(long& seen, std::chrono::milliseconds quiet, std::string& text) override;

    // No more snapshots: every wait ends.
    void close();
};

// A snapshot as the page's event stream carries it, numbered `id`.
std::string eventOf(const Snapshot& snapshot, long id);

// The name the live page's title gives the session.
inline constexpr const char* liveName = "standard input";

}  // namespace picture

#endif
