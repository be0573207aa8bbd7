// Global memory blocks behind small handles, with a failure switch for tests.
#include <kvt/kernel.h>

#include <algorithm>
#include <map>
#include <memory>
#include <new>

namespace kvt {
namespace {

// Keeps memory blocks in one process-wide map under numeric handles. A handle leads to its bytes
// only through GlobalLock, which counts locks that GlobalUnlock takes back. GlobalFree erases the
// entry whatever that count is, so pointers from GlobalLock end with it.
struct Block {
    std::unique_ptr<unsigned char[]> data;
    DWORD size = 0;
    int locks = 0;
};

struct Heap {
    std::map<HGLOBAL, Block> blocks;
    HGLOBAL next = 1;
    int failures_pending = 0;
};

Heap& heap() {
    static Heap h;
    return h;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
    auto& h = heap();
    if (h.failures_pending > 0) {
        --h.failures_pending;
        return 0;
    }
    // Checked before the handle search below, which stops only at a nonzero number not in use.
    if (h.blocks.size() >= 0xFFFE) return 0;
    Block block;
    block.size = bytes;
    // A request for 0 bytes still gets one byte, so GlobalLock has a real pointer to return while
    // the recorded size stays 0.
    block.data.reset(new (std::nothrow) unsigned char[bytes ? bytes : 1]);
    if (!block.data) return 0;
    if (flags & GMEM_ZEROINIT) std::fill_n(block.data.get(), bytes, 0);
    while (h.next == 0 || h.blocks.count(h.next)) ++h.next;
    HGLOBAL handle = h.next++;
    h.blocks.emplace(handle, std::move(block));
    return handle;
}

void* GlobalLock(HGLOBAL handle) {
    auto& blocks = heap().blocks;
    auto it = blocks.find(handle);
    if (it == blocks.end()) return nullptr;
    ++it->second.locks;
    return it->second.data.get();
}

BOOL GlobalUnlock(HGLOBAL handle) {
    auto& blocks = heap().blocks;
    auto it = blocks.find(handle);
    if (it == blocks.end() || it->second.locks == 0) return FALSE;
    // TRUE means locks remain: after two locks, the first unlock gives TRUE and the second FALSE,
    // as does an unknown handle.
    return --it->second.locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
    auto& blocks = heap().blocks;
    return blocks.erase(handle) ? 0 : handle;
}

DWORD GlobalSize(HGLOBAL handle) {
    auto& blocks = heap().blocks;
    auto it = blocks.find(handle);
    return it == blocks.end() ? 0 : it->second.size;
}

namespace testing {
void fail_next_global_allocs(int count) {
    heap().failures_pending = count;
}
int live_global_blocks() {
    return static_cast<int>(heap().blocks.size());
}
}  // namespace testing

}  // namespace kvt
