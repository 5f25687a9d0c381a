/*
 * Tests the file manager held in fm_ against a game directory. It covers lookups in game.data and
 * on disk, writing and numbered names, pattern matching and listing, building, patching and
 * extracting packages, entries of other packages, wrapped caller handles, and names on disk that
 * differ in case. Package contents come from BuildPackage and disk files from Put, and results are
 * checked against bytes read back through fm_ or straight from disk.
 */
#include "FilesTestUtil.h"

#include "engine/core/StringKit.h"
#include "platform/os/Os.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

using namespace FilesTest;

namespace {

class FileManagerTest : public ::testing::Test, protected GameDirTest {
protected:
    // Collects every name that FindFirst and FindNext give, in order, until FindNext returns null.
    std::vector<std::string> FindAll(const char16_t* pattern)
    {
        std::vector<std::string> out;
        for (const char16_t* n = fm_->FindFirst(pattern); n; n = fm_->FindNext())
            out.push_back(Util::Narrow(n));
        return out;
    }
};

TEST_F(FileManagerTest, GameDirIsTheStartingDirectory)
{
    // The game directory is the process's current directory, as the OS names it.
    EXPECT_EQ(Util::ToOs(fm_->GetGameDir()), std::filesystem::current_path().string());
    EXPECT_EQ(fm_->GetDataVersion(), 0); // nothing loaded yet
}

TEST_F(FileManagerTest, LookupPrecedence)
{
    Put("game.data", BuildPackage(12, {{u"levels/a.lvl", "PKG"}}));
    Put("levels/a.lvl", "DISK");
    std::u16string full = Util::FromOs(At("levels/a.lvl"));
    struct Case {
        const char* label;
        std::u16string path;
        int flags;
        const char* expected;
    };
    // Each case opens in read mode with the given flags. By default the package wins, and
    // backslashes in a request still match package names written with slashes. kOpenNoPackage and
    // kOpenFullPath go to disk. Package names keep case, so the upper-case folder falls back to
    // the disk file, whose lookup ignores case. Flag bits 8 and 16 change nothing.
    const std::vector<Case> cases = {
        {"package_first", u"levels/a.lvl", 0, "PKG"},
        {"backslash_request", u"levels\\a.lvl", 0, "PKG"},
        {"no_package_flag", u"levels/a.lvl", kOpenNoPackage, "DISK"},
        {"full_path_is_no_entry_name", full, kOpenFullPath, "DISK"},
        {"package_names_keep_case", u"LEVELS/a.lvl", 0, "DISK"},
        {"ignored_flag_bits", u"levels/a.lvl", 8 | 16, "PKG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ReadFile(*fm_, c.path.c_str(), c.flags), ToBytes(c.expected));
    }
    // The version stored in game.data shows once the package has been used.
    EXPECT_EQ(fm_->GetDataVersion(), 12);
    EXPECT_TRUE(fm_->HasDataPackage());

    std::unique_ptr<IFile> entry(fm_->Open(u"levels\\a.lvl", kOpenRead, 0));
    ASSERT_TRUE(entry);
    // A package entry reports its name with slashes, while a disk file keeps the name as it was
    // asked for.
    EXPECT_EQ(Util::Narrow(entry->GetName()), "levels/a.lvl");
    std::unique_ptr<IFile> disk(fm_->Open(u"levels\\a.lvl", kOpenRead, kOpenNoPackage));
    ASSERT_TRUE(disk);
    EXPECT_EQ(Util::Narrow(disk->GetName()), "levels\\a.lvl");

    // A mode of 2 is refused, as are a missing name and a folder.
    EXPECT_EQ(fm_->Open(u"levels/a.lvl", 2, 0), nullptr);
    EXPECT_EQ(fm_->Open(u"levels/missing.lvl", kOpenRead, 0), nullptr);
    EXPECT_EQ(fm_->Open(u"levels", kOpenRead, 0), nullptr); // a folder
}

TEST_F(FileManagerTest, MissingDataPackageMeansDisk)
{
    Put("levels/a.lvl", "DISK");
    // With no game.data, every lookup goes to disk and the version stays 0.
    EXPECT_EQ(ReadFile(*fm_, u"levels\\a.lvl"), ToBytes("DISK"));
    EXPECT_FALSE(fm_->HasDataPackage());
    EXPECT_EQ(fm_->GetDataVersion(), 0);
}

TEST_F(FileManagerTest, WritingUnderTheGameDirectory)
{
    TestSupport::MakeDirs(At("shots"));
    {
        std::unique_ptr<IFile> f(fm_->Open(u"shots\\plain.txt", kOpenWrite, 0));
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->IsWriting());
        // The scope closes the file before its bytes are read from disk.
        ASSERT_TRUE(f->Write("abc", 3));
    }
    EXPECT_EQ(TestSupport::ReadAll(At("shots/plain.txt")), ToBytes("abc"));
    // A missing folder is not created, so the open fails.
    EXPECT_EQ(fm_->Open(u"nofolder/x.txt", kOpenWrite, 0), nullptr);
}

TEST_F(FileManagerTest, NumberedNamesCountUp)
{
    TestSupport::MakeDirs(At("shots"));
    for (int i = 0; i < 2; ++i) {
        // Each open with kOpenNumberedName writes the next free numbered name, image_1 and then
        // image_2, while GetName still reports the name asked for.
        std::unique_ptr<IFile> f(fm_->Open(u"shots/image.png", kOpenWrite, kOpenNumberedName));
        ASSERT_TRUE(f);
        EXPECT_EQ(Util::Narrow(f->GetName()), "shots/image.png");
        ASSERT_TRUE(f->WriteInt(i));
    }
    EXPECT_FALSE(std::filesystem::exists(At("shots/image.png")));
    // WriteInt stores little-endian, so 0 and 1 become these four-byte values.
    EXPECT_EQ(TestSupport::ReadAll(At("shots/image_1.png")), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(TestSupport::ReadAll(At("shots/image_2.png")), (Bytes{1, 0, 0, 0}));

    // The extension is only looked for in the file name.
    TestSupport::MakeDirs(At("v1.2"));
    std::unique_ptr<IFile> f(fm_->Open(u"v1.2\\readme", kOpenWrite, kOpenNumberedName));
    ASSERT_TRUE(f);
    // With no extension in the file name, the file is created at v1.2/readme itself.
    EXPECT_TRUE(std::filesystem::exists(At("v1.2/readme")));
}

TEST_F(FileManagerTest, PackageMatcherSucceedsEarly)
{
    struct Case {
        const char16_t* name;
        const char16_t* pattern;
        bool match;
    };
    // The table shows the following. A backslash pattern matches slash names. A match succeeds
    // once either the pattern or the name runs out after a matching prefix, so a.lvl.bak and the
    // bare prefix lev both match. Letter case must agree, and a star can span a folder.
    const Case cases[] = {
        {u"levels/a.lvl", u"levels/*.lvl", true},
        {u"levels/a.lvl", u"levels\\*.lvl", true},
        {u"levels/a.lvl.bak", u"levels/*.lvl", true},
        {u"lev", u"levels/*.lvl", true},
        {u"levels/readme.txt", u"levels/*.lvl", false},
        {u"levels/a.LVL", u"levels/*.lvl", false},
        {u"other/a.lvl", u"levels/*.lvl", false},
        {u"anything", u"*", true},
        {u"a/b/c.x", u"a/*/c.x", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileManager::MatchPattern(c.name, c.pattern), c.match) << Util::Narrow(c.name);
}

TEST_F(FileManagerTest, FindFirstListsPackageThenDiskOnce)
{
    Put("game.data", BuildPackage(1, {{u"levels/b.lvl", "b"},
                                      {u"levels/readme.txt", "r"},
                                      {u"levels/a.lvl", "a"},
                                      {u"levels/a.lvl.bak", "k"},
                                      {u"other/c.lvl", "c"}}));
    Put("levels/a.lvl", "disk a");
    Put("levels/z.lvl", "disk z");
    Put("levels/m.LVL", "disk m");
    Put("levels/notes.txt", "n");
    Put("levels/x.lvl.bak", "x");
    TestSupport::MakeDirs(At("levels/dir.lvl"));

    // Package entries come first, in package order, and the matcher above lets a.lvl.bak in. Disk
    // then adds only names not yet found. It matches m.LVL regardless of case and lists neither
    // x.lvl.bak, notes.txt nor the folder dir.lvl.
    EXPECT_EQ(FindAll(u"levels/*.lvl"), (std::vector<std::string>{"levels/b.lvl", "levels/a.lvl", "levels/a.lvl.bak",
                                                                  "levels/m.LVL", "levels/z.lvl"}));
    // Once the listing is done, FindNext keeps returning null.
    EXPECT_EQ(fm_->FindNext(), nullptr);
    EXPECT_EQ(fm_->FindNext(), nullptr);
    // Found names open as the level list opens them.
    EXPECT_EQ(ReadFile(*fm_, u"levels/z.lvl"), ToBytes("disk z"));

    // Without a folder the disk names come bare.
    Put("top.txt", "t");
    // In the package the star spans folders and picks up levels/readme.txt, while the disk side
    // looks only in the game directory itself.
    EXPECT_EQ(FindAll(u"*.txt"), (std::vector<std::string>{"levels/readme.txt", "top.txt"}));
    // A pattern with no match anywhere gives null at once.
    EXPECT_EQ(fm_->FindFirst(u"nothing/*.none"), nullptr);
}

TEST_F(FileManagerTest, NestedBackslashPatternListsEachFileOnce)
{
    // The first of two entries of one name is the one found.
    Put("game.data", BuildPackage(1, {{u"levels/sub/s.lvl", "first"}, {u"levels/sub/s.lvl", "second"}}));
    Put("levels/sub/s.lvl", "disk s");
    Put("levels/sub/t.lvl", "disk t");
    // Both package entries named s.lvl are listed, the disk s.lvl is skipped as already found, and
    // t.lvl comes from disk.
    EXPECT_EQ(FindAll(u"levels\\sub\\*.lvl"),
              (std::vector<std::string>{"levels/sub/s.lvl", "levels/sub/s.lvl", "levels/sub/t.lvl"}));
    EXPECT_EQ(ReadFile(*fm_, u"levels\\sub\\s.lvl"), ToBytes("first"));
}

TEST_F(FileManagerTest, AddPackageToPackageSkipsBitZero)
{
    // Entries with bit 0 of their flags set (1 and 7) are not copied; 6 lacks bit 0, so it is
    // copied.
    Put("src.data",
        BuildPackage(
            4, {{u"keep", "from package"}, {u"private", "no", 1}, {u"other_bits", "yes", 6}, {u"both", "no", 7}}));
    Put("keep", "from disk");
    // With no package begun, adding one fails.
    EXPECT_FALSE(fm_->AddPackageToPackage(u"src.data")); // nothing being built

    // The comma operator runs BeginPackage first; neither result is checked.
    fm_->BeginPackage(8), fm_->AddFileToPackage(u"keep", 5);
    ASSERT_TRUE(fm_->AddPackageToPackage(u"src.data"));
    ASSERT_TRUE(fm_->SavePackage(u"out.data", nullptr));
    // In the output, keep holds the package's bytes rather than the disk's, and the version is 8
    // from BeginPackage.
    EXPECT_EQ(TestSupport::ReadAll(At("out.data")),
              BuildPackage(8, {{u"keep", "from package"}, {u"other_bits", "yes"}}));
}

TEST_F(FileManagerTest, BuildPatchPackageTakesChangedEntries)
{
    Put("same.data", BuildPackage(3, {{u"a", "1111"}}));
    // Comparing a package with itself yields an empty patch carrying version 3.
    ASSERT_TRUE(fm_->BuildPatchPackage(u"same.data", u"same.data", 0));
    ASSERT_TRUE(fm_->SavePackage(u"empty_patch.data", nullptr));
    EXPECT_EQ(TestSupport::ReadAll(At("empty_patch.data")), BuildPackage(3, {}));

    Put("old.data",
        BuildPackage(3, {{u"a", "1111"}, {u"b", "x"}, {u"c", "same", 1}, {u"d", "Xyz"}, {u"gone", "old only"}}));
    // Against old.data: new is added, a and d differ in content, b differs in length, c differs
    // only in flags, and gone exists only in the old package.
    Put("new.data",
        BuildPackage(6,
                     {{u"new", "fresh", 1}, {u"a", "1112"}, {u"b", Bytes{'x', 0}, 0}, {u"c", "same"}, {u"d", "Zyz"}}));
    ASSERT_TRUE(fm_->BuildPatchPackage(u"old.data", u"new.data", 0));
    ASSERT_TRUE(fm_->SavePackage(u"patch.data", nullptr));
    // The patch keeps new.data's order and version 6 and holds the added and changed entries. c,
    // whose bytes match, and gone are left out.
    EXPECT_EQ(TestSupport::ReadAll(At("patch.data")),
              BuildPackage(6, {{u"new", "fresh"}, {u"a", "1112"}, {u"b", Bytes{'x', 0}, 0}, {u"d", "Zyz"}}));

    // A missing new package makes the build fail.
    EXPECT_FALSE(fm_->BuildPatchPackage(u"old.data", u"missing.data", 0));
}

TEST_F(FileManagerTest, ExtractFromPackage)
{
    Bytes data = TestSupport::PseudoRandomBytes(25000, 41); // crosses the copy blocks
    Put("p.data", BuildPackage(1, {{u"tools/up.bin", data}}));
    // The target is a full OS path, and the entry name with backslashes still finds tools/up.bin.
    ASSERT_TRUE(fm_->ExtractFromPackage(u"p.data", u"tools\\up.bin", Util::FromOs(At("up.bin")).c_str()));
    EXPECT_EQ(TestSupport::ReadAll(At("up.bin")), data);
    EXPECT_FALSE(fm_->ExtractFromPackage(u"p.data", u"absent", u"x.bin"));
    // A missing entry or a missing target folder fails, and neither leaves x.bin behind.
    EXPECT_FALSE(fm_->ExtractFromPackage(u"p.data", u"tools/up.bin", u"nofolder/x.bin"));
    EXPECT_FALSE(std::filesystem::exists(At("x.bin")));
}

TEST_F(FileManagerTest, OpenInPackageCachesByPath)
{
    Put("p.data", BuildPackage(1, {{u"e", "one"}}));
    std::unique_ptr<IFile> first(fm_->OpenInPackage(u"e", u"p.data"));
    ASSERT_TRUE(first);
    std::unique_ptr<IFile> second(fm_->OpenInPackage(u"e", u"p.data"));
    ASSERT_TRUE(second);
    // Each entry file has its own handle: reads do not disturb each other.
    char a[2], b[3];
    // Each reader keeps its own position. first stands at 2 after "on" and second at 3, so the
    // rest of first is "e".
    ASSERT_EQ(first->Read(a, 2), 2);
    ASSERT_EQ(second->Read(b, 3), 3);
    EXPECT_EQ(ReadRest(first.get()), ToBytes("e"));
    EXPECT_EQ(fm_->OpenInPackage(u"e", u"missing.data"), nullptr);
    Put("missing.data", BuildPackage(1, {{u"e", "late"}}));
    // The failed load of missing.data is kept, so the package created afterwards is not seen under
    // that path.
    EXPECT_EQ(fm_->OpenInPackage(u"e", u"missing.data"), nullptr); // loaded once, kept
}

TEST_F(FileManagerTest, HandlesStayTheCallers)
{
    Put("doc.lvl", "level bytes");
    int fd = ::open(At("doc.lvl").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    {
        std::unique_ptr<IFile> in(fm_->OpenHandle(fd, false, 0));
        ASSERT_TRUE(in);
        EXPECT_FALSE(in->IsWriting());
        EXPECT_EQ(Util::Narrow(in->GetName()), "none");
        EXPECT_EQ(in->GetSize(), 11);
        // Reading moves the descriptor's shared offset to 11, which is where the later write
        // lands.
        EXPECT_EQ(ReadRest(in.get()), ToBytes("level bytes"));
        in->CloseAndDelete(); // an empty path deletes nothing
    }
    EXPECT_TRUE(std::filesystem::exists(At("doc.lvl")));
    // fcntl succeeds only on an open descriptor, so the handle outlives the IFile.
    EXPECT_NE(fcntl(fd, F_GETFD), -1);
    {
        std::unique_ptr<IFile> out(fm_->OpenHandle(fd, true, 0));
        ASSERT_TRUE(out);
        EXPECT_TRUE(out->IsWriting());
        // Written at offset 11, the byte lands after the old text.
        EXPECT_TRUE(out->Write("!", 1));
    }
    ::close(fd);
    EXPECT_EQ(TestSupport::ReadAll(At("doc.lvl")), ToBytes("level bytes!"));
    EXPECT_EQ(fm_->OpenHandle(-1, false, 0), nullptr);
    // Once closed, the number no longer names an open descriptor, so wrapping it fails just as -1
    // does.
    EXPECT_EQ(fm_->OpenHandle(fd, false, 0), nullptr); // closed now
}

TEST_F(FileManagerTest, AHandlesFileIsReplacedOnlyWhenWhole)
{
    Put("doc.lvl", "old level");
    int fd = ::open(At("doc.lvl").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    {
        // With kOpenReplace, writes leave the file untouched until the IFile finishes whole.
        std::unique_ptr<IFile> out(fm_->OpenHandle(fd, true, kOpenReplace));
        ASSERT_TRUE(out);
        EXPECT_TRUE(out->Write("new", 3));
        out->CloseAndDelete(); // given up: the old file stays
    }
    EXPECT_EQ(TestSupport::ReadAll(At("doc.lvl")), ToBytes("old level"));
    {
        std::unique_ptr<IFile> out(fm_->OpenHandle(fd, true, kOpenReplace));
        ASSERT_TRUE(out);
        EXPECT_TRUE(out->Write("new", 3));
        // Flush followed by destruction replaces the whole file with "new" instead of overwriting
        // its first bytes.
        EXPECT_TRUE(out->Flush());
    }
    ::close(fd);
    EXPECT_EQ(TestSupport::ReadAll(At("doc.lvl")), ToBytes("new"));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_EQ(fm_->OpenHandle(fds[1], true, kOpenReplace), nullptr) << "a pipe names no file";
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST_F(FileManagerTest, OtherCaseNamesFollowFolderChanges)
{
    Put("data/Old.txt", "old");
    // A folder left alone for a while, whose listing is kept.
    struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    // Sets the folder's access and modification times to a fixed past value.
    ASSERT_EQ(utimensat(AT_FDCWD, At("data").c_str(), past, 0), 0);
    // The case-insensitive lookup goes through the folder listing: OLD.TXT finds Old.txt, and
    // NEW.TXT does not exist yet.
    EXPECT_EQ(ReadFile(*fm_, u"DATA/OLD.TXT", kOpenNoPackage), ToBytes("old"));
    EXPECT_FALSE(fm_->FileExists(u"data/NEW.TXT"));

    // Removing and creating files updates the folder's modification time, and after that the new
    // names are found and the old one is gone.
    ASSERT_EQ(::unlink(At("data/Old.txt").c_str()), 0);
    Put("data/New.txt", "new");
    EXPECT_EQ(ReadFile(*fm_, u"DATA/NEW.TXT", kOpenNoPackage), ToBytes("new"));
    EXPECT_FALSE(fm_->FileExists(u"data/OLD.TXT"));
}

TEST_F(FileManagerTest, DeleteMoveAndExists)
{
    // The checks below sit in one braced list, which runs its calls left to right, so each call
    // sees what the earlier ones did. After the move, a.txt is gone and B.TXT finds b.txt.
    // Deleting a file that was never made still returns true, and "." does not count as a file.
    Put("a.txt", "a");
    // Names on disk ignore case.
    EXPECT_EQ(
        (std::vector<bool>{fm_->FileExists(u"a.txt"), fm_->MoveFile(u"a.txt", u"b.txt"), fm_->FileExists(u"a.txt"),
                           fm_->FileExists(u"B.TXT"), fm_->DeleteFile(u"b.txt"), std::filesystem::exists(At("b.txt")),
                           fm_->DeleteFile(u"never.txt"), fm_->FileExists(u".")}),
        (std::vector<bool>{true, true, false, true, true, false, true, false}));
}

} // namespace
