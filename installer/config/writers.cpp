// The four writers of KVT.INI and the "Save and Exit" order.
#include <kvt/kernel.h>

#include <kvt/installer_config/settings.h>

namespace kvt::installer {

namespace {
void put(const char* section, const char* key, const std::string& value) {
    WritePrivateProfileString(section, key, value.c_str(), kvt_ini);
}
}  // namespace

void do_cinit(const Settings& s) {
    put("Comm", "Password", s.password);
    put("Comm", "Port", s.port);
    put("Comm", "Baud", s.baud);
    put("Comm", "Feed", s.feed);
    put("Comm", "Sat", s.satflag);
    put("Comm", "RosDIR", s.dirArray[1]);
    put("Comm", "Channel", s.channel);
}

void do_dinit(const Settings& s) {
    const DWORD flags = GetWinFlags();
    // When none of the three flags is set, the Processor key keeps whatever it held.
    if (flags & WF_CPU286)
        put("Configuration", "Processor", "286");
    else if (flags & WF_CPU386)
        put("Configuration", "Processor", "386");
    else if (flags & WF_CPU486)
        put("Configuration", "Processor", "486");
    put("Configuration", "Memory", (flags & WF_ENHANCED) ? "ENH" : "STD");

    put("Interpreter", "WinDir", s.dirArray[0]);
    put("Interpreter", "ProgDir", s.dirArray[6]);
    // Row 2 is stored under two keys; read_settings takes it back from TradeDir.
    put("Interpreter", "TradeDir", s.dirArray[2]);
    put("Interpreter", "DataDir", s.dirArray[2]);
    put("Interpreter", "CommDir", s.dirArray[1]);
    put("Interpreter", "CDir", s.dirArray[4]);
    put("Interpreter", "ResultsDir", s.dirArray[5]);
    put("Interpreter", "DefaultDir", s.dirArray[1]);
    put("Interpreter", "KvtDir", s.dirArray[1]);

    // This call writes to WIN.INI, not to KVT.INI like the lines above.
    WriteProfileString("fonts", "Bitstream Swiss Bold ac000wad", "ac000wad.fon");
}

void do_tinit(const Settings& s) {
    std::string_view zone = s.acttimezone;
    // The size is tested first, so a text under three characters is never indexed past its end.
    auto starts_tz = [](std::string_view z) {
        return z.size() >= 3 && (z[0] == 'T' || z[0] == 't') && (z[1] == 'Z' || z[1] == 'z') &&
               z[2] == '=';
    };
    while (starts_tz(zone)) zone.remove_prefix(3);
    // With the prefixes stripped above, EST5EDT and TZ=TZ=EST5EDT both end up as TZ=EST5EDT, the
    // single-prefix form that read_time_zone expects.
    put("KVT", "TimeZone", "TZ=" + std::string(zone));
}

void do_rominit(Settings& s) {
    if (s.cdInstalled) {
        // E:\KVT becomes E:, and the caller's settings keep the shortened text. An empty drive has
        // no first letter to take, so it stays empty.
        if (!s.cddrive.empty()) s.cddrive = std::string(1, s.cddrive[0]) + ":";
        put("Products", "CDROM", "Y");
        put("Interpreter", "CDDir", s.cddrive);
    } else {
        put("KVT", "CDROM", "N");
    }
}

std::optional<std::string> save_changed_settings(Settings& s) {
    // The batch has to exist before the first writer runs and be committed after the last, so that
    // their writes succeed or fail together. The hasChanged flags are only read here; they stay
    // set after either outcome.
    ProfileBatch batch;
    if (s.hasChangedDir) do_dinit(s);
    if (s.hasChangedComm) do_cinit(s);
    if (s.hasChangedTime) do_tinit(s);
    if (s.hasChangedRom) do_rominit(s);
    // An empty optional means success, so a caller shows a message only when one is returned.
    if (batch.commit()) return std::nullopt;
    return write_failure_text(batch);
}

std::string write_failure_text(const ProfileBatch& batch) {
    return batch.failed_file() + " could not be written: " + batch.reason() +
           ". Nothing was saved; the answers are kept.";
}

}  // namespace kvt::installer
