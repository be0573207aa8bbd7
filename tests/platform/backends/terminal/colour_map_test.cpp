/*
 * Checks how a pair of text and background colours becomes a terminal cell style at each colour
 * depth. The depth comes from what the terminal reports or from a name, and a ColourMap built for
 * that depth then turns each pair into colour numbers and attributes. Each table goes through
 * expect_styles, which compares whole styles, so an unexpected attribute fails as well as a wrong
 * colour. With few colours the pair is judged together: text that would vanish into its background
 * is changed.
 */
#include <kvt/terminal/colour_map.h>

#include <gtest/gtest.h>

#include <vector>

namespace kvt::terminal {
namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kNavy = RGB(0, 0, 128);
constexpr COLORREF kSilver = RGB(192, 192, 192);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kTeal = RGB(0, 128, 128);

TEST(ColourDepth, FollowsWhatTheTerminalReports) {
    // A terminal without colour is monochrome whatever count it reports. In between, the count is
    // rounded down to a depth that exists, so 88 colours are used as 16.
    EXPECT_EQ(colour_depth_for(false, 256), ColourDepth::Monochrome);
    EXPECT_EQ(colour_depth_for(true, 2), ColourDepth::Monochrome);
    EXPECT_EQ(colour_depth_for(true, 8), ColourDepth::Eight);
    EXPECT_EQ(colour_depth_for(true, 16), ColourDepth::Sixteen);
    EXPECT_EQ(colour_depth_for(true, 88), ColourDepth::Sixteen);
    EXPECT_EQ(colour_depth_for(true, 256), ColourDepth::Indexed256);
    EXPECT_EQ(colour_depth_for(true, 0x1000000), ColourDepth::Direct);
    EXPECT_EQ(colour_depth_from_name("mono"), ColourDepth::Monochrome);
    EXPECT_EQ(colour_depth_from_name("256"), ColourDepth::Indexed256);
    EXPECT_EQ(colour_depth_from_name("many"), std::nullopt);
}

struct Case {
    COLORREF fg;
    COLORREF bg;
    // Foreground, background, bold, reverse and dim, in that order; members left out of a table
    // row keep their defaults.
    CellStyle expected;
};

void expect_styles(ColourDepth depth, const std::vector<Case>& cases) {
    // One map serves the whole table, so a result must not depend on the pairs asked for before
    // it.
    ColourMap map(depth);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        CellStyle got = map.style(c.fg, c.bg);
        EXPECT_EQ(got, c.expected)
            << "case " << i << ": fg " << got.fg << " bg " << got.bg << " bold " << got.bold
            << " reverse " << got.reverse << " dim " << got.dim;
    }
}

TEST(ColourMap, SixteenColoursAreThePcPalette) {
    // Colours are numbered in the ANSI order, with red 1, green 2, blue 4 and 8 added for the
    // bright half: teal is 2 + 4 = 6, grey is 8 and white is 15.
    expect_styles(
        ColourDepth::Sixteen,
        {
            {kBlack, kWhite, {0, 15}},
            {kWhite, kNavy, {15, 4}},
            {kBlack, kSilver, {0, 7}},
            {kGrey, kSilver, {8, 7}},
            {kWhite, kTeal, {15, 6}},
            {RGB(250, 250, 250), kWhite, {0, 15}},  // too close to its background: black instead
            {kWhite, kWhite, {15, 15}},             // a plain area stays as it is
        });
}

TEST(ColourMap, TwoHundredFiftySixColoursUseTheCubeAndTheGreys) {
    // A cube colour is 16 + 36r + 6g + b with steps from 0 to 5, so pure red is 16 + 36 * 5 = 196
    // and navy, at blue step 2, is 18. Greys start at 232 with level 8 and rise by 10, so level
    // 188 is 232 + 18 = 250. Black is 16 and not 0, because terminals may redefine the first
    // sixteen entries.
    expect_styles(ColourDepth::Indexed256,
                  {
                      {kBlack, kWhite, {16, 231}},
                      {kWhite, kNavy, {231, 18}},    // navy is nearest to (0,0,135)
                      {kBlack, kSilver, {16, 250}},  // silver is nearest to the grey 188
                      {RGB(255, 0, 0), kBlack, {196, 16}},
                      {RGB(250, 250, 250), kWhite, {16, 231}},
                  });
}

TEST(ColourMap, EightColoursShowBrightTextAsBold) {
    // Only text can be made bright, through bold, so a white background falls back to 7, the same
    // as silver.
    expect_styles(ColourDepth::Eight,
                  {
                      {kBlack, kWhite, {0, 7}},
                      {kWhite, kNavy, {7, 4, true}},
                      {RGB(255, 255, 0), kNavy, {3, 4, true}},
                      {kGrey, kWhite, {0, 7, true}},  // dark grey is bold black
                      {kGrey, kBlack, {7, 0}},        // but not on black, where it would vanish
                      {kWhite, kSilver, {0, 7}},      // both would be grey: black text instead
                      {kSilver, kBlack, {7, 0}},
                  });
}

TEST(ColourMap, MonochromeKeepsSelectionAndFaintTextVisible) {
    CellStyle reverse{-1, -1, false, true, false};
    CellStyle dim{-1, -1, false, false, true};
    // The background decides on reverse: on navy even a blank with equal colours gets it, so a
    // selection bar has no gaps. On light backgrounds only the grey text is marked, as dim.
    expect_styles(ColourDepth::Monochrome, {
                                               {kBlack, kWhite, {}},
                                               {kBlack, kSilver, {}},
                                               {kWhite, kNavy, reverse},  // a selection
                                               {kNavy, kNavy, reverse},   // a blank in one
                                               {kBlack, kNavy, reverse},
                                               {kGrey, kSilver, dim},  // greyed text
                                               {kWhite, kWhite, {}},
                                           });
}

TEST(ColourMap, DirectColourPassesRgbThrough) {
    // A COLORREF holds red in its lowest byte, while the expected numbers hold it in the highest:
    // RGB(1, 2, 3) is 0x030201 and must come out as 0x010203.
    expect_styles(ColourDepth::Direct, {{RGB(1, 2, 3), RGB(200, 100, 50), {0x010203, 0xC86432}}});
}

}  // namespace
}  // namespace kvt::terminal
