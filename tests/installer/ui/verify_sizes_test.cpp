// Verify with a version table that checks sizes, on the headless window system.
#include <gtest/gtest.h>
#include <kvt/headless.h>

#include <sstream>

#include <kvt/installer_flows/flows.h>
#include <kvt/installer_ui/setup_resources.h>
#include <kvt/installer_ui/setup_state.h>
#include "support/temp_machine.h"

namespace kvt::test {
namespace {

using installer::currentstruct;

// The setup program's window side on a headless backend whose script answers every message box.
class HeadlessSetup {
  public:
    // Call this before filling settings.dirArray, because it resets the setup state. The script is
    // written before the backend is made from its path, with one answer line for each message box
    // the test expects.
    HeadlessSetup(const TempMachine& machine, int answers) {
        std::string script;
        for (int i = 0; i < answers; ++i) script += "answer ok\n";
        write_file(machine.root() / "script.txt", script);
        backend_ = make_headless_backend({(machine.root() / "script.txt").string(),
                                          (machine.root() / "transcript.txt").string(),
                                          {80, 30}});
        start_window_system(*backend_);
        installer::reset_setup_state();
        installer::hInst = register_instance("KVTSETUP", installer::setup_resources());
        transcript_ = machine.root() / "transcript.txt";
    }
    ~HeadlessSetup() { finish(); }
    // Ends the window session, so call it last, after the code under test has shown its messages.
    std::vector<std::string> transcript() {
        finish();  // closing the backend flushes the transcript
        std::istringstream in(read_file(transcript_));
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }

  private:
    // Runs once: an empty backend_ marks the session as ended, so the destructor does nothing
    // after transcript(). The window system was started on a reference to the backend and must
    // stop before the backend is destroyed.
    void finish() {
        if (!backend_) return;
        stop_window_system();
        installer::aMessageBox.reset();
        backend_.reset();
    }
    std::unique_ptr<Backend> backend_;
    std::filesystem::path transcript_;
};

// Lays out a C: drive with files of known length: VORTANE.EXE has 3 bytes and SIGNAL.ASC has 10.
// The tables in the tests depend on these lengths, so change both together.
class VerifySizes : public ::testing::Test {
  protected:
    void SetUp() override {
        c_ = machine_.map_drive('C', "c");
        write_file(c_ / "WINDOWS" / "KVT.INI", "[Interpreter]\r\nDefaultDir=C:\\VORTANE\r\n");
        write_file(c_ / "VORTANE" / "VORTANE.EXE", "MZ\x90");
        write_file(c_ / "VORTANE" / "SIGNAL.ASC", "0123456789");
    }
    TempMachine machine_;
    std::filesystem::path c_;
};

TEST_F(VerifySizes, MatchingSizesVerify) {
    HeadlessSetup ui(machine_, 1);
    installer::settings.dirArray[0] = "C:\\WINDOWS";
    installer::settings.dirArray[1] = "C:\\VORTANE";
    // Each row gives a file name, an index into dirArray and the expected size. Row one looks in
    // C:\VORTANE for 3 bytes. The names are lower case while the files are upper case, so the
    // lookup must ignore case.
    const currentstruct table[] = {{"vortane.exe", 1, 3}, {"signal.asc", 1, 10}};
    EXPECT_EQ(installer::do_verify(table), 0);
    EXPECT_EQ(ui.transcript(), std::vector<std::string>{"message All Files Verified"});
}

TEST_F(VerifySizes, EachMismatchIsReportedAndTheRestStillExamined) {
    HeadlessSetup ui(machine_, 3);
    installer::settings.dirArray[0] = "C:\\WINDOWS";
    installer::settings.dirArray[1] = "C:\\VORTANE";
    installer::settings.dirArray[4] = "C:\\NOWHERE";
    // 3 bytes against 4 and 10 against 11 are size mismatches, and palvert.exe does not exist. The
    // kvt.ini row passes although the file has content, so an expected size of 0 is not compared.
    const currentstruct table[] = {{"vortane.exe", 1, 4},
                                   {"lost.dat", 4, 0},  // a row that is no directory is passed over
                                   {"palvert.exe", 1, 0},
                                   {"signal.asc", 1, 11},
                                   {"kvt.ini", 0, 0}};
    // One failure is enough for -1, and the message that all files verified must then be absent
    // from the transcript.
    EXPECT_EQ(installer::do_verify(table), -1);
    EXPECT_EQ(ui.transcript(), (std::vector<std::string>{
                                   "message Size of File vortane.exe Does not Match Version File",
                                   "message Could not locate file palvert.exe",
                                   "message Size of File signal.asc Does not Match Version File"}));
}

}  // namespace
}  // namespace kvt::test
