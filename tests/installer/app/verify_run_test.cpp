// Verify on complete, broken and missing installations.
#include "setup_run.h"

namespace kvt::test {
namespace {

// DefaultDir must name the directory that complete() fills, since verification looks for the
// product's files there.
const char* const installed = "[KVT]\r\nInstalled=Y\r\n[Interpreter]\r\nDefaultDir=C:\\VORTANE\r\n";

// Puts down every file the verification asks for, four in the product directory and two in the
// Windows directory. One byte each is enough for "All Files Verified".
void complete(SetupMachine& m) {
    m.put("WINDOWS/KVT.INI", installed);
    for (const char* f : {"VORTANE/VORTANE.EXE", "VORTANE/PALVERT.EXE", "VORTANE/SIGNAL.ASC",
                          "VORTANE/ORBANEX.EXE", "WINDOWS/FEEDSIG.DLL", "WINDOWS/STUDYLIB.DLL"})
        m.put(f, "x");
}

// Each case gets a machine of its own, and its messages serve twice: as what the script waits for
// and as the whole transcript. An extra, missing or reordered message therefore fails the case.
TEST(Verify, Installations) {
    struct Case {
        const char* name;
        std::function<void(SetupMachine&)> prepare;
        // In the order in which they appear; each is answered with ok.
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"complete", complete, {"All Files Verified"}},
        {"two files missing",
         [](SetupMachine& m) {
             // Starting from a complete installation leaves the two removals as the only cause.
             // Both files are reported, so the check goes on after the first miss, and the closing
             // "All Files Verified" does not appear.
             complete(m);
             std::filesystem::remove(m.c() / "VORTANE/PALVERT.EXE");
             std::filesystem::remove(m.c() / "WINDOWS/FEEDSIG.DLL");
         },
         {"Could not locate file palvert.exe", "Could not locate file feedsig.dll"}},
        {"a file in the Windows directory instead of its own",
         [](SetupMachine& m) {
             complete(m);
             // The new name is in lower case as well, so the file has to be found whatever its
             // case.
             std::filesystem::rename(m.c() / "VORTANE/ORBANEX.EXE", m.c() / "WINDOWS/orbanex.exe");
         },
         {"All Files Verified"}},
        {"a file along the search path",
         [](SetupMachine& m) {
             complete(m);
             m.mkdir("TOOLS");
             std::filesystem::rename(m.c() / "VORTANE/SIGNAL.ASC", m.c() / "TOOLS/SIGNAL.ASC");
             // run() clears KVT_PATH before it applies extra_env, so the search path given here
             // reaches the program.
             m.extra_env.push_back("KVT_PATH=C:\\TOOLS");
         },
         {"All Files Verified"}},
        // The start-up removes the product directory's copy of the study library.
        {"a stale library in the product directory",
         [](SetupMachine& m) {
             complete(m);
             // A rename leaves the product directory's copy as the only one. It is deleted at
             // start because the file says Installed=Y, and then there is nothing left to find.
             std::filesystem::rename(m.c() / "WINDOWS/STUDYLIB.DLL",
                                     m.c() / "VORTANE/STUDYLIB.DLL");
         },
         {"Could not locate file studylib.dll"}},
        {"no KVT.INI",
         [](SetupMachine&) {},
         {"Error Finding KVT.INI - No further verification Possible"}},
        {"no DefaultDir",
         [](SetupMachine& m) {
             // All the program files are present, so the message is due to the missing key alone.
             complete(m);
             m.put("WINDOWS/KVT.INI", "[KVT]\r\nInstalled=Y\r\n");
         },
         {"Error Finding KVT.INI - No further verification Possible"}},
        {"DefaultDir the word error",
         [](SetupMachine& m) {
             complete(m);
             // The word "error" in any mix of cases counts as no value at all and gives the same
             // message as a missing key.
             m.put("WINDOWS/KVT.INI", "[Interpreter]\r\nDefaultDir=eRRoR\r\n");
         },
         {"Error Finding KVT.INI - No further verification Possible"}},
        {"DefaultDir names no directory",
         [](SetupMachine& m) {
             // A directory that is named but does not exist has its own message, unlike a missing
             // name, and the files are not checked one by one after it.
             complete(m);
             m.put("WINDOWS/KVT.INI",
                   "[KVT]\r\nInstalled=Y\r\n[Interpreter]\r\nDefaultDir=C:\\NOWHERE\r\n");
         },
         {"Cannot find Vortane default directory as Specified in KVT.INI"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupMachine m;
        c.prepare(m);
        // Command 500 starts the verification and 101 ends the program. With two files missing,
        // the script in between is two pairs of "expect message" and "answer ok".
        std::string script = "command 500\n";
        std::vector<std::string> transcript;
        for (const auto& text : c.messages) {
            script += "expect message " + text + "\nanswer ok\n";
            transcript.push_back("message " + text);
        }
        auto r = m.run(script + "command 101\n");
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.transcript, transcript);
    }
}

}  // namespace
}  // namespace kvt::test
