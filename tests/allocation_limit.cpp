// The replaced operator new and delete of allocation_limit.h. They live in a
// file of their own, apart from the code they serve, so that no analysis of
// that code mistakes their malloc for its new.
#include "allocation_limit.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// How many more allocations may succeed; all of them when below 0.
long& allocationsLeft() {
    static long left = -1;
    return left;
}

long& live() {
    static long count = 0;
    return count;
}

void* allocate(std::size_t size) {
    long& left = allocationsLeft();
    if (left == 0) throw std::bad_alloc();
    if (left > 0) --left;
    // An operator new can only be made of malloc.
    void* const p = std::malloc(size == 0 ? 1 : size);  // NOLINT(cppcoreguidelines-no-malloc)
    if (p == nullptr) throw std::bad_alloc();
    ++live();
    return p;
}

void release(void* p) {
    if (p == nullptr) return;
    --live();
    std::free(p);  // NOLINT(cppcoreguidelines-no-malloc)
}

}  // namespace

long liveAllocations() { return live(); }

AllocationLimit::AllocationLimit(long count) { allocationsLeft() = count; }

AllocationLimit::~AllocationLimit() { allocationsLeft() = -1; }

// Every form of new and delete; the nothrow ones as the library's own, which
// call the throwing form and catch.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t& /*unused*/) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t /*unused*/) noexcept { release(p); }
void operator delete[](void* p, std::size_t /*unused*/) noexcept { release(p); }
