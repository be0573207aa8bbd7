// A zero-filled block of global memory, locked for as long as it is held.
#pragma once

#include <kvt/kernel.h>

#include <cstddef>
#include <span>
#include <utility>

namespace kvt::conversion {

// Couples a memory handle with its locked address and size, so that the three are set together and
// cleared together. Moving hands the block over without copying its bytes, and the destructor
// gives back whatever is still held.
class GlobalBlock {
  public:
    GlobalBlock() = default;
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;
    GlobalBlock(GlobalBlock&& other) noexcept { *this = std::move(other); }
    GlobalBlock& operator=(GlobalBlock&& other) noexcept {
        if (this != &other) {
            // Emptied first, so the swaps leave `other` holding nothing; the self-check keeps this
            // from freeing the very block being moved.
            release();
            std::swap(handle_, other.handle_);
            std::swap(data_, other.data_);
            std::swap(size_, other.size_);
        }
        return *this;
    }
    ~GlobalBlock() { release(); }

    // Obtains `size` zero-filled bytes; false when the memory cannot be had.
    bool obtain(std::size_t size) {
        // The old block goes before the new one is requested, so a failed call leaves nothing
        // held.
        release();
        handle_ = GlobalAlloc(GHND, static_cast<DWORD>(size));
        if (!handle_) return false;
        data_ = static_cast<char*>(GlobalLock(handle_));
        if (!data_) {
            GlobalFree(handle_);
            handle_ = 0;
            return false;
        }
        size_ = size;
        return true;
    }

    void release() {
        if (!handle_) return;
        GlobalUnlock(handle_);
        GlobalFree(handle_);
        handle_ = 0;
        data_ = nullptr;
        size_ = 0;
    }

    bool held() const { return handle_ != 0; }
    // Empty when nothing is held; a span taken earlier dangles after release() or another
    // obtain().
    std::span<char> bytes() const { return {data_, size_}; }

  private:
    HGLOBAL handle_ = 0;
    char* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace kvt::conversion
