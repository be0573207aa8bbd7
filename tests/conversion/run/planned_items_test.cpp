// A run whose program plans each Computrac item itself.
#include "run_harness.h"

#include <kvt/conversion/computrac.h>

#include <map>
#include <optional>

namespace {

namespace conv = kvt::conversion;
namespace message = kvt::conversion::message;
using conv::PeriodKind;
using kvt::test::RunHarness;
using kvt::test::single_of;

// Rearranges a positive single into the 4-byte form of the data files: mantissa bytes low to high,
// exponent last and 2 higher. 12 has the bits 0x41400000, exponent 130, and becomes 00 00 40 84.
std::string mbf_of(float value) {
    // Whole numbers from 1 to 2^23 only: enough for the values below.
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    std::string out(4, '\0');
    out[0] = static_cast<char>(bits & 0xFF);
    out[1] = static_cast<char>((bits >> 8) & 0xFF);
    // The mask drops the lowest exponent bit and leaves the top bit, the sign, at 0.
    out[2] = static_cast<char>((bits >> 16) & 0x7F);
    out[3] = static_cast<char>(((bits >> 23) & 0xFF) + 2);
    return out;
}

TEST(PlannedItems, TheRunFollowsThePlan) {
    RunHarness h;
    const auto daily = conv::record_fields(PeriodKind::daily);
    const conv::RecordField date = daily[0], close = daily[4];
    std::map<std::string, std::optional<conv::ComputracItemPlan>> plans;
    // One plan for each way an item can go: F1 converts, F2 has no plan and is skipped, F3 has a
    // record length of 0, and the field of F4 ends at byte 8 of a 4-byte record.
    plans["D:\\F1.DAT"] = conv::ComputracItemPlan{.kind = PeriodKind::daily,
                                                  .record_length = 8,
                                                  .fields = {{date, 0, 4}, {close, 4, 4}},
                                                  .skip_bytes = 8,
                                                  .output_name = "ONE_____.D01"};
    plans["D:\\F2.DAT"] = std::nullopt;
    plans["D:\\F3.DAT"] = conv::ComputracItemPlan{
        .kind = PeriodKind::daily, .record_length = 0, .fields = {}, .output_name = "THREE___.D01"};
    plans["D:\\F4.DAT"] = conv::ComputracItemPlan{.kind = PeriodKind::daily,
                                                  .record_length = 4,
                                                  .fields = {{close, 4, 4}},
                                                  .output_name = "FOUR____.D01"};
    std::vector<std::string> asked;
    auto ops = h.operations();
    // Only this callback is replaced; the others still record into the harness. plans.at throws
    // for an item not listed, so an unexpected question cannot pass unnoticed.
    ops.plan_computrac_item = [&](const std::string& item) {
        asked.push_back(item);
        return plans.at(item);
    };
    // A second run over the harness's own definition and selection. Both are filled in below,
    // after construction, and start_run sees the new values.
    conv::ConversionRun run(h.definition, h.selection, h.buffers, ops);
    // No MASTER and no name list: the plan is all the run reads.
    h.write("F1.DAT",
            std::string(8, '\x7F') + mbf_of(940103) + mbf_of(12) + mbf_of(940104) + mbf_of(13));
    for (const char* name : {"F2.DAT", "F3.DAT", "F4.DAT"}) h.write(name, std::string(8, '\1'));
    h.definition.computrac_choice = true;
    h.definition.defined = true;
    h.selection = {"D:\\F1.DAT", "D:\\F2.DAT", "D:\\F3.DAT", "D:\\F4.DAT"};
    run.start_run();
    while (run.is_running()) run.run_one_step();

    EXPECT_EQ(asked,
              (std::vector<std::string>{"D:\\F1.DAT", "D:\\F2.DAT", "D:\\F3.DAT", "D:\\F4.DAT"}));
    const std::string one = h.read("ONE_____.D01");
    ASSERT_EQ(one.size(), 80u) << "the 8 bytes skipped are not a record";
    EXPECT_EQ(single_of(one, 40, 0, 0), 940103.0f);
    EXPECT_EQ(single_of(one, 40, 0, 16), 12.0f);
    EXPECT_EQ(single_of(one, 40, 1, 16), 13.0f);
    // Skipped and refused items report as well, and a refusal does not stop the items after it.
    ASSERT_EQ(h.reports.size(), 4u);
    EXPECT_EQ(h.reports[0].result, conv::FileResult::converted);
    EXPECT_EQ(h.reports[1].result, conv::FileResult::skipped);
    EXPECT_EQ(h.reports[1].message, 0) << "the program said why";
    EXPECT_EQ(h.reports[2].message, message::invalid_record_length);
    EXPECT_EQ(h.reports[3].message, message::field_outside_record);
    EXPECT_FALSE(h.exists("THREE___.D01"));
    EXPECT_FALSE(h.exists("FOUR____.D01"));
}

}  // namespace
