// A block of memory that starts on a page boundary. File reads and writes into memory that is
// not aligned at least to a cache line run several times slower on some machines.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace kvt::conversion {

class AlignedBlock {
  public:
    static constexpr std::size_t alignment = 4096;

    explicit AlignedBlock(std::size_t size)
        : data_(static_cast<char*>(::operator new[](size, std::align_val_t{alignment}))),
          size_(size) {}

    char* data() const { return data_.get(); }
    std::size_t size() const { return size_; }

  private:
    struct Free {
        void operator()(char* p) const { ::operator delete[](p, std::align_val_t{alignment}); }
    };
    std::unique_ptr<char[], Free> data_;
    std::size_t size_;
};

}  // namespace kvt::conversion
