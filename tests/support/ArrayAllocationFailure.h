#pragma once
// Fault injection for a test program linked with ArrayAllocationFailure.cpp, which replaces the global
// array allocation: the next array allocation of exactly `bytes` bytes throws std::bad_alloc, as in a
// process that has run out of memory. Every other array allocation is served as usual.
#include <cstddef>

namespace quorin::test {

void failNextArrayAllocationOf(std::size_t bytes);

}  // namespace quorin::test
