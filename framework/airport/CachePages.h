#pragma once
// Where every page of the airport cache's data file belongs. LMDB keeps the pages that a write may reuse
// in lists in a tree of their own, the free-page tree, which only write transactions read. Damage there
// is met by the first write: LMDB's own assertions end the process, a page it takes for one of its own
// is written in place and faults, the write fails, or a page still in use is handed out again and
// overwritten. The walk here reads both trees from the data file, as LMDB's data format 1 lays them out,
// without LMDB, before any write can meet them.
#include <lmdb.h>

#include <cstddef>

namespace yarlo {

// Throws CacheDamageError unless every page up to the last one in use belongs to exactly one of: the two
// meta pages, the main tree (its branch, leaf and overflow pages), the free-page tree, or a list of free
// pages; and unless the pages of both trees are as LMDB writes them: of the kind their level asks for,
// numbered as where they lie, their nodes packed at the end of the page, keys no longer than
// `maxKeySize` (the environment's, mdb_env_get_maxkeysize), keys and free lists in order, every run of
// overflow pages at least as long as its data needs, and as many of each as the current meta page says.
void checkPages(MDB_env* env, std::size_t maxKeySize);

}  // namespace yarlo
