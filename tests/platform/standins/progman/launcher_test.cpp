// kvt-unsupported as a desktop entry runs it: from a terminal, and from a desktop with and
// without a notifier installed.
#include <gtest/gtest.h>

#include "desktop_fixture.h"

namespace {

using namespace kvt::progman::test;

constexpr const char* launcher = KVT_UNSUPPORTED_PATH;

TEST(UnsupportedLauncher, SaysOnStandardErrorWhichProgramCannotRun) {
    TempDesktop d;
    RunResult r = run(
        {launcher, R"(D:\VORTANE\VORTANE.EXE)", "/x"},
        {{"PATH", d.bin().string()}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(
                  R"(kvt-unsupported: The Windows program D:\VORTANE\VORTANE.EXE /x cannot run)"),
              std::string::npos)
        << r.output;

    r = run({launcher}, {});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("usage"), std::string::npos);
}

TEST(UnsupportedLauncher, FromADesktopItAlsoShowsTheMessage) {
    struct Case {
        const char* name;
        bool notify_send;
        bool xmessage;
        std::map<std::string, std::optional<std::string>> env;
        const char* expected_shower;  // nullptr: nothing is shown
    };
    const Case cases[] = {
        {"notify-send first", true, true, {{"DISPLAY", ":9"}}, "notify-send"},
        {"xmessage without notify-send",
         false,
         true,
         {{"WAYLAND_DISPLAY", "wayland-9"}},
         "xmessage"},
        {"neither installed", false, false, {{"DISPLAY", ":9"}}, nullptr},
        {"no display",
         true,
         true,
         {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}},
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDesktop d;
        fs::path record = d.root() / "shown";
        if (c.notify_send) d.recorder("notify-send", record);
        if (c.xmessage) d.recorder("xmessage", record);
        auto env = c.env;
        env["PATH"] = d.bin().string();
        fs::path err = d.root() / "stderr";  // not a terminal, as under a desktop
        RunResult r = run({launcher, R"(C:\APP\APP.EXE)"}, env, err);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(read_text(err).find(R"(C:\APP\APP.EXE)"), std::string::npos);
        if (!c.expected_shower) {
            EXPECT_FALSE(fs::exists(record));
            continue;
        }
        ASSERT_TRUE(fs::exists(record.string() + ".done"));
        auto args = recorded_args(record);
        ASSERT_FALSE(args.empty());
        EXPECT_NE(args.back().find(R"(The Windows program C:\APP\APP.EXE cannot run)"),
                  std::string::npos)
            << args.back();
        // Which of the two showed it: notify-send is given an application name.
        bool was_notify = args.front().starts_with("--app-name");
        EXPECT_EQ(was_notify, std::string(c.expected_shower) == "notify-send");
    }
}

}  // namespace
