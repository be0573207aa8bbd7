// Objects reached through a 16-bit number, as a window word can hold no pointer.
#pragma once

#include <kvt/types.h>

#include <map>
#include <memory>

namespace kvt::winsupport {

template <typename T>
class ObjectTable {
  public:
    // Takes the object and returns its number (never 0: a window word of 0 means "none yet").
    WORD add(std::unique_ptr<T> object) {
        while (next_ == 0 || objects_.count(next_)) ++next_;
        WORD handle = next_++;
        objects_.emplace(handle, std::move(object));
        return handle;
    }
    T* find(WORD handle) const {
        auto it = objects_.find(handle);
        return it == objects_.end() ? nullptr : it->second.get();
    }
    void remove(WORD handle) { objects_.erase(handle); }

  private:
    std::map<WORD, std::unique_ptr<T>> objects_;
    WORD next_ = 1;
};

}  // namespace kvt::winsupport
