// Runtime folder and assembly folder rules of the host.
#include <gtest/gtest.h>

#include "../../runtime/host/host_environment.h"
#include "../../runtime/host/netcore_version.h"
#include "../../runtime/host/pal.h"
#include "temp_tree.h"

namespace {

// Checks how the host picks a runtime folder by version, collects assembly folders, handles paths
// and words its start-up error. Most folder tests lay out a fresh TempTree, run a pal search on
// its root and compare the result with paths built from that same root, so installed runtimes do
// not matter. This file name is passed to the runtime search, and a netcore folder must hold it to
// be chosen.
const std::string kLibrary = "libtazvel.embed.coreclrwrap.so";

TEST(NetcoreName, AcceptsOnlyNetcoreMajorDotMinor) {
    struct Case {
        const char* name;
        bool accepted;
        int major, minor;
    } cases[] = {
        {"netcore6.0", true, 6, 0},     {"netcore06.00", true, 6, 0},  {"netcore10.12", true, 10, 12},
        {"Netcore6.0", false, 0, 0},    {"netcore6", false, 0, 0},     {"netcore6.0.1", false, 0, 0},
        {"netcore.0", false, 0, 0},     {"netcore6.x", false, 0, 0},   {"netcore 6.0", false, 0, 0},
        {"netcore", false, 0, 0},       {"netcore6.", false, 0, 0},    {"netcore-6.0", false, 0, 0},
        // numbers beyond 32 bits are skipped, never fatal
        {"netcore4294967296.0", false, 0, 0}, {"netcore2147483647.2147483648", false, 0, 0},
        {"netcore2147483647.0", true, 2147483647, 0},
    };
    for (const Case& c : cases) {
        NetcoreVersion version{-1, -1};
        EXPECT_EQ(try_parse(c.name, version), c.accepted) << c.name;
        // The numbers are compared only after success, so the test does not settle what a rejected
        // name leaves in version.
        if (c.accepted) {
            EXPECT_EQ(version.major, c.major) << c.name;
            EXPECT_EQ(version.minor, c.minor) << c.name;
        }
    }
}

TEST(NetcoreName, SplitAndSubstr) {
    std::string parts[2];
    EXPECT_TRUE(split("6.0", parts));
    EXPECT_EQ(parts[0], "6");
    EXPECT_EQ(parts[1], "0");
    EXPECT_FALSE(split("1.2.3", parts));
    EXPECT_EQ(parts[0], "1");  // written before the second '.' is seen
    // The explicit length 5 keeps the embedded NUL in the string. The result still ends at that
    // NUL, giving two characters instead of five.
    EXPECT_EQ(zubrel_substr(std::string("ab\0cd", 5), 0), "ab");
    EXPECT_EQ(zubrel_substr("abcdef", 2, 3), "cde");
    EXPECT_FALSE(zubrel_isdigitstr(""));
    EXPECT_TRUE(zubrel_isdigitstr("0012"));
}

TEST(RuntimeFolder, HighestVersionHoldingTheLibraryWinsNumerically) {
    TempTree tree;
    tree.file("netcore3.1/" + kLibrary);
    tree.file("netcore6.0/" + kLibrary);
    // The highest version here, but it is empty and so passed over. netcore9.0.1 is empty too and
    // its name does not parse, which leaves 3.1 and 6.0, and 6.0 wins.
    tree.folder("netcore10.0");
    tree.folder("netcore9.0.1");
    std::string found;
    ASSERT_TRUE(pal::get_major_netcore_path(tree.root(), kLibrary, found));
    EXPECT_EQ(found, tree.root() + "/netcore6.0");
}

TEST(RuntimeFolder, TrailingSlashGivesSingleSeparatorAndLinksCount) {
    TempTree tree;
    std::string real = tree.folder("elsewhere/netcore8.1");
    tree.file("elsewhere/netcore8.1/" + kLibrary);
    tree.folder("root");
    // The searched root holds nothing but this link, so the search succeeds only if it follows
    // links. The path returned is the link's, not that of its target.
    tree.link(real, "root/netcore8.1");
    std::string found;
    ASSERT_TRUE(pal::get_major_netcore_path(tree.root() + "/root/", kLibrary, found));
    EXPECT_EQ(found, tree.root() + "/root/netcore8.1");
}

TEST(RuntimeFolder, NothingQualifiesLeavesOutputUnchanged) {
    TempTree tree;
    tree.folder("netcore7.0");
    tree.file("netcore8.0");  // a file, not a folder
    std::string found = "unchanged";
    EXPECT_FALSE(pal::get_major_netcore_path(tree.root(), kLibrary, found));
    EXPECT_EQ(found, "unchanged");
    // A root that does not exist gives the same plain false as one without a match.
    EXPECT_FALSE(pal::get_major_netcore_path(tree.root() + "/missing", kLibrary, found));
}

TEST(AssemblyFolders, VistrelLastOthersInReverseListingOrder) {
    TempTree tree;
    tree.folder("mirvo");
    tree.folder("vistrel");
    tree.folder("halvex");
    tree.file("notes.txt");
    std::vector<std::string> listed;
    // The expected order follows the directory listing, whatever it is.
    pal::get_app_folders(tree.root(), false, listed);
    // Must be an ASSERT: back() and end() - 1 below are undefined on an empty list.
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed.back(), tree.root() + "/vistrel");
    std::vector<std::string> others;
    // Inserting at the front reverses the listing: folders met as mirvo, halvex are expected as
    // halvex, mirvo. This relies on two listings of an unchanged folder agreeing.
    for (const auto& entry : std::filesystem::directory_iterator(tree.root()))
        if (entry.is_directory() && entry.path().filename() != "vistrel") others.insert(others.begin(), entry.path());
    EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.end() - 1), others);
}

TEST(AssemblyFolders, DebugModeKeepsOnlyFoldersWithDebugAndUsesThem) {
    TempTree tree;
    tree.folder("mirvo/debug");
    tree.folder("halvex");
    tree.folder("vistrel/debug");
    std::vector<std::string> listed;
    // halvex has no debug subfolder and drops out. With just one folder left besides vistrel, the
    // order is fixed and can be checked by index.
    pal::get_app_folders(tree.root() + "/", true, listed);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], tree.root() + "/mirvo/debug");
    EXPECT_EQ(listed[1], tree.root() + "/vistrel/debug");
}

TEST(AssemblyFolders, UnreadableRootLeavesListEmptyAndRuntimeFolderIsAddedOnce) {
    std::vector<std::string> listed;
    pal::get_app_folders("/nonexistent/tz", false, listed);
    EXPECT_TRUE(listed.empty());
    HostEnvironment::complete_app_folders(listed, "/rt");
    // The second call finds /rt already listed and adds nothing, so completing a list twice is
    // harmless.
    HostEnvironment::complete_app_folders(listed, "/rt");
    EXPECT_EQ(listed, std::vector<std::string>{"/rt"});
}

TEST(Paths, Helpers) {
    EXPECT_EQ(pal::path_get_directory("/usr/bin/python3"), "/usr/bin");
    EXPECT_EQ(pal::path_get_directory("/python3"), "");
    EXPECT_EQ(pal::path_get_directory("python3"), "");
    EXPECT_TRUE(pal::path_is_relative(""));
    EXPECT_TRUE(pal::path_is_relative("a/b"));
    EXPECT_FALSE(pal::path_is_relative("/a"));
    EXPECT_EQ(pal::build_path("", "a", "b"), "a/b");
    EXPECT_EQ(pal::build_path("/r", "a"), "/r/a");
    EXPECT_EQ(pal::join({"a", "b", "a"}, ':', false), "a:b:a");
    // The first occurrence keeps its place and the later "a" is dropped, whereas join above
    // repeats it.
    EXPECT_EQ(pal::join_unique({"a", "b", "a"}, ':'), "a:b");
    EXPECT_EQ(pal::join({"", "b"}, ':', false), ":b");
    EXPECT_EQ(pal::join({}, ':', false), "");
    // Only relative entries get the base in front; "/abs" is already absolute and stays as it is.
    EXPECT_EQ(pal::join_to_full_path("/base", {"x", "/abs"}, ':'), "/base/x:/abs");
    EXPECT_EQ(pal::join_to_full_path("/base", {}, ':'), "");
    // Leading blanks are skipped and reading stops at the first character that is no digit. Text
    // without a number gives 0, so callers cannot tell it from a real zero.
    EXPECT_EQ(pal::to_int("  -12abc"), -12);
    EXPECT_EQ(pal::to_int("abc"), 0);
    // The path depends on the process running the tests, so only its form is checked.
    std::string exe = pal::get_entry_point_exe();
    EXPECT_FALSE(exe.empty());
    EXPECT_FALSE(pal::path_is_relative(exe));
}

TEST(CoreClrInit, MessageListsEveryProperty) {
    const char* keys[] = {"A", "B"};
    const char* values[] = {"1", ""};
    // 0x80004005 does not fit a positive int32_t, hence the cast. The message shows the same 32
    // bits as unsigned hex, not as a negative number.
    CoreClrInitException error(static_cast<int32_t>(0x80004005u), "/usr/bin/python3", "Dom", 2, keys, values);
    EXPECT_STREQ(error.what(),
                 "coreclr_initialize failed (0x80004005) [<APP_DOMAIN_NAME>='Dom',<HOST_EXE_PATH>='/usr/bin/python3',"
                 "<A>='1',<B>='']");
    // With a count of 0 the null arrays must not be read. The code 5 prints as 0x5, without
    // padding zeros.
    CoreClrInitException small(5, "e", "d", 0, nullptr, nullptr);
    EXPECT_STREQ(small.what(), "coreclr_initialize failed (0x5) [<APP_DOMAIN_NAME>='d',<HOST_EXE_PATH>='e']");
}

}  // namespace
