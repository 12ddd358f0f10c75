/*
 * Passes bytes from a pushing thread to a reading one through a string under a mutex, which the
 * reader swaps whole for its own used-up block and then reads without the lock.
 */
#include "arriving.h"

#include <algorithm>
#include <cstring>

namespace picture {

void ByteQueue::push(const char* data, std::size_t count) {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (abandoned) return;
        bytes.append(data, count);
    }
    arrived.notify_one();
}

void ByteQueue::end() {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        ended = true;
    }
    arrived.notify_one();
}

void ByteQueue::abandon() {
    const std::lock_guard<std::mutex> lock(mutex);
    abandoned = true;
    bytes.clear();
    bytes.shrink_to_fit();
}

bool ByteQueue::take(std::string& into) {
    std::unique_lock<std::mutex> lock(mutex);
    arrived.wait(lock, [this] { return !bytes.empty() || ended; });
    // Still empty after the wait means ended; bytes pushed before the end are handed over first.
    if (bytes.empty()) return false;
    into.clear();
    // The cleared string goes back to the queue, so its storage can serve later pushes.
    into.swap(bytes);
    return true;
}

ArrivingBuffer::int_type ArrivingBuffer::underflow() {
    if (gptr() != egptr()) return traits_type::to_int_type(*gptr());
    if (!queue.take(block)) return traits_type::eof();
    // The swap replaced the block's storage, so the old read pointers must not be used again.
    setg(block.data(), block.data(), block.data() + block.size());
    return traits_type::to_int_type(*gptr());
}

std::streamsize ArrivingBuffer::xsgetn(char* into, std::streamsize count) {
    if (count <= 0 || traits_type::eq_int_type(underflow(), traits_type::eof())) return 0;
    // Asked for 10 bytes with 4 unread, it gives 4 without waiting for more.
    const std::streamsize given = std::min<std::streamsize>(count, egptr() - gptr());
    std::memcpy(into, gptr(), static_cast<std::size_t>(given));
    gbump(static_cast<int>(given));
    return given;
}

}  // namespace picture
