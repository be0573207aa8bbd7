// kvt-unsupported as a desktop entry runs it: from a terminal, and from a desktop with and
// without a notifier installed.
#include <gtest/gtest.h>

#include "desktop_fixture.h"

namespace {

using namespace kvt::progman::test;

// The path is a macro set by the build, so the tests run that very program and not one found on
// PATH.
constexpr const char* launcher = KVT_UNSUPPORTED_PATH;

TEST(UnsupportedLauncher, SaysOnStandardErrorWhichProgramCannotRun) {
    TempDesktop d;
    // The program and its arguments are joined with blanks into one message. Both display
    // variables are removed so that the desktop of the test machine plays no part.
    RunResult r = run(
        {launcher, R"(D:\VORTANE\VORTANE.EXE)", "/x"},
        {{"PATH", d.bin().string()}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(
                  R"(kvt-unsupported: The Windows program D:\VORTANE\VORTANE.EXE /x cannot run)"),
              std::string::npos)
        << r.output;

    r = run({launcher}, {});
    // Status 2 means that no program was given; 1 means that the message was delivered.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("usage"), std::string::npos);
}

TEST(UnsupportedLauncher, FromADesktopItAlsoShowsTheMessage) {
    struct Case {
        const char* name;
        bool notify_send;
        bool xmessage;
        bool terminal;  // x-terminal-emulator
        std::map<std::string, std::optional<std::string>> env;
        const char* expected_shower;  // nullptr: nothing is shown
    };
    // The order of choice is notify-send, xmessage, then a terminal. Either display variable is
    // enough to count as a desktop; without both, nothing is shown even if every tool is
    // installed.
    const Case cases[] = {
        {"notify-send first", true, true, true, {{"DISPLAY", ":9"}}, "notify-send"},
        {"xmessage without notify-send",
         false,
         true,
         true,
         {{"WAYLAND_DISPLAY", "wayland-9"}},
         "xmessage"},
        {"a terminal without either", false, false, true, {{"DISPLAY", ":9"}}, "terminal"},
        {"none installed", false, false, false, {{"DISPLAY", ":9"}}, nullptr},
        {"no display",
         true,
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
        if (c.terminal) d.recorder("x-terminal-emulator", record);
        auto env = c.env;
        // With only the temporary bin directory on PATH, notifiers installed on the test machine
        // cannot be picked up.
        env["PATH"] = d.bin().string();
        fs::path err = d.root() / "stderr";  // not a terminal, as under a desktop
        RunResult r = run({launcher, R"(C:\APP\APP.EXE)"}, env, err);
        EXPECT_EQ(r.status, 1);
        // Standard error gets the message in every case, also when a window shows it.
        EXPECT_NE(read_text(err).find(R"(C:\APP\APP.EXE)"), std::string::npos);
        if (!c.expected_shower) {
            EXPECT_FALSE(fs::exists(record));
            continue;
        }
        // There is no polling here, so the launcher must not exit before the notifier has
        // finished.
        ASSERT_TRUE(fs::exists(record.string() + ".done"));
        auto args = recorded_args(record);
        ASSERT_FALSE(args.empty());
        // Whichever tool is used, the message is its last argument.
        EXPECT_NE(args.back().find(R"(The Windows program C:\APP\APP.EXE cannot run)"),
                  std::string::npos)
            << args.back();
        // Which one showed it: notify-send is given an application name, a terminal a command.
        const std::string shower = args.front().starts_with("--app-name") ? "notify-send"
                                   : args.front() == "-e"                 ? "terminal"
                                                                          : "xmessage";
        EXPECT_EQ(shower, c.expected_shower);
    }
}

}  // namespace
