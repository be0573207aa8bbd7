// A DiskUi that writes down every call, in order, as one line of text.
#pragma once

#include <kvt/installer_disks/disk_ui.h>

#include <string>
#include <vector>

namespace kvt::test {

// Keeps each call as a keyword followed by its values, so a test can check order and number by
// comparing strings. Nothing is displayed.
class RecordingDiskUi : public installer::DiskUi {
  public:
    // All kinds of call share this one list, which keeps their order relative to each other; it is
    // never cleared here.
    std::vector<std::string> calls;

    void set_text(int control, const std::string& text) override {
        calls.push_back("text " + std::to_string(control) + " " + text);
    }
    void set_bar_range(unsigned range) override {
        calls.push_back("range " + std::to_string(range));
    }
    void set_bar_pos(unsigned position) override {
        calls.push_back("pos " + std::to_string(position));
    }
    void delta_pos(unsigned delta) override { calls.push_back("delta " + std::to_string(delta)); }
    void begin_wait() override { calls.push_back("begin wait"); }
    void end_wait() override { calls.push_back("end wait"); }
    void show_message(const std::string& text) override { calls.push_back("message " + text); }

    // The texts put on one line of the dialog, in order.
    std::vector<std::string> texts(int control) const {
        std::vector<std::string> out;
        // The closing blank matters: without it control 1 would also match the lines of control
        // 12.
        std::string prefix = "text " + std::to_string(control) + " ";
        for (const auto& c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c.substr(prefix.size()));
        return out;
    }
    // Compares whole entries, so "delta 1" does not count "delta 10".
    int count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call;
        return n;
    }
};

}  // namespace kvt::test
