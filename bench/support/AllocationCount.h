#pragma once
// Heap allocations of the whole process, counted by a replacement of the global operator new that is
// linked into every benchmark using this header.

namespace quorin::bench {

// Allocations made so far; differences between two calls count what lies between them.
long allocationCount();

}  // namespace quorin::bench
