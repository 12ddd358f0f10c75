// The bytes of a session on their way from the copy to the reader: the copy
// hands each block over and goes on at once, whatever the reader is doing;
// the reader reads them as a stream that waits for them.
#ifndef PICTURE_LIVE_ARRIVING_H
#define PICTURE_LIVE_ARRIVING_H

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <streambuf>
#include <string>

namespace picture {

// Bytes handed from one thread to another. Handing them over never waits
// for the taker: the lock is held only to append them or to take them all.
class ByteQueue {
    std::mutex mutex;
    std::condition_variable arrived;
    std::string bytes;
    bool ended = false;
    bool abandoned = false;

public:
    ByteQueue() = default;
    ByteQueue(const ByteQueue&) = delete;
    ByteQueue& operator=(const ByteQueue&) = delete;
    ~ByteQueue() = default;

    void push(const char* data, std::size_t count);

    // No more bytes will come.
    void end();

    // The taker reads no more: what is pushed from now on is dropped, so
    // that it costs no memory.
    void abandon();

    // Waits for bytes, and moves all that have come into `into`; false once
    // the bytes have ended and all were taken.
    bool take(std::string& into);
};

// A stream buffer on a ByteQueue: a read gives what has arrived, waiting
// only for its first byte, and gives nothing only at the end.
class ArrivingBuffer : public std::streambuf {
    ByteQueue& queue;
    std::string block;

public:
    explicit ArrivingBuffer(ByteQueue& source) : queue(source) {}
    ArrivingBuffer(const ArrivingBuffer&) = delete;
    ArrivingBuffer& operator=(const ArrivingBuffer&) = delete;
    ~ArrivingBuffer() override = default;

protected:
    int_type underflow() override;
    std::streamsize xsgetn(char* into, std::streamsize count) override;
};

}  // namespace picture

#endif
