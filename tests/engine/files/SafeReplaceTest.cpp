/*
 * Checks how a package save, or an open with kOpenReplace, replaces an existing file on POSIX: a
 * read-only target is refused and left as it was, the target's permission bits are kept, links are
 * written through to the file they point at instead of being replaced, and no temporary file is
 * left in the folder. The second test runs in a forked child that dropped its privileges, to show
 * that a file the user may not write is refused while a new file is created.
 */
#include "FilesTestUtil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

using namespace FilesTest;

namespace {

class SafeReplace : public ::testing::Test, protected GameDirTest {
protected:
    // Returns the permission bits including setuid, setgid and sticky (07777), or 0 when stat
    // fails.
    mode_t ModeOf(const std::string& name)
    {
        struct stat st;
        return ::stat(At(name).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    // Counts every entry in the folder; the tests use it to show no temporary file was left
    // behind.
    size_t FolderSize(const std::string& folder = "")
    {
        size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(At(folder))) {
            (void)e;
            ++n;
        }
        return n;
    }
    // A save ends the build, so this is called again before each save that follows a successful
    // one.
    void BuildOneEntry() { fm_->BeginPackage(5), fm_->AddFileToPackage(u"entry.txt", 0); }
};

TEST_F(SafeReplace, PackageSaveRefusesReadOnlyKeepsModeAndWritesThroughLinks)
{
    Put("entry.txt", "new");
    Bytes expected = BuildPackage(5, {{u"entry.txt", "new"}});

    Put("locked.data", "old");
    ASSERT_EQ(::chmod(At("locked.data").c_str(), 0444), 0);
    BuildOneEntry();
    // The 0444 file is refused; its contents stay and the folder still holds only entry.txt and
    // locked.data.
    EXPECT_FALSE(fm_->SavePackage(u"locked.data", nullptr));
    EXPECT_EQ(TestSupport::ReadAll(At("locked.data")), ToBytes("old"));
    EXPECT_EQ(FolderSize(), 2u);

    Put("private.data", "old");
    ASSERT_EQ(::chmod(At("private.data").c_str(), 0600), 0);
    // The refused save did not end the build, so no BuildOneEntry call is needed here.
    ASSERT_TRUE(fm_->SavePackage(u"private.data", nullptr)); // the build survived the refusal
    // The replacement keeps the old file's 0600 mode.
    EXPECT_EQ(ModeOf("private.data"), 0600u);
    EXPECT_EQ(TestSupport::ReadAll(At("private.data")), expected);

    // A link to a link to the package, and a link to a file not there yet.
    Put("store/real.data", "old");
    ASSERT_EQ(::chmod(At("store/real.data").c_str(), 0640), 0);
    // The target "store/real.data" is relative, so it resolves against the link's own folder, the
    // test directory; outer.data points at inner.data by absolute path, making a chain of two
    // links.
    ASSERT_EQ(::symlink("store/real.data", At("inner.data").c_str()), 0);
    ASSERT_EQ(::symlink(At("inner.data").c_str(), At("outer.data").c_str()), 0);
    // dangling.data points at a file that does not exist yet, so the save must create
    // store/fresh.data through the link.
    ASSERT_EQ(::symlink("store/fresh.data", At("dangling.data").c_str()), 0);
    BuildOneEntry();
    ASSERT_TRUE(fm_->SavePackage(u"outer.data", nullptr));
    BuildOneEntry();
    ASSERT_TRUE(fm_->SavePackage(u"dangling.data", nullptr));
    struct stat st;
    // lstat does not follow links, so this shows each name is still a link after the saves.
    for (const char* link : {"inner.data", "outer.data", "dangling.data"}) {
        ASSERT_EQ(::lstat(At(link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
    }
    EXPECT_EQ(TestSupport::ReadAll(At("store/real.data")), expected);
    // The file reached through two links keeps its 0640 mode.
    EXPECT_EQ(ModeOf("store/real.data"), 0640u);
    EXPECT_EQ(TestSupport::ReadAll(At("store/fresh.data")), expected);
    // store holds only real.data and fresh.data, so no temporary was left beside them.
    EXPECT_EQ(FolderSize("store"), 2u);
}

// Root may open any file, so the check of what an ordinary user may do
// runs in a child that gave up its privileges.
TEST_F(SafeReplace, UserWhoMayNotWriteTheFileLeavesItAlone)
{
    // The test needs root to change user, and otherwise skips.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to drop privileges";
    Put("theirs.opt", "theirs");
    ASSERT_EQ(::chmod(At("theirs.opt").c_str(), 0644), 0);
    // Lets the unprivileged child create files in the folder.
    ASSERT_EQ(::chmod(dir_.Path().c_str(), 0777), 0); // the folder would take a temporary
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is set before the user, since after setuid the process could no longer change
        // its group; each failing step exits with its own code.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(10);
        // theirs.opt was made by root with mode 0644, so the child may not write it and the open
        // must return null.
        std::unique_ptr<IFile> refused(fm_->Open(u"theirs.opt", kOpenWrite, kOpenReplace));
        if (refused)
            _exit(11);
        std::unique_ptr<IFile> mine(fm_->Open(u"mine.opt", kOpenWrite, kOpenReplace));
        if (!mine || !mine->Write("mine", 4) || !mine->Flush())
            _exit(12);
        // _exit ends the child without running gtest's teardown or atexit handlers in the copied
        // process.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(TestSupport::ReadAll(At("theirs.opt")), ToBytes("theirs"));
    EXPECT_EQ(TestSupport::ReadAll(At("mine.opt")), ToBytes("mine"));
    // Only the two files remain, so neither open left a temporary behind.
    EXPECT_EQ(FolderSize(), 2u);
}

} // namespace
