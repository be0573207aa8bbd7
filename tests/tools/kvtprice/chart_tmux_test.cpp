// kvtprice chart on a real terminal (tmux): the chart fits the window it is drawn in, candles
// are green and red, and NO_COLOR leaves them monochrome.
#include "chart_fixture.h"

#include <platform/backends/terminal/tmux_session.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace fs = std::filesystem;
using namespace chart_test;
using kvt::testing::TmuxSession;

namespace {

// Characters of a UTF-8 row.
std::size_t width_of(const std::string& row) {
    return static_cast<std::size_t>(
        std::count_if(row.begin(), row.end(), [](unsigned char c) { return (c & 0xc0) != 0x80; }));
}

class ChartOnTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kvtprice-chart-tty-XXXXXX";
        root = ::mkdtemp(pattern);
        // Rising days, then three falling ones.
        auto days = rising_days(40);
        for (int i = 0; i < 3; ++i) {
            const float open = days.back().close;
            days.push_back({days.back().date + 1, open, open + 0.5f, open - 3, open - 2.5f, 900});
        }
        write_daily(root / "RISE____.D01", days);
    }
    void TearDown() override { fs::remove_all(root); }

    // The chart, then its exit status where a shell would put its prompt: on the last row.
    std::unique_ptr<TmuxSession> chart(const std::string& environment, int cols, int rows) {
        auto session = std::make_unique<TmuxSession>(
            "cd " + quoted(root.string()) + " && " + environment + " LANG=C.UTF-8 " +
                quoted(KVTPRICE_PROGRAM) +
                " chart RISE____.D01 --volume; printf \"status %d\" $?; sleep 60",
            cols, rows);
        EXPECT_TRUE(session->wait_for_text("status 0")) << session->dump();
        return session;
    }
    fs::path root;
};

TEST_F(ChartOnTerminal, FitsTheWindowInColour) {
    for (auto [cols, rows] : {std::pair{80, 24}, {132, 43}}) {
        auto session = chart("TERM=screen-256color", cols, rows);
        const auto screen = session->screen();
        ASSERT_EQ(screen.size(), static_cast<std::size_t>(rows)) << session->dump();
        EXPECT_EQ(screen[rows - 1], "status 0") << "the last row is left for the prompt";
        EXPECT_EQ(screen[0].rfind("RISE____.D01   1 Mar 1994", 0), 0u)
            << "the title is not scrolled away\n"
            << session->dump();
        for (const auto& row : screen) EXPECT_LE(width_of(row), static_cast<std::size_t>(cols));
        // The rows below the title up to the time axis all carry the chart.
        EXPECT_NE(screen[rows - 2].find("Mar"), std::string::npos) << session->dump();
        for (int r = 1; r < rows - 2; ++r)
            EXPECT_FALSE(screen[r].empty()) << r << "\n" << session->dump();

        // The candles climb from left to right across the window: the highest cell of each
        // column with a body is no lower than that of the column before.
        std::vector<int> top(cols, -1);
        for (int r = rows - 2; r >= 1; --r) {
            const std::string& row = screen[r];
            std::size_t c = 0;
            for (std::size_t i = 0; i < row.size(); ++c) {
                const std::size_t n = (static_cast<unsigned char>(row[i]) >= 0xe0) ? 3 : 1;
                const std::string glyph = row.substr(i, n);
                if (glyph == "\u2588" || glyph == "\u2580" || glyph == "\u2584") top[c] = r;
                i += n;
            }
        }
        std::vector<int> bodies;
        for (int c = 0; c < cols - 10; ++c)
            if (top[c] >= 0) bodies.push_back(top[c]);
        ASSERT_GE(bodies.size(), 20u) << session->dump();
        for (std::size_t i = 1; i + 3 < bodies.size(); ++i)
            EXPECT_LE(bodies[i], bodies[i - 1]) << i << "\n" << session->dump();
        EXPECT_LT(bodies[bodies.size() - 4], bodies.front() - rows / 3) << session->dump();

        const std::string colours = session->screen_with_attributes();
        EXPECT_NE(colours.find("\x1b[32m"), std::string::npos) << "green candles";
        EXPECT_NE(colours.find("\x1b[31m"), std::string::npos) << "red candles";
    }
}

TEST_F(ChartOnTerminal, MonochromeWithNoColor) {
    auto session = chart("TERM=screen-256color NO_COLOR=1", 80, 24);
    const std::string colours = session->screen_with_attributes();
    EXPECT_EQ(colours.find("\x1b[32m"), std::string::npos) << colours;
    EXPECT_EQ(colours.find("\x1b[31m"), std::string::npos) << colours;
    // Rising bodies are heavy strokes, falling ones solid blocks.
    const auto screen = session->screen();
    std::string all;
    for (const auto& row : screen) all += row + "\n";
    EXPECT_NE(all.find("\u2503"), std::string::npos) << all;
    EXPECT_NE(all.find("\u2588"), std::string::npos) << all;
}

}  // namespace
