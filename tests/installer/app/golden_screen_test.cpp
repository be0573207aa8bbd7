// The frame and the settings dialogs as the screen shows them. KVT_UPDATE_GOLDEN=1 rewrites
// the golden files from this run.
#include "setup_run.h"

namespace kvt::test {
namespace {

TEST(GoldenScreens, FrameAndDialogs) {
    SetupMachine m;
    m.put("WINDOWS/KVT.INI", installed_ini() + "CDROM=Y\r\nCDDir=E:\r\n");
    const std::vector<std::string> names = {"frame",   "yesno",    "signal",  "cdrom",
                                            "direct1", "dircheck", "timezone"};
    // The picture goes into this machine's own root, so a run never touches the golden files
    // itself.
    auto shot = [&](const std::string& name) {
        return "screen " + (m.root() / (name + ".txt")).string() + "\n";
    };
    // Each picture is taken before the click that closes its dialog. DIRECT1 needs seven OKs, one
    // for each directory row, before DIRCHECK opens.
    auto r = m.run(shot("frame") + "command 300\n" + shot("yesno") + yes() +
                   "expect dialog VENDOR\nclick 101\nclick 198\n" + shot("signal") + ok("SIGNAL") +
                   yes() + shot("cdrom") + ok("CDROM") + yes() + shot("direct1") + ok("DIRECT1") +
                   ok("DIRECT1") + ok("DIRECT1") + ok("DIRECT1") + ok("DIRECT1") + ok("DIRECT1") +
                   ok("DIRECT1") + shot("dircheck") + ok("DIRCHECK") + yes() + shot("timezone") +
                   ok("TIMEZONE") + "command 101\n" + no());
    // Stops here on a failed run, so that update mode cannot replace golden files with missing or
    // partial screens.
    ASSERT_EQ(r.status, 0) << r.errors;
    // Only the presence of the variable counts: a value of 0 also rewrites the files.
    const bool update = std::getenv("KVT_UPDATE_GOLDEN") != nullptr;
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const std::filesystem::path golden =
            std::filesystem::path(KVTSETUP_GOLDEN_DIR) / (name + ".txt");
        const std::string shown = read_file(m.root() / (name + ".txt"));
        if (update) write_file(golden, shown);
        EXPECT_EQ(shown, read_file(golden));
    }
}

}  // namespace
}  // namespace kvt::test
