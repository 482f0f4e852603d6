#pragma once
// Byte strings made on several threads ahead of the one thread that takes them in order. The items are
// made a chunk at a time into a ring of buffers, one per worker thread: worker w makes chunks w, w + n,
// w + 2n, ... each once the reader is done with the one before in its buffer. Only the chunks in the
// ring are held in memory, whatever the number of items, and the buffers are used again.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace yarlo {

class OrderedPipeline {
public:
    // Appends item `index`'s bytes to the string; called on the workers, for different items at once, each
    // item once.
    using Append = std::function<void(std::size_t index, std::string& out)>;

    // Starts making `count` items, `chunkItems` a chunk, on `workers` threads (at least one, no more than
    // there are chunks; what no thread can be had for is made by the reader when it needs it).
    OrderedPipeline(std::size_t count, Append append, std::size_t chunkItems, std::size_t workers);
    // Lets the workers finish the chunk each is making, and ends them.
    ~OrderedPipeline();
    OrderedPipeline(const OrderedPipeline&) = delete;
    OrderedPipeline& operator=(const OrderedPipeline&) = delete;

    // The next item's bytes, valid until the next call; the items come in index order, `count` of them.
    // What `append` threw for the item's chunk is thrown here.
    std::string_view next();

private:
    struct Slot {
        std::size_t chunk = 0;   // the chunk it holds or is to hold next
        bool free = true;        // the reader is done with the chunk before
        bool made = false;
        std::exception_ptr failure;
        std::string bytes;
        std::vector<std::size_t> ends;   // where each item's bytes end
        std::thread worker;
    };
    void work(Slot& slot);
    void make(Slot& slot);
    // Waits for the slot of `chunk` to hold it, made.
    Slot& await(std::size_t chunk);

    std::size_t count_;
    Append append_;
    std::size_t chunkItems_;
    std::size_t chunks_;
    std::vector<Slot> ring_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ending_ = false;
    std::size_t nextItem_ = 0;
    Slot* current_ = nullptr;   // the slot that `next` reads
};

}  // namespace yarlo
