// The cell surface every backend shows.
#include <kvt/backend.h>
#include <kvt/utf8.h>

#include <algorithm>

namespace kvt {

Surface::Surface(CellSize size) {
    resize(size);
}

void Surface::put(int col, int row, const Cell& cell) {
    if (!contains(col, row)) return;
    auto i = index(col, row);
    // An equal cell keeps its flag as it is, so repainting the same picture leaves nothing for
    // present() to show.
    if (cells_[i] == cell) return;
    cells_[i] = cell;
    changed_[i] = 1;
    any_changed_ = true;
}

void Surface::resize(CellSize size) {
    // At least one cell is kept, whatever size is asked for.
    if (size.cols < 1) size.cols = 1;
    if (size.rows < 1) size.rows = 1;
    size_ = size;
    auto n = static_cast<std::size_t>(size.cols) * static_cast<std::size_t>(size.rows);
    cells_.assign(n, Cell{});
    changed_.assign(n, 1);
    any_changed_ = true;
    // The old position may lie outside the new grid.
    caret.reset();
}

void Surface::clear_changes() {
    std::fill(changed_.begin(), changed_.end(), 0);
    // Must agree with the flags, because for_each_changed() returns at once when this is false.
    any_changed_ = false;
}

void Surface::mark_all_changed() {
    std::fill(changed_.begin(), changed_.end(), 1);
    any_changed_ = true;
}

std::string Surface::row_text(int row) const {
    std::string out;
    if (row < 0 || row >= size_.rows) return out;
    // Only the character counts: coloured blanks at the end are dropped too, and an all-blank row
    // gives an empty string.
    int last = size_.cols - 1;
    while (last >= 0 && at(last, row).ch == U' ') --last;
    for (int c = 0; c <= last; ++c) append_utf8(out, at(c, row).ch);
    return out;
}

std::string Surface::text() const {
    std::string out;
    for (int r = 0; r < size_.rows; ++r) {
        out += row_text(r);
        out += '\n';
    }
    return out;
}

}  // namespace kvt
