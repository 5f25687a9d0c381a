#include "MapFixture.h"

#include "engine/files/FileManager.h"
#include "engine/files/IFile.h"
#include "game/world/map/ILevelShell.h"

#include <memory>
#include <tuple>

namespace {

struct RecordingShell : ILevelShell {
    std::u16string name = u"Dock";
    int mode = 1;
    bool picture = false, spacingHolds = false, encodes = true;
    int renders = 0, emptied = 0;
    std::vector<uint8_t> decoded;
    // Two placed objects 290 apart at the same height, the only objects a save writes.
    std::vector<LevelObject> objects{{29097984, 10, 10, 0}, {29360128, 300, 10, 0}};
    std::vector<LevelLight> lights{LevelLight()};
    int lightTag = 0;
    std::vector<std::u16string> messages;

    std::u16string GetLevelName() override { return name; }
    void SetLevelName(const std::u16string& n) override { name = n; }
    int GetLevelMode() override { return mode; }
    void SetLevelMode(int m) override { mode = m; }
    bool HasCurrentPicture() override { return picture; }
    void SetCurrentPicture(bool held) override { picture = held; }
    void RenderGameMap() override { ++renders; }
    // The buffer is filled even when failure is reported, so a shorter file shows that the save
    // dropped the picture because of the result, not because the buffer was empty.
    bool EncodePicture(std::vector<uint8_t>* png) override { return *png = {1, 2, 3, 4}, encodes; }
    // Keeps the bytes the load hands over, so they can be compared with what the save encoded.
    bool DecodePicture(const uint8_t* png, int size) override { return decoded.assign(png, png + size), true; }
    void EmptyLevel() override { ++emptied; }
    std::vector<LevelObject> GetPlacedObjects() override { return objects; }
    std::vector<LevelLight> GetPlacedLights() override { return lights; }
    void SetPlacedObjects(const std::vector<LevelObject>& o) override { objects = o; }
    void SetPlacedLights(int tag, const std::vector<LevelLight>& l) override { lightTag = tag, lights = l; }
    // Crowded only as the level's own mode counts it.
    bool FlagSpacingHolds(int asked) override { return spacingHolds || asked != mode; }
    // Messages are recorded as caption, colon, then text, the form the expectations below match.
    void ShowMessage(const char16_t* text, const char16_t* caption, bool) override
    {
        messages.push_back(std::u16string(caption) + u": " + text);
    }
};

} // namespace

TEST(EditorLevel, CrowdedFlagsWarnButSaveAndLoadBack)
{
    FileManager files;
    MapFixture map(5, 4);
    map.Wall(2, 2);
    RecordingShell shell;
    std::unique_ptr<IFile> file(files.CreateMemoryFile(0));
    ASSERT_TRUE(SaveEditorLevel(file.get(), &files, *map.world, shell));
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0],
              u"Save level: Flag's distance to other flag must be at least 320 pixels.\nLevel can't be played");
    EXPECT_EQ(shell.renders, 1) << "no picture held: the map is rendered first";
    EXPECT_TRUE(shell.picture);
    // Only the mode and the picture change between the two saves, and the mode is a fixed-size
    // field, so the size difference is the 4 picture bytes.
    shell.mode = 2, shell.encodes = false; // a picture that fails to encode is left out
    std::unique_ptr<IFile> hill(files.CreateMemoryFile(0));
    ASSERT_TRUE(SaveEditorLevel(hill.get(), &files, *map.world, shell));
    EXPECT_EQ(hill->GetSize(), file->GetSize() - 4);
    EXPECT_EQ(shell.messages.back(),
              u"Save level: Flag's distance to other flag must be at least 100 pixels.\nLevel can't be played");

    MapFixture other(9, 9);
    RecordingShell loaded;
    // Emptied first, so the two objects counted after loading come from the file.
    loaded.objects.clear();
    file->Seek(0);
    ASSERT_TRUE(LoadEditorLevel(file.get(), *other.world, loaded));
    // The level is emptied once before the file's contents are placed, and the lights arrive under
    // tag 4002.
    EXPECT_EQ(std::make_tuple(loaded.name, loaded.mode, loaded.decoded, bool(loaded.picture), loaded.objects.size(),
                              loaded.emptied, loaded.lightTag, other.world->GetWidth(), other.world->GetBlockAt(2, 2)),
              std::make_tuple(std::u16string(u"Dock"), 1, std::vector<uint8_t>{1, 2, 3, 4}, true, size_t(2), 1, 4002, 5,
                              int(MapFixture::kBrick)));

    // An unknown world version: the box, and neither header nor map change.
    std::vector<uint8_t> bytes(size_t(file->GetSize()));
    file->Seek(0);
    file->Read(bytes.data(), int(bytes.size()));
    // With a 4-byte picture, the world version starts at 152 + 4 = 156, and its low byte moves
    // from 0xEB (1003) to 0xEC (1004).
    bytes[156] = 0xEC; // world version 1004, after the 4-byte picture
    std::unique_ptr<IFile> bad(files.CreateMemoryFile(0));
    bad->Write(bytes.data(), int(bytes.size()));
    bad->Seek(0);
    RecordingShell untouched;
    untouched.name = u"Before";
    EXPECT_FALSE(LoadEditorLevel(bad.get(), *other.world, untouched));
    EXPECT_EQ(std::make_tuple(untouched.messages, untouched.name, untouched.emptied, other.world->GetWidth()),
              std::make_tuple(std::vector<std::u16string>{u"Error!: Unknown level version"}, u"Before", 0, 5))
        << "a file that fails keeps the placed things";
}
