// The one function that replaces files, for the store and the command line: exclusive temporary
// files, and targets that are not regular files.
#include "store/atomic_write.h"
#include "store/file_access.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {
namespace {

using namespace qm::test;
namespace fs = std::filesystem;

// Uses lstat, so a symbolic link would be reported as itself and not as its target. The result
// holds the file type as well as the permission bits, so callers mask it or use the S_IS macros.
mode_t modeOf(const fs::path& path)
{
    struct stat info {
    };
    EXPECT_EQ(::lstat(path.c_str(), &info), 0);
    return info.st_mode;
}

TEST(AtomicWrite, ReplacesARegularFileWithAPrivateOneAndLeavesNoTemporaryFile)
{
    ScratchFolder scratch;
    const fs::path target = scratch / "report.html";
    writeWholeFile(target, "old");
    auto written = writeAtomically(target, "new");
    ASSERT_TRUE(written.ok()) << written.error();
    EXPECT_EQ(*written, WriteKind::Replaced);
    EXPECT_EQ(readWholeFile(target), "new");
    EXPECT_EQ(modeOf(target) & 0777, 0600u);
    // One entry means the target alone; a temporary file left behind would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 1);
}

TEST(AtomicWrite, PlantedLinkAtTheTemporaryNameIsNeverWrittenThrough)
{
    ScratchFolder scratch;
    const fs::path victim = scratch / "victim.txt";
    writeWholeFile(victim, "precious");
    fs::create_directories(scratch / "data");
    // The link sits at the very name the write will use for its temporary file. Opening that name
    // without care would follow the link and overwrite victim.txt.
    fs::create_symlink(victim, scratch / "data" / "journal.tmp.json");

    auto written =
        writeAtomically(scratch / "data" / "journal.json", "{}", scratch / "data" / "journal.tmp.json");
    ASSERT_TRUE(written.ok()) << written.error();
    EXPECT_EQ(readWholeFile(victim), "precious");
    EXPECT_EQ(readWholeFile(scratch / "data" / "journal.json"), "{}");
    // symlink_status examines the name itself, so a leftover link would be found even if its
    // target were gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(scratch / "data" / "journal.tmp.json")));

    // The same through the data folder's access object, whose links out of the folder are refused.
    fs::create_symlink(victim, scratch / "data" / "journal.tmp.json");
    // journal.json exists by now, so this round replaces a file where the first one created it.
    LocalFileAccess files(scratch / "data");
    auto replaced = files.replaceFile("journal.json", "journal.tmp.json", "{\"a\":1}");
    ASSERT_TRUE(replaced.ok()) << replaced.error();
    EXPECT_EQ(readWholeFile(victim), "precious");
    EXPECT_EQ(readWholeFile(scratch / "data" / "journal.json"), "{\"a\":1}");
}

// A journal file is written in pieces as its text is made: the pieces land in order, and a text
// that stops short never takes the old file's place.
TEST(AtomicWrite, PiecesAreWrittenInOrderAndATextCutShortLeavesTheFileAsItWas)
{
    ScratchFolder scratch;
    fs::create_directories(scratch / "data");
    LocalFileAccess files(scratch / "data");
    // Makes a text producer: it puts count pieces and then returns finish, where false means that
    // the text broke off. The inner lambda captures by value because it outlives this call's
    // parameters.
    const auto pieces = [](int count, bool finish) {
        return [count, finish](const PieceSink& put) {
            for (int i = 0; i < count; ++i) {
                // A false from the sink tells the producer to stop, and the producer passes the
                // failure on.
                if (!put("piece" + std::to_string(i) + ";")) {
                    return false;
                }
            }
            return finish;
        };
    };
    ASSERT_TRUE(files.replaceFileWith("journal.json", "journal.tmp.json", pieces(3, true)).ok());
    EXPECT_EQ(readWholeFile(scratch / "data" / "journal.json"), "piece0;piece1;piece2;");
    ASSERT_TRUE(files.writeTextFileWith("backup.json", pieces(2, true)).ok());
    EXPECT_EQ(readWholeFile(scratch / "data" / "backup.json"), "piece0;piece1;");

    // The producer hands over "piece0;" and then reports failure. The three pieces of the earlier
    // write must still be there, and the temporary file must be gone.
    EXPECT_FALSE(files.replaceFileWith("journal.json", "journal.tmp.json", pieces(1, false)).ok());
    EXPECT_EQ(readWholeFile(scratch / "data" / "journal.json"), "piece0;piece1;piece2;");
    EXPECT_FALSE(fs::exists(scratch / "data" / "journal.tmp.json"));
    EXPECT_FALSE(files.writeTextFileWith("backup.json", pieces(1, false)).ok());
}

TEST(AtomicWrite, FifoIsWrittenToDirectlyAndStaysAFifo)
{
    ScratchFolder scratch;
    const fs::path fifo = scratch / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO normally blocks until its other end is opened too, so the reader needs a
    // thread of its own, started before the write. Reading in sequence on one thread would hang.
    auto reader = std::async(std::launch::async, [&fifo] { return readWholeFile(fifo); });
    auto written = writeAtomically(fifo, "through the pipe");
    ASSERT_TRUE(written.ok()) << written.error();
    EXPECT_EQ(*written, WriteKind::Streamed);
    EXPECT_EQ(reader.get(), "through the pipe");
    // A write by renaming would have put a regular file in the pipe's place.
    EXPECT_TRUE(S_ISFIFO(modeOf(fifo)));
}

TEST(AtomicWrite, RefusesFoldersAndDevicesAndNamesAMissingFolder)
{
    ScratchFolder scratch;
    struct Case {
        fs::path target;
        std::string words;
    };
    const Case cases[] = {
        {scratch.path(), "it is a folder, not a file"},
        {"/dev/null", "it is a device, not a file"},
        {scratch / "missing" / "report.html",
         "the folder " + (scratch / "missing").string() + " does not exist"},
    };
    // Each message must give its reason in words about the target the caller named, and must not
    // mention the temporary file, which the caller never asked for.
    for (const Case& c : cases) {
        auto written = writeAtomically(c.target, "text");
        ASSERT_FALSE(written.ok()) << c.target;
        EXPECT_NE(written.error().find(c.words), std::string::npos) << written.error();
        EXPECT_EQ(written.error().find(".tmp"), std::string::npos) << written.error();
    }
    // Had the refusal come too late, a run with enough rights could have put a regular file in
    // place of the device.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

} // namespace
} // namespace qm
