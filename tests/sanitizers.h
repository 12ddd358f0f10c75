// Whether the tests were built under AddressSanitizer, whose shadow memory
// leaves no room for a test that bounds the address space.
#ifndef TESTS_SANITIZERS_H
#define TESTS_SANITIZERS_H

inline bool underAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

#endif
