#pragma once
// Whether a write transaction can hold a batch at all. Every byte of every key and value that a
// transaction puts lies in a page that the transaction itself takes, either from the pages the map has
// not used yet or from the free pages that earlier transactions left; when the batch needs more pages
// than those two together, the transaction must end with a full map, whatever else happens in it.
#include <lmdb.h>

#include <cstdint>

namespace yarlo {

// Pages that `bytes` of keys and values fill at the least, with pages of `pageSize` bytes.
std::uint64_t leastPagesFor(std::uint64_t bytes, std::uint64_t pageSize);

// True only when a transaction that puts distinct keys and values of `batchBytes` bytes in all cannot
// fit into the environment's present map. False says nothing: the batch may or may not fit.
bool batchCannotFit(MDB_env* env, std::uint64_t batchBytes);

}  // namespace yarlo
