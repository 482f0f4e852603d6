/*
 * Worker threads make fixed-size chunks of items into a ring of slots while the reader takes items
 * in order through next. The shared mutex guards each slot's free and made flags and its chunk
 * number. A worker waits for free, makes its chunk and sets made. The reader waits for made, reads
 * the items, then hands the slot its chunk plus the ring size.
 */
#include "framework/airport/OrderedPipeline.h"

#include <algorithm>
#include <system_error>

namespace yarlo {

// 10 items at 4 a chunk make 3 chunks, and 8 workers are clamped to a ring of 3. Zero items still
// get one slot.
OrderedPipeline::OrderedPipeline(std::size_t count, Append append, std::size_t chunkItems, std::size_t workers)
    : count_(count),
      append_(std::move(append)),
      chunkItems_(std::max<std::size_t>(chunkItems, 1)),
      chunks_((count_ + chunkItems_ - 1) / chunkItems_),
      ring_(std::clamp<std::size_t>(workers, 1, std::max<std::size_t>(chunks_, 1))) {
    for (std::size_t i = 0; i < ring_.size(); ++i) {
        ring_[i].chunk = i;
        // Only reached when there are no chunks at all.
        if (i >= chunks_)
            continue;
        try {
            // A slot whose thread could not be started stays unjoinable, and await makes its
            // chunks on the reader.
            ring_[i].worker = std::thread(&OrderedPipeline::work, this, std::ref(ring_[i]));
        } catch (const std::system_error&) {
            // This slot's chunks are made by the reader.
        }
    }
}

OrderedPipeline::~OrderedPipeline() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    for (Slot& slot : ring_)
        if (slot.worker.joinable())
            slot.worker.join();
}

void OrderedPipeline::make(Slot& slot) {
    slot.bytes.clear();
    slot.ends.clear();
    try {
        const std::size_t end = std::min(count_, (slot.chunk + 1) * chunkItems_);
        for (std::size_t i = slot.chunk * chunkItems_; i < end; ++i) {
            append_(i, slot.bytes);
            slot.ends.push_back(slot.bytes.size());
        }
    } catch (...) {
        // The exception is kept for the reader, who rethrows it in await.
        slot.failure = std::current_exception();
    }
}

void OrderedPipeline::work(Slot& slot) {
    while (true) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return ending_ || slot.free; });
            // A slot moved past the last chunk has nothing more to make, and its thread ends.
            if (ending_ || slot.chunk >= chunks_)
                return;
            slot.free = false;
        }
        make(slot);
        {
            std::lock_guard lock(mutex_);
            slot.made = true;
        }
        changed_.notify_all();
    }
}

OrderedPipeline::Slot& OrderedPipeline::await(std::size_t chunk) {
    Slot& slot = ring_[chunk % ring_.size()];
    // A slot with no thread is made here and now, on the reader.
    if (!slot.worker.joinable()) {
        slot.chunk = chunk;
        make(slot);
    } else {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return slot.made; });
    }
    if (slot.failure)
        std::rethrow_exception(slot.failure);
    return slot;
}

std::string_view OrderedPipeline::next() {
    const std::size_t chunk = nextItem_ / chunkItems_;
    if (!current_ || current_->chunk != chunk) {
        // Hands the finished slot its next chunk, one ring length ahead, and wakes its worker.
        if (current_) {
            // Done with the chunk before: its worker makes its next one.
            {
                std::lock_guard lock(mutex_);
                current_->made = false;
                current_->chunk += ring_.size();
                current_->free = true;
            }
            changed_.notify_all();
        }
        current_ = &await(chunk);
    }
    // ends holds cumulative offsets: with ends [3,7], index 1 is bytes 3 to 7, which is 4 bytes.
    const std::size_t index = nextItem_++ - chunk * chunkItems_;
    const std::size_t begin = index == 0 ? 0 : current_->ends[index - 1];
    return std::string_view(current_->bytes).substr(begin, current_->ends[index] - begin);
}

}  // namespace yarlo
