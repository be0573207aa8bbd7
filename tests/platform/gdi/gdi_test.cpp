// Painting at the cell grid: which cells a pixel rectangle covers, frames, split fills, text.
#include <kvt/gdi.h>

#include <gtest/gtest.h>

#include <string>

namespace kvt {

// GoogleTest finds this through the namespace of CellSpan, so it must stand in kvt itself and not
// in the unnamed namespace below. The brackets show that `end` is not included.
void PrintTo(const CellSpan& s, std::ostream* os) {
    *os << "[" << s.first << ", " << s.end << ")";
}

namespace {

// The same pixel range is tried as columns and as rows, which differ because a cell is 8 pixels
// wide and 16 high.
struct SpanCase {
    int from, to;
    CellSpan cols;
    CellSpan rows;
};

// Column c has its centre at 8c + 4 and row r at 16r + 8; a cell is in when from <= centre < to.
// For 130..160 the first column centre is 132 (column 16) and the last 156 (column 19), giving
// [16, 20). The range -8..0 checks that negative pixels round down to cell -1 and not towards 0.
TEST(CellGrid, ACellBelongsToTheRectangleThatHoldsItsCentre) {
    const SpanCase cases[] = {
        {0, 8, {0, 1}, {0, 0}},  // one cell across; half a row down holds no centre
        {0, 4, {0, 0}, {0, 0}},  // up to a centre, not including it
        {0, 5, {0, 1}, {0, 0}},
        {4, 12, {0, 1}, {0, 1}},  // the centre of cell 0 in, that of cell 1 out
        {5, 13, {1, 2}, {0, 1}},
        {0, 16, {0, 2}, {0, 1}},
        {130, 160, {16, 20}, {8, 10}},  // a 30-pixel gauge at y 130 covers two rows
        {-8, 0, {-1, 0}, {-1, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cell_columns(c.from, c.to), c.cols) << c.from << ".." << c.to;
        EXPECT_EQ(cell_rows(c.from, c.to), c.rows) << c.from << ".." << c.to;
    }
}

// Every split from 0 to 80 is tried, including both ends, where one side is empty. A cell counted
// twice or left out would show as left.end differing from right.first.
TEST(CellGrid, RectanglesThatShareAnEdgeSplitTheCellsWithoutGapOrOverlap) {
    for (int split = 0; split <= 80; ++split) {
        CellSpan left = cell_columns(0, split), right = cell_columns(split, 80);
        EXPECT_EQ(left.first, 0);
        EXPECT_EQ(left.end, right.first) << split;
        EXPECT_EQ(right.end, 10);
    }
}

class Painting : public ::testing::Test {
  protected:
    // 20 by 4 cells are 160 by 64 pixels, the same size as the rectangle given to the context in
    // SetUp.
    Surface surface{CellSize{20, 4}};
    HDC dc = 0;
    void SetUp() override {
        dc = create_dc(DrawTarget{&surface, POINT{0, 0}, RECT{0, 0, 160, 64}, {}});
    }
    void TearDown() override { delete_dc(dc); }
    // Returns characters without colours or underline, so tests check those on single cells.
    std::u32string row(int r) {
        std::u32string out;
        for (int c = 0; c < surface.cols(); ++c) out += surface.at(c, r).ch;
        return out;
    }
};

TEST_F(Painting, FrameRectDrawsTheRingOfCellsAndLeavesTheInside) {
    RECT r{8, 0, 80, 48};  // columns 1..9, rows 0..2
    surface.put(4, 1, Cell{U'x', RGB(0, 0, 0), RGB(1, 2, 3)});
    FrameRect(dc, &r, GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(row(0), U" ┌───────┐          ");
    EXPECT_EQ(row(1), U" │  x    │          ");
    EXPECT_EQ(row(2), U" └───────┘          ");
    EXPECT_EQ(surface.at(4, 1).bg, RGB(1, 2, 3));
    EXPECT_EQ(surface.at(1, 1).fg, RGB(0, 0, 0));
    // Pixels 48 to 64 are row 3 alone. With no room for a top and a bottom edge, the frame becomes
    // brackets around a line.
    RECT one_row{0, 48, 40, 64};
    FrameRect(dc, &one_row, GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(row(3), U"[───]               ");
}

TEST_F(Painting, ASplitFillPaintsEachSideInItsColoursWithTheTextCrossingTheEdge) {
    // The progress bar's arithmetic: a frame, the inside one pixel in, split at
    // position * width / range + 1, the percentage centred and drawn clipped on each side.
    const COLORREF blue = RGB(0, 0, 255), white = RGB(255, 255, 255);
    RECT r{0, 0, 160, 30};
    FrameRect(dc, &r, GetStockObject(BLACK_BRUSH));
    // One pixel in, the rectangle is 1..159 by 1..29, which holds the same cell centres as before.
    // The fills below therefore cover the frame's cells as well, and no line characters are left
    // in rows 0 and 1.
    InflateRect(&r, -1, -1);
    const DWORD range = 40, position = 21;
    // 21 * 159 / 40 is 83 in whole numbers, and 1 more makes 84.
    int split = static_cast<int>(position * static_cast<DWORD>(r.right) / range) + 1;
    ASSERT_EQ(split, 84);
    const char* text = " 52%";
    DWORD extent = GetTextExtent(dc, text, 4);
    ASSERT_EQ(LOWORD(extent), 32);
    ASSERT_EQ(HIWORD(extent), 16);
    // x is (159 - 32) / 2 = 63 and y is (29 - 16) / 2 = 6, which puts the leading blank in column
    // 8 of row 0 and the '5' in column 9.
    int x = (r.right - LOWORD(extent)) / 2, y = (r.bottom - HIWORD(extent)) / 2;
    RECT filled = r, empty = r;
    filled.right = split;
    empty.left = split;
    SetBkColor(dc, blue);
    SetTextColor(dc, white);
    // Both calls draw the whole text at the same place, and the clipping keeps each to its own
    // side. Column 9 has its centre at 76, left of the split; column 10 has it at exactly 84 and
    // so goes to the empty side.
    ExtTextOut(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &filled, text, 4);
    SetBkColor(dc, white);
    SetTextColor(dc, blue);
    ExtTextOut(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &empty, text, 4);

    EXPECT_EQ(row(0), U"         52%        ");
    EXPECT_EQ(row(1), U"                    ");
    for (int c = 0; c < 20; ++c) {
        COLORREF want = c <= 9 ? blue : white;  // centres 4..76 lie left of pixel 84
        EXPECT_EQ(surface.at(c, 0).bg, want) << c;
        EXPECT_EQ(surface.at(c, 1).bg, want) << c;
    }
    EXPECT_EQ(surface.at(9, 0).fg, white);  // '5' on the filled side
    EXPECT_EQ(surface.at(10, 0).fg, blue);  // '2' on the empty side
    EXPECT_EQ(surface.at(19, 2).ch, U' ');  // nothing below the bar
}

// The box covers columns 2 and 3. Without ETO_CLIPPED it limits the background but not the
// letters; with it, the letters outside are dropped and 'i' and 'j' keep their places.
TEST_F(Painting, TextIsClippedOnlyWhenAsked) {
    RECT box{16, 0, 32, 16};
    ExtTextOut(dc, 0, 0, ETO_OPAQUE, &box, "abcdef", 6);
    EXPECT_EQ(row(0), U"abcdef              ");
    ExtTextOut(dc, 0, 16, ETO_CLIPPED, &box, "ghijkl", 6);
    EXPECT_EQ(row(1), U"                    ");  // row 1 is outside the box
    RECT row1{16, 16, 32, 32};
    ExtTextOut(dc, 0, 16, ETO_CLIPPED, &row1, "ghijkl", 6);
    EXPECT_EQ(row(1), U"  ij                ");
}

TEST_F(Painting, AContextNeverTouchesCellsItMayNotPaint) {
    // The predicate gets surface cells, not cells counted from the moved origin: "xyz" starts in
    // column 1, so the 'z' would fall in column 3 and is left out. The fill is wider than the
    // surface on purpose.
    HDC narrow = create_dc(DrawTarget{&surface, POINT{8, 16}, RECT{0, 0, 160, 64},
                                      [](int col, int) { return col != 3; }});
    RECT all{0, 0, 200, 16};
    FillRect(narrow, &all, GetStockObject(BLACK_BRUSH));
    TextOut(narrow, 0, 0, "xyz", 3);
    delete_dc(narrow);
    EXPECT_EQ(row(1), U" xy                 ");  // the origin moved one cell in and down
    EXPECT_EQ(surface.at(3, 1).bg, Cell{}.bg);
    EXPECT_EQ(surface.at(4, 1).bg, RGB(0, 0, 0));
    EXPECT_EQ(surface.at(0, 1).bg, Cell{}.bg);
}

TEST_F(Painting, DrawTextMarksMnemonicsAlignsAndBreaksWords) {
    RECT r{0, 0, 160, 16};
    // A single & underlines the letter after it and is not drawn; a double one draws a plain &,
    // here in column 4.
    DrawText(dc, "&Yes && no", -1, &r, DT_LEFT | DT_SINGLELINE);
    EXPECT_EQ(row(0), U"Yes & no            ");
    EXPECT_TRUE(surface.at(0, 0).underline);
    EXPECT_FALSE(surface.at(4, 0).underline);
    RECT centred{0, 16, 80, 32};
    DrawText(dc, "ab", -1, &centred, DT_CENTER | DT_SINGLELINE);
    EXPECT_EQ(row(1), U"    ab              ");
    // 64 pixels hold 8 columns: "one two" takes 7 and "three" no longer fits. The result is the
    // height of both lines, 2 * 16 = 32.
    RECT wrap{0, 32, 64, 64};
    int height = DrawText(dc, "one two three", -1, &wrap, DT_LEFT | DT_WORDBREAK);
    EXPECT_EQ(height, 32);
    EXPECT_EQ(row(2), U"one two             ");
    EXPECT_EQ(row(3), U"three               ");
}

TEST(Brushes, EachKindOfBrushPaintsItsColour) {
    // A system colour plus 1 serves as a brush handle; the 1 keeps colour number 0 apart from a
    // null handle.
    EXPECT_EQ(brush_color(static_cast<HBRUSH>(COLOR_WINDOW + 1)), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(brush_color(GetStockObject(BLACK_BRUSH)), RGB(0, 0, 0));
    EXPECT_EQ(brush_color(GetStockObject(NULL_BRUSH)), std::nullopt);
    HBRUSH made = CreateSolidBrush(RGB(10, 20, 30));
    EXPECT_EQ(brush_color(made), RGB(10, 20, 30));
    EXPECT_TRUE(DeleteObject(made));
    // A deleted brush has no colour any more, the same answer as for NULL_BRUSH.
    EXPECT_EQ(brush_color(made), std::nullopt);
}

}  // namespace
}  // namespace kvt
