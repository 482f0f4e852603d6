// The replaced array allocation of ArrayAllocationFailure.h, from malloc and free.
#include "tests/support/ArrayAllocationFailure.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Zero means disarmed; a zero-byte request never fails.
std::atomic<std::size_t> failingSize{0};

}  // namespace

namespace quorin::test {

void failNextArrayAllocationOf(std::size_t bytes) { failingSize = bytes; }

}  // namespace quorin::test

void* operator new[](std::size_t size) {
    std::size_t armed = size;
    // Matching and disarming are one atomic step, so only one allocation of the armed size throws;
    // other sizes leave it armed.
    if (size != 0 && failingSize.compare_exchange_strong(armed, 0))
        throw std::bad_alloc();
    // A zero-byte array still asks for one byte, since malloc(0) may return null.
    if (void* memory = std::malloc(size != 0 ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
