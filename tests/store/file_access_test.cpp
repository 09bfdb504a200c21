/*
 * Tests where the data folder lies and that file operations stay inside it. The folder tests set
 * environment variables and compare the resulting paths. The FileAccessTest fixture then lays out
 * a real data folder, a neighbour folder that must stay untouched, and links between them, and
 * runs LocalFileAccess against this tree on disk. Paths are relative to the data folder for the
 * file operations, but absolute for imageLocation and openFolder.
 */
#include "store/data_folder.h"
#include "store/file_access.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::ScratchFolder;

// A missing xdg means the variable is not set, which is a different case from an empty string.
struct FolderCase {
    std::optional<std::string> xdg; // relative to the scratch folder, or a literal relative value
    bool xdgAbsolute;
    std::optional<std::string> home;
    std::string expected; // relative to the scratch folder; empty = no folder
};

// XDG_DATA_HOME counts if it is an absolute path. Unset, empty or relative, it gives way to
// .local/share under HOME, and with neither variable there is an error instead of a made-up
// folder.
TEST(DataFolder, FollowsThePlatformVariables)
{
    const std::vector<FolderCase> cases{
        {"xdg", true, "home", "xdg/Quellmark"},
        {"relative/xdg", false, "home", "home/.local/share/Quellmark"},
        {std::nullopt, false, "home", "home/.local/share/Quellmark"},
        {"", false, "home", "home/.local/share/Quellmark"},
        {std::nullopt, false, std::nullopt, ""},
    };
    ScratchFolder scratch;
    for (const auto& c : cases) {
        std::optional<std::string> xdg = c.xdg;
        if (xdg && c.xdgAbsolute) {
            // The scratch path is known only at run time, so the table holds the relative part and
            // the absolute value is put together here.
            xdg = (scratch / *xdg).string();
        }
        ScopedEnv xdgEnv("XDG_DATA_HOME", xdg);
        ScopedEnv homeEnv("HOME", c.home ? std::optional((scratch / *c.home).string()) : std::nullopt);
        const auto folder = dataFolderPath();
        const auto local = localStoreFolder();
        if (c.expected.empty()) {
            EXPECT_FALSE(folder.ok());
            EXPECT_FALSE(obtainDataFolderAccess().ok());
            continue;
        }
        ASSERT_TRUE(folder.ok()) << folder.error();
        EXPECT_EQ(*folder, scratch / c.expected);
        ASSERT_TRUE(local.ok());
        // The local store is a sibling of the data folder, not a folder inside it.
        EXPECT_EQ(*local, (scratch / c.expected).parent_path() / "com.quellmark.desktop");
    }
}

// The separator is taken from the folder's own text, not from the platform running the test, so
// Windows paths can be checked anywhere. With backslashes in the folder, the slashes of the
// relative path are turned as well. An empty relative path adds no trailing separator.
TEST(DataFolder, JoinsRelativePathsWithTheFolderSeparator)
{
    const std::vector<std::tuple<std::string, std::string, std::string>> cases{
        {"/home/t/.local/share/Quellmark", "backups/a.json", "/home/t/.local/share/Quellmark/backups/a.json"},
        {"/home/t/Quellmark", "", "/home/t/Quellmark"},
        {"C:\\Users\\t\\AppData\\Roaming\\Quellmark", "backups/a.json",
         "C:\\Users\\t\\AppData\\Roaming\\Quellmark\\backups\\a.json"},
        {"C:\\Users\\t\\Quellmark", "journal.json", "C:\\Users\\t\\Quellmark\\journal.json"},
    };
    for (const auto& [folder, relative, expected] : cases) {
        EXPECT_EQ(joinDataPath(folder, relative), expected);
    }
}

class FileAccessTest : public ::testing::Test
{
protected:
    // The links cover three cases: "out" leads to an existing outside folder, "dangling" to an
    // outside file that does not exist, and "alias" to a folder within. Link targets are resolved
    // from the folder holding the link, so "../outside" means the neighbour in the scratch folder.
    FileAccessTest() : access(scratch / "Quellmark")
    {
        fs::create_directories(scratch / "Quellmark" / "real");
        fs::create_directories(scratch / "outside");
        test::writeWholeFile(scratch / "outside" / "victim.txt", "untouched");
        fs::create_directory_symlink("../outside", scratch / "Quellmark" / "out");
        fs::create_symlink("../outside/new.txt", scratch / "Quellmark" / "dangling");
        fs::create_directory_symlink("real", scratch / "Quellmark" / "alias");
    }

    // Must stay declared before access, because members are initialised in this order and access
    // is built from its path.
    ScratchFolder scratch;
    LocalFileAccess access;
};

TEST_F(FileAccessTest, RefusesEveryPathOutsideTheFolderWithoutTouchingTheDisk)
{
    // Backslashes and drive letters are refused here too, although they are ordinary file name
    // characters on Linux. Writing through "dangling" would create new.txt outside. The explicit
    // length of 8 keeps the part after the zero byte, where a C string would end at "real/a".
    const std::vector<std::string> paths{
        "../outside/victim.txt",
        "real/../../outside/victim.txt",
        "..",
        "../outside",
        (scratch / "outside" / "victim.txt").string(),
        "/tmp/x",
        "out/victim.txt",
        "out",
        "out/new.txt",
        "dangling",
        "real\\..\\..\\outside\\victim.txt",
        "C:victim.txt",
        std::string("real/a\0b", 8),
    };
    using Op = std::function<bool(FileAccess&, const std::string&)>;
    // Each operation returns whether it succeeded, so one loop can try them all with every path.
    // The makeFolder entry appends "/sub" to test an escape through a parent, as in "out/sub".
    const std::vector<std::pair<std::string, Op>> operations{
        {"exists", [](FileAccess& a, const std::string& p) { return a.exists(p).ok(); }},
        {"readTextFile", [](FileAccess& a, const std::string& p) { return a.readTextFile(p).ok(); }},
        {"readFile", [](FileAccess& a, const std::string& p) { return a.readFile(p).ok(); }},
        {"writeTextFile", [](FileAccess& a, const std::string& p) { return a.writeTextFile(p, "x").ok(); }},
        {"writeFile",
         [](FileAccess& a, const std::string& p) {
             return a.writeFile(p, Bytes{1, 2}).ok();
         }},
        {"rename from", [](FileAccess& a, const std::string& p) { return a.rename(p, "real/moved").ok(); }},
        {"rename to",
         [](FileAccess& a, const std::string& p) {
             // Written anew before each attempt, so that a refusal comes from the target and not
             // from a missing source.
             test::writeWholeFile(fs::path(a.folderPath()) / "real" / "src.txt", "src");
             return a.rename("real/src.txt", p).ok();
         }},
        {"makeFolder",
         [](FileAccess& a, const std::string& p) { return a.makeFolder(p + "/sub", true).ok(); }},
        {"listFolder", [](FileAccess& a, const std::string& p) { return a.listFolder(p).ok(); }},
        {"remove", [](FileAccess& a, const std::string& p) { return a.remove(p).ok(); }},
        {"fileSize", [](FileAccess& a, const std::string& p) { return a.fileSize(p).ok(); }},
    };
    // A failed result alone would not show whether something was changed before the error, hence
    // the comparison of the outside folder before and after.
    const auto outsideBefore = test::snapshot(scratch / "outside");
    for (const auto& [name, op] : operations) {
        for (const auto& path : paths) {
            EXPECT_FALSE(op(access, path)) << name << " accepted " << path;
        }
    }
    EXPECT_EQ(test::snapshot(scratch / "outside"), outsideBefore);
    EXPECT_TRUE(fs::exists(scratch / "Quellmark" / "real" / "src.txt")); // the refused moves left it
}

// A link is judged by where it ends: "alias" stays within the data folder, so writing through it
// is allowed and the file appears in "real".
TEST_F(FileAccessTest, OperatesInsideTheFolderAndThroughInnerLinks)
{
    ASSERT_TRUE(access.makeFolder("backups/deep", true).ok());
    ASSERT_TRUE(access.makeFolder("backups", false).ok()); // an existing folder is no error
    ASSERT_TRUE(access.writeTextFile("backups/a.json", "first").ok());
    ASSERT_TRUE(access.writeTextFile("backups/a.json", "second").ok()); // replaces
    EXPECT_EQ(*access.readTextFile("backups/a.json"), "second");
    EXPECT_EQ(*access.fileSize("backups/a.json"), 6u);
    // A zero byte and 255 would be damaged by text handling, so they show that the bytes pass
    // through unchanged.
    ASSERT_TRUE(access.writeFile("alias/img.png", Bytes{0, 255, 7}).ok());
    EXPECT_EQ(*access.readFile("real/img.png"), (Bytes{0, 255, 7}));

    ASSERT_TRUE(access.writeTextFile("b.json", "moved").ok());
    ASSERT_TRUE(access.rename("b.json", "backups/a.json").ok()); // replaces the target
    EXPECT_EQ(*access.readTextFile("backups/a.json"), "moved");
    EXPECT_FALSE(*access.exists("b.json"));
    // Files and folders are listed together by bare name, and the comparison also fixes their
    // order.
    EXPECT_EQ(*access.listFolder("backups"), (std::vector<std::string>{"a.json", "deep"}));

    ASSERT_TRUE(access.remove("backups/a.json").ok());
    EXPECT_FALSE(*access.exists("backups/a.json"));
    // Removing a missing file is an error, unlike making a folder that already exists.
    EXPECT_FALSE(access.remove("backups/a.json").ok());
    EXPECT_FALSE(access.readTextFile("missing.json").ok());
    EXPECT_FALSE(access.listFolder("missing").ok());
}

TEST_F(FileAccessTest, CreatesTheFolderItselfWithItsParents)
{
    // Neither the folder nor its parents "a" and "b" exist yet. The empty path in the next line
    // names the data folder itself.
    LocalFileAccess fresh(scratch / "a" / "b" / "Quellmark");
    ASSERT_TRUE(fresh.makeFolder("", true).ok());
    ASSERT_TRUE(fresh.makeFolder("backups", true).ok());
    EXPECT_TRUE(fs::is_directory(scratch / "a" / "b" / "Quellmark" / "backups"));
}

// A path must be absolute and, with links and ".." resolved, point to something below the
// screenshots folder. The folder itself does not qualify, nor does a link inside it that leads
// out.
TEST_F(FileAccessTest, ShowsImagesOnlyFromTheScreenshotsFolder)
{
    const auto root = scratch / "Quellmark";
    test::writeWholeFile(root / "screenshots" / "t.png", "png");
    test::writeWholeFile(root / "journal.json", "{}");
    fs::create_symlink(scratch / "outside" / "victim.txt", root / "screenshots" / "leak.png");

    const auto shown = access.imageLocation((root / "screenshots" / "t.png").string());
    ASSERT_TRUE(shown.ok()) << shown.error();
    // Compared with the canonical path, since the scratch folder may itself be reached through a
    // link.
    EXPECT_EQ(fs::path(*shown), fs::canonical(root / "screenshots" / "t.png"));
    for (const auto& path : {root / "journal.json", root / "screenshots" / "leak.png",
                             root / "screenshots" / ".." / "journal.json", root / "screenshots",
                             fs::path("screenshots/t.png")}) {
        EXPECT_FALSE(access.imageLocation(path.string()).ok()) << path;
    }
}

TEST_F(FileAccessTest, OpensOnlyTheDataFolder)
{
    std::vector<std::string> opened;
    // The opener merely records the path and reports success, so no file manager starts and the
    // count below shows that refused paths never reached it.
    LocalFileAccess withOpener(scratch / "Quellmark", [&](const std::string& path) {
        opened.push_back(path);
        return Expected<void>();
    });
    EXPECT_TRUE(withOpener.openFolder((scratch / "Quellmark").string()).ok());
    EXPECT_FALSE(withOpener.openFolder((scratch / "outside").string()).ok());
    EXPECT_FALSE(withOpener.openFolder("Quellmark").ok());
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_FALSE(access.openFolder((scratch / "Quellmark").string()).ok()); // no opener given
}

} // namespace
} // namespace qm
