// kvtmachine: sets up the default machine if it is not there yet and shows where its drives are
// and which directories KVT.INI names.
#include <kvt/kernel.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::puts("usage: kvtmachine\n"
                  "Creates what is missing of the default machine under KVT_HOME and shows its\n"
                  "drives and the directories named in KVT.INI.");
        return 0;
    }
    try {
        kvt::reset_machine();
        kvt::ensure_default_machine();
    } catch (const kvt::PlatformError& e) {
        std::fprintf(stderr, "kvtmachine: %s\n", e.what());
        return 1;
    }
    std::printf("KVT_HOME  %s\n", kvt::kvt_home().c_str());
    for (int d : kvt::existing_drives()) {
        auto root = kvt::drive_root(static_cast<char>('A' + d));
        std::printf("drive %c:  %s\n", 'A' + d, root ? root->c_str() : "?");
    }
    for (const char* key : {"DataDir", "DefaultDir"}) {
        char value[60];
        kvt::GetPrivateProfileString("Interpreter", key, "(not set)", value, sizeof value, "KVT.INI");
        std::printf("%-11s%s\n", key, value);
    }
    return 0;
}
