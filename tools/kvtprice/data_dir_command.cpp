// kvtprice data-dir: the default machine's data directory as a host path.
#include "commands.h"
#include "console.h"

#include <kvt/kernel.h>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace kvtprice {

int run_data_dir() {
    try {
        kvt::reset_machine();
        kvt::ensure_default_machine();
    } catch (const kvt::PlatformError& error) {
        Console().message("", error.what());
        return 1;
    }
    char data_dir[60] = {};
    kvt::GetPrivateProfileString("Interpreter", "DataDir", "C:\\VORTANE\\DATA", data_dir,
                                 sizeof data_dir, "KVT.INI");
    auto host = kvt::host_path(data_dir);
    std::error_code ec;
    if (!host || !fs::is_directory(*host, ec)) {
        Console().message(data_dir, "the data directory is not there");
        return 1;
    }
    // The drive link resolved: the directory the files really are in.
    std::printf("%s\n", fs::weakly_canonical(*host, ec).c_str());
    return 0;
}

}  // namespace kvtprice
