/*
 * Keeps the newest snapshot and its ready-made event text under one mutex: publish() replaces both
 * together, page() renders from the snapshot, and next() hands out the text. Waiters sleep on one
 * condition variable, which publish() and close() notify.
 */
#include "snapshots.h"

#include <sstream>
#include <utility>

namespace picture {

std::string eventOf(const Snapshot& snapshot, long id) {
    return "id: " + std::to_string(id) + "\nevent: snapshot\ndata: {\"dialogue\":" +
           dialogueJson(snapshot.dialogue, liveName, &snapshot.live) +
           ",\"drawing\":" + jsonString(snapshot.drawing) + "}\n\n";
}

Snapshots::Snapshots() : id(1) {
    newest.drawing = emptyDrawing;
    event = eventOf(newest, id);
}

void Snapshots::publish(Snapshot snapshot) {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        std::string text = eventOf(snapshot, id + 1);
        // The same session again, but for its number.
        const std::size_t numbered = text.find('\n');
        // Compares from the first line feed on, so "id: 8" against "id: 7" does not count as a
        // change; a repeat wakes nobody.
        if (text.compare(numbered, std::string::npos, event, event.find('\n')) == 0) return;
        ++id;
        event = std::move(text);
        newest = std::move(snapshot);
    }
    changed.notify_all();
}

std::string Snapshots::page() const {
    Snapshot copy;
    {
        // Held only for the copy, so that rendering the page does not block publish().
        const std::lock_guard<std::mutex> lock(mutex);
        copy = newest;
    }
    std::ostringstream out;
    writePage(out, copy.dialogue, liveName, copy.drawing, &copy.live);
    return out.str();
}

Snapshots::Wait Snapshots::next(long& seen, std::chrono::milliseconds quiet, std::string& text) {
    std::unique_lock<std::mutex> lock(mutex);
    // With `seen` 3 and `id` 7 this returns at once, and 4 to 6 are skipped.
    if (!changed.wait_for(lock, quiet, [&] { return closed || id != seen; })) return Wait::quiet;
    if (closed) return Wait::closed;
    seen = id;
    text = event;
    return Wait::snapshot;
}

void Snapshots::close() {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        closed = true;
    }
    changed.notify_all();
}

}  // namespace picture
