/*
 * Exercises ResourceScript::SaveBack, which writes an edited script back to its file, along with
 * how Load opens and sizes the file. Most tests load through proxy_, a FakeFileManager over the
 * fixture's files_. After loading, they set its onOpen hook so that only SaveBack's opens are
 * intercepted: the hook can wrap files in failing writers, refuse opens, swap the target for a
 * folder, or record paths and flags. The tests then check SaveBack's result, whether the critical
 * box appears, that the original text survives a failure, and that no stray file is left in the
 * folder. The last test uses the fixture's Load and real file modes and links.
 */
#include "ScriptFixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <tuple>
#include <vector>

using namespace ScriptTest;

namespace {

// Exact text of the box SaveBack shows when writing fails; the tests compare it character for
// character.
const char16_t kCritical[] = u"This is a critical error! resource script data could'n be written to the file.\n"
                             u"The script is now absolutely corrupted. Sorry.";

// A real file whose writes fail, as on a full disk.
class FailingWriteFile : public IFile {
public:
    // Takes ownership of the real file and forwards name, size, position, flush and close to it.
    explicit FailingWriteFile(IFile* inner) : inner_(inner) {}
    const char16_t* GetName() override { return inner_->GetName(); }
    int GetSize() override { return inner_->GetSize(); }
    bool IsWriting() override { return true; }
    int Tell() override { return inner_->Tell(); }
    void Seek(int p) override { inner_->Seek(p); }
    int Skip(int d) override { return inner_->Skip(d); }
    bool BeginCompression() override { return false; }
    bool EndCompression() override { return true; }
    int Read(void*, int) override { return 0; }
    bool ReadLine(char*, int) override { return false; }
    bool Write(const void* data, int length) override
    {
        // Puts at most 5 bytes into the real file, so a truncated file exists on disk, then
        // reports failure.
        inner_->Write(data, std::min(length, 5)); // a partial write
        return false;
    }
    bool WriteString(const char16_t*) override { return false; }
    bool WriteInt(int) override { return false; }
    bool Flush() override { return inner_->Flush(); }
    void CloseAndDelete() override { inner_->CloseAndDelete(); }

private:
    std::unique_ptr<IFile> inner_;
};

// Has no block id, and saving in edit mode writes text that differs from it, which lets tests tell
// saved from untouched.
const char kScript[] = "weapon \"Gun\" ( objectgfx(\"body.png\", \"body\", main) )\n";

class SaveBack : public ScriptFixture {
protected:
    // proxy_ sits over files_; tests assign onOpen to intercept or replace the files it opens.
    SaveBack() : proxy_(files_.get()) {}

    bool LoadThroughProxy(const std::string& text, bool editMode)
    {
        Write("test.cfg", text);
        // A new script replaces script_ for each load and opens its file through proxy_.
        script_ = std::make_unique<ResourceScript>(&manager_, &proxy_);
        // Edit mode must be set before Load, because it changes the flags Load opens the file
        // with.
        script_->SetEditMode(editMode);
        return script_->Load(u"test.cfg");
    }

    // Anything but the script left in the folder (a temporary file).
    bool TmpExists()
    {
        // Any entry other than test.cfg counts as a leftover temporary file.
        for (const auto& entry : std::filesystem::directory_iterator(dir_.Path()))
            if (entry.path().filename() != "test.cfg")
                return true;
        return false;
    }

    FakeFileManager proxy_;
};

TEST_F(SaveBack, FailedWriteKeepsTheOriginalAndShowsTheCriticalBox)
{
    ASSERT_TRUE(LoadThroughProxy(kScript, true));
    // Installed after the load, so only SaveBack's write-mode opens get the failing wrapper; read
    // opens pass through unchanged.
    proxy_.onOpen = [this](const char16_t* path, int mode, int flags) -> IFile* {
        IFile* f = files_->Open(path, mode, flags);
        return f && mode == kOpenWrite ? new FailingWriteFile(f) : f;
    };
    EXPECT_FALSE(script_->SaveBack());
    ASSERT_EQ(Messages().size(), 1u);
    const Message& m = Messages()[0];
    EXPECT_EQ(std::tie(m.title, m.text, m.icon), std::make_tuple(u"Error!", kCritical, Ui::Icon::Error));
    EXPECT_EQ(ReadText(dir_.File("test.cfg")), kScript);
    EXPECT_FALSE(TmpExists());
}

TEST_F(SaveBack, FailedRenameKeepsTheOriginal)
{
    ASSERT_TRUE(LoadThroughProxy(kScript, true));
    // While the new text is written, the script's place is taken by a
    // folder that cannot be replaced.
    proxy_.onOpen = [this](const char16_t* path, int mode, int flags) -> IFile* {
        IFile* f = files_->Open(path, mode, flags);
        EXPECT_EQ(::unlink(dir_.File("test.cfg").c_str()), 0);
        TestSupport::MakeDirs(dir_.File("test.cfg"));
        Write("test.cfg/keep", "x");
        return f;
    };
    EXPECT_FALSE(script_->SaveBack());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, kCritical);
    EXPECT_FALSE(TmpExists());
    EXPECT_EQ(ReadText(dir_.File("test.cfg/keep")), "x");
}

TEST_F(SaveBack, WriteGoesThroughTheTemporaryName)
{
    ASSERT_TRUE(LoadThroughProxy(kScript, true));
    std::vector<std::u16string> writes;
    // Records every write-mode open. The only one must name test.cfg with kOpenReplace, and no
    // other file may remain afterwards.
    proxy_.onOpen = [&](const char16_t* path, int mode, int flags) -> IFile* {
        if (mode == kOpenWrite) {
            writes.push_back(path);
            EXPECT_EQ(flags, kOpenReplace);
        }
        return files_->Open(path, mode, flags);
    };
    ASSERT_TRUE(script_->SaveBack());
    EXPECT_EQ(writes, (std::vector<std::u16string>{u"test.cfg"}));
    EXPECT_NE(ReadText(dir_.File("test.cfg")), kScript);
    EXPECT_FALSE(TmpExists());
}

TEST_F(SaveBack, UnopenableTargetFailsSilently)
{
    ASSERT_TRUE(LoadThroughProxy(kScript, true));
    // Every open fails. SaveBack returns false, shows no box and leaves the file untouched.
    proxy_.onOpen = [](const char16_t*, int, int) -> IFile* { return nullptr; };
    EXPECT_FALSE(script_->SaveBack());
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(ReadText(dir_.File("test.cfg")), kScript);
}

TEST_F(SaveBack, ReadsAreBoundedAndCompleteOrNothing)
{
    struct Case {
        int size;
        int available;
        bool ok;
    };
    // 16 MiB, 16777216 bytes: the largest size Load accepts.
    const int kLimit = 16 * 1024 * 1024;
    // Negative sizes and INT_MIN fail, as do one byte over the limit even with the bytes present,
    // INT_MAX, and size 100 with only 10 bytes readable. Size 0 and exactly the limit load.
    const Case cases[] = {{-1, 0, false},
                          {-2147483647 - 1, 0, false},
                          {kLimit + 1, kLimit + 1, false},
                          {2147483647, 0, false},
                          {100, 10, false},
                          {0, 0, true},
                          {kLimit, kLimit, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        ResourceScript script(&manager_, &proxy_);
        proxy_.onOpen = [&](const char16_t*, int mode, int) -> IFile* {
            // Write opens are refused; only reads get the fake file.
            if (mode != kOpenRead)
                return nullptr;
            // The content is c.available spaces; the reported size is then overridden so it can
            // disagree with the content.
            auto* file = new BytesFile(u"big.cfg", std::vector<uint8_t>(size_t(c.available), ' '));
            file->size = c.size;
            return file;
        };
        EXPECT_EQ(script.Load(u"big.cfg"), c.ok);
    }
    // No case shows a box, and blank content creates no resources.
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(manager_.Real().GetCount(), 0);
}

TEST_F(SaveBack, EditModeAsksForTheDiskCopyFirst)
{
    std::vector<int> flags;
    proxy_.onOpen = [&](const char16_t* path, int mode, int f) -> IFile* {
        flags.push_back(f);
        return files_->Open(path, mode, f);
    };
    ASSERT_TRUE(LoadThroughProxy(kScript, false));
    ASSERT_TRUE(LoadThroughProxy(kScript, true));
    // A normal load opens with flags 0, and an edit-mode load adds kOpenNoPackage.
    EXPECT_EQ(flags, (std::vector<int>{0, kOpenNoPackage}));
}

} // namespace

namespace {

TEST_F(SaveBack, ReadOnlyScriptStaysAndPrivateOrLinkedOnesKeepTheirForm)
{
    ASSERT_TRUE(Load(kScript, true));
    // With the file made read-only, SaveBack fails silently and the text stays as it was.
    ASSERT_EQ(::chmod(dir_.File("test.cfg").c_str(), 0444), 0);
    EXPECT_FALSE(script_->SaveBack());
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(ReadText(dir_.File("test.cfg")), kScript);

    // The script behind a link, readable by its owner only.
    TestSupport::MakeDirs(dir_.File("real"));
    ASSERT_EQ(::rename(dir_.File("test.cfg").c_str(), dir_.File("real/test.cfg").c_str()), 0);
    ASSERT_EQ(::chmod(dir_.File("real/test.cfg").c_str(), 0600), 0);
    // test.cfg becomes a link to real/test.cfg, which has mode 0600. Saving must write through the
    // link, leave the link in place and keep the target's mode.
    ASSERT_EQ(::symlink("real/test.cfg", dir_.File("test.cfg").c_str()), 0);
    ASSERT_TRUE(script_->SaveBack());
    struct stat st;
    ASSERT_EQ(::lstat(dir_.File("test.cfg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(dir_.File("real/test.cfg").c_str(), &st), 0);
    // 07777 keeps the permission bits plus setuid, setgid and sticky.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadText(dir_.File("real/test.cfg")), ScriptText(*script_));
    // Confirms the save changed the content, so the equality check above is not trivially true.
    EXPECT_NE(ScriptText(*script_), kScript);
}

} // namespace
