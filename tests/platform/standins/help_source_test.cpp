/*
 * Checks the parser of text help sources, first on small inline texts and then on the help file
 * kept in the source tree. A parsed source holds an optional index and topics keyed by number.
 */
#include <gtest/gtest.h>
#include <kvt/standins/help_source.h>

#include <filesystem>

namespace kvt::standins {
namespace {

TEST(HelpSource, TopicsByNumberAndTheIndex) {
    auto source = parse_help_source(
        "KVT help source 1\r\n# comment\r\n@index Main\r\nfirst\r\n\r\n@topic 20010 Type\r\n"
        "\r\none\r\n\r\ntwo\r\n\r\n@topic x Broken\r\nlost\r\n@topic 5\r\n");
    ASSERT_TRUE(source);
    ASSERT_TRUE(source->index);
    EXPECT_EQ(source->index->title, "Main");
    EXPECT_EQ(source->index->lines, std::vector<std::string>{"first"});
    ASSERT_EQ(source->topics.count(20010), 1u);
    EXPECT_EQ(source->topics[20010].title, "Type");
    // Blank lines at either end of a topic are dropped and inner ones kept. The skipped topic's
    // line, lost, must not run into this one.
    EXPECT_EQ(source->topics[20010].lines, (std::vector<std::string>{"one", "", "two"}));
    EXPECT_EQ(source->topics.size(), 2u);  // the topic without a number is skipped
    EXPECT_EQ(source->topics[5].title, "");
}

TEST(HelpSource, OtherFilesAreNotHelpSources) {
    EXPECT_FALSE(parse_help_source(""));
    EXPECT_FALSE(parse_help_source("?_\x03\x00 binary help"));
}

TEST(HelpSource, TheDataManagersTopicsAreAllThere) {
    auto source =
        read_help_source(std::filesystem::path(KVT_SOURCE_DIR) / "conversion/app/ORBANEX.HLP");
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->index);
    // Indexing adds an empty topic when the number is absent, so this one check catches both
    // missing and empty topics.
    for (unsigned context : {20010u, 20040u, 20050u, 20060u, 20100u, 20110u})
        EXPECT_FALSE(source->topics[context].lines.empty()) << context;
}

}  // namespace
}  // namespace kvt::standins
