// What "Make Package" collects from a game folder and the package it writes,
// read back through the engine's file manager.
#include "editor/package/PackageBuilder.h"
#include "engine/files/FileManager.h"
#include "engine/files/IFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;
using TestSupport::TempDir;

namespace {

// The parent folders are made first, so a nested name such as gfx/world/z.png can be written into
// a fresh temporary folder.
void Put(const TempDir& dir, const std::string& name, const std::string& text)
{
    TestSupport::MakeDirs(fs::path(dir.File(name)).parent_path().string());
    TestSupport::WriteAll(dir.File(name), text.data(), text.size());
}

// A game folder whose entries were made out of name order, with hidden
// files, a hidden folder and a link back up the tree.
void LayOut(const TempDir& dir)
{
    // The scripts are written out of the order the package lists them in, so the order the package
    // uses can't come from creation order.
    for (const char* script : {"weapons_fin_vs_rus.cfg", "items.cfg", "objects.cfg", "blocks.cfg"})
        Put(dir, script, std::string("// ") + script);
    // notes.txt lies outside every packed folder. The .hidden.png file and the .svn folder are
    // hidden entries that the collector must skip.
    const std::pair<const char*, std::string> files[] = {
        {"levels/b.lvl", "level b"}, {"gfx/world/z.png", "z"},    {"gfx/b.png", std::string(250000, 'b')},
        {"gfx/a.png", "a"},          {"gfx/.hidden.png", "h"},    {"gfx/.svn/entries", "svn"},
        {"sfx/s.ogg", "s"},          {"levels/a.lvl", "level a"}, {"notes.txt", "not packed"}};
    for (const auto& [name, text] : files)
        Put(dir, name, text);
    // levels/up links back to the game folder and would loop if it were followed; gfx/c.png is a
    // link to a file, which is still collected.
    fs::create_directory_symlink("..", dir.File("levels/up")), fs::create_symlink("a.png", dir.File("gfx/c.png"));
}

// Every entry the bytes of its file: the Editor program's own test reads
// its package back so.
TEST(PackageBuilder, CollectsTheScriptsThenEachFolderInNameOrderWithoutHiddenOrLinkedFolders)
{
    TempDir dir;
    LayOut(dir);
    // The FileManager is made after moving into the temporary folder, so its game folder is that
    // folder and out.data lands beside the layout.
    TestSupport::ScopedChdir inside(dir.Path());
    FileManager files;
    // The scripts come in a fixed order that is not alphabetical, then gfx, sfx and levels. Within
    // each folder, files come in name order before subfolders (world after b.png). The hidden
    // entries, the folder link and notes.txt are absent.
    const std::vector<std::u16string> names = PackageBuilder::CollectNames(files.GetGameDir());
    EXPECT_EQ(names, std::vector<std::u16string>({u"blocks.cfg", u"objects.cfg", u"items.cfg",
                                                  u"weapons_fin_vs_rus.cfg", u"gfx/a.png", u"gfx/b.png", u"gfx/c.png",
                                                  u"gfx/world/z.png", u"sfx/s.ogg", u"levels/a.lvl", u"levels/b.lvl"}));
    const std::u16string list = PackageBuilder::BeginWith(&files, names);
    // The 24 characters are "blocks.cfg\r\n" (12) plus "objects.cfg\r" (12), which shows the names
    // are joined with CR LF.
    EXPECT_EQ(list.substr(0, 24), u"blocks.cfg\r\nobjects.cfg\r");
    const std::u16string out = files.GetGameDir() + std::u16string(u"/out.data");
    ASSERT_TRUE(PackageBuilder::Write(&files, 417, out));
    const std::vector<uint8_t> bytes = TestSupport::ReadAll(dir.File("out.data"));
    ASSERT_GE(bytes.size(), 16u);
    // The version is stored little-endian in bytes 8 to 11 of the header.
    EXPECT_EQ(bytes[8] | bytes[9] << 8 | bytes[10] << 16 | bytes[11] << 24, 417);
    // The 250000-byte file is read back through the package with its full size.
    std::unique_ptr<IFile> big(files.OpenInPackage(u"gfx/b.png", out.c_str()));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->GetSize(), 250000);
    EXPECT_EQ(files.OpenInPackage(u"notes.txt", out.c_str()), nullptr);
}

TEST(PackageBuilder, TakesOnlyVersionsInRangeAndNeverTheGameDataItReads)
{
    int version = -1;
    for (const std::u16string bad : {u"abc", u"", u"-1", u"1000001", u"12a", u" 5"})
        EXPECT_FALSE(PackageBuilder::ParseVersion(bad, &version)) << std::string(bad.begin(), bad.end());
    EXPECT_TRUE(PackageBuilder::ParseVersion(u"1000000", &version) && version == 1000000);

    TempDir dir;
    Put(dir, "game.data", "old");
    // sub is made as a real folder, so sub/../game.data names a path that exists and leads back to
    // the root's game.data.
    fs::create_directory(dir.File("sub"));
    TestSupport::ScopedChdir inside(dir.Path());
    FileManager files;
    const std::u16string root = files.GetGameDir();
    EXPECT_TRUE(PackageBuilder::IsOpenDataPackage(&files, root + u"/game.data"));
    EXPECT_TRUE(PackageBuilder::IsOpenDataPackage(&files, root + u"/sub/../game.data"));
    // A game.data in another folder, and a name with no file behind it, are not the open package.
    EXPECT_FALSE(PackageBuilder::IsOpenDataPackage(&files, root + u"/sub/game.data"));
    EXPECT_FALSE(PackageBuilder::IsOpenDataPackage(&files, root + u"/new.data"));
}

} // namespace
