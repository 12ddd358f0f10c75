// An allocator that fails on demand, for the test binary that links
// allocation_limit.cpp: it replaces operator new and delete there, so that a
// test can run out of memory at exactly the allocation it chooses, and can
// tell what was released.
#ifndef TESTS_ALLOCATION_LIMIT_H
#define TESTS_ALLOCATION_LIMIT_H

// The blocks of operator new not yet released, of the whole binary.
long liveAllocations();

// Lets the next `count` allocations succeed, and fails every one after them,
// for as long as it lives.
class AllocationLimit {
public:
    explicit AllocationLimit(long count);
    ~AllocationLimit();
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;
};

#endif
