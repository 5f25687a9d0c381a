#include "MapFixture.h"

#include "engine/core/ByteReader.h"
#include "engine/core/StringKit.h"
#include "engine/files/FileManager.h"
#include "engine/files/IFile.h"
#include "game/world/map/LevelFile.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstring>
#include <iomanip>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// Little-endian bytes as the format lays them out.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& I(int32_t v)
    {
        uint8_t p[4];
        Util::PutU32(p, uint32_t(v));
        b.insert(b.end(), p, p + 4);
        return *this;
    }
    Bytes& F(float v)
    {
        uint8_t p[4];
        Util::PutF32(p, v);
        b.insert(b.end(), p, p + 4);
        return *this;
    }
    Bytes& U8(uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    Bytes& Cell(uint32_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)).U8(uint8_t(v >> 16)); }
    Bytes& Name(const char16_t* s)
    {
        for (int i = 0; i < 64; ++i) {
            const char16_t c = (s && *s) ? *s++ : 0;
            U8(uint8_t(c)).U8(uint8_t(c >> 8));
        }
        return *this;
    }
};

struct LevelIO {
    FileManager files;
    std::unique_ptr<IFile> Reader(const std::vector<uint8_t>& bytes)
    {
        std::unique_ptr<IFile> f(files.CreateMemoryFile(0));
        if (!bytes.empty())
            f->Write(bytes.data(), int(bytes.size()));
        f->Seek(0);
        return f;
    }
    std::vector<uint8_t> Written(const World& world, const LevelHeader& header, const std::vector<uint8_t>& picture,
                                 const std::vector<LevelObject>& objects, const std::vector<LevelLight>& lights)
    {
        std::unique_ptr<IFile> out(files.CreateMemoryFile(0));
        EXPECT_TRUE(WriteLevel(out.get(), &files, header, picture, world, objects, lights, nullptr));
        std::vector<uint8_t> bytes(size_t(out->GetSize()));
        out->Seek(0);
        out->Read(bytes.data(), int(bytes.size()));
        return bytes;
    }
    bool Read(const std::vector<uint8_t>& bytes, IResourceManager* resources, LevelContents* out,
              LevelReadFailure* why = nullptr)
    {
        auto f = Reader(bytes);
        return ReadLevel(f.get(), resources, out, why);
    }
    // The level as read, saved again.
    std::vector<uint8_t> Resaved(const std::vector<uint8_t>& bytes, ResourceManager& resources, LevelContents* level)
    {
        World world(&resources);
        EXPECT_TRUE(Read(bytes, &resources, level));
        level->world.ApplyTo(world);
        return Written(world, level->header, level->picture, level->objects, level->lights);
    }
};

// A level as read, whole: header, picture size, world with its cells and
// boxes, objects and lights.
std::string Dumped(const LevelContents& l)
{
    std::ostringstream o;
    o << std::setprecision(9) << "version " << l.header.version << " check " << l.header.checkValue << " '"
      << Util::Narrow(l.header.name) << "' mode " << l.header.gameMode << " picture " << l.picture.size() << " world "
      << l.worldVersion << " " << l.world.width << "x" << l.world.height << " packed " << l.world.compressed
      << std::hex;
    for (uint8_t byte : l.picture)
        o << " " << int(byte);
    for (uint32_t cell : l.world.cells)
        o << " " << cell;
    o << std::dec;
    for (const World::LightBox& b : l.world.boxes)
        o << "\nbox " << b.intensity << " " << b.red << " " << b.green << " " << b.blue << " " << b.x0 << " " << b.y0
          << " " << b.x1 << " " << b.y1;
    for (const LevelObject& b : l.objects)
        o << "\nobject " << b.definitionId << " " << b.x << " " << b.y << " " << b.angle;
    o << "\nlights " << l.lightTag;
    for (const LevelLight& b : l.lights)
        o << "\nlight " << b.type << " " << b.x << " " << b.y << " " << b.angle << " " << b.size << " " << b.power
          << " " << b.red << " " << b.green << " " << b.blue;
    return o.str();
}

} // namespace

TEST(LevelFile, WritesTheFormatByteForByte)
{
    MapFixture map(2, 2);
    World& w = *map.world;
    w.SetTileVariant(0, 0, MapFixture::kWater, 2);
    w.SetTile(1, 0, MapFixture::kBrick);
    w.SetCell(1, 0, w.GetCell(1, 0) | World::kWindow | (77u << World::kDamageShift)); // damage is not stored
    w.SetTile(0, 1, -1);
    auto* box = new World::LightBox(0, 0, 32, 64);
    box->SetBrightness(0.5f);
    box->SetColor(1.0f, 0.25f, 0.0f);
    w.AddLightBox(box);
    w.SetLightBoxBits(box);
    const LevelHeader header{LevelHeader::kVersion, -1, u"Yard", 1};
    const std::vector<uint8_t> picture = {0x89, 'P', 'N'};
    const std::vector<LevelObject> objects = {{26214400, 48.0f, 16.5f, 90.0f}};
    const LevelLight light{1, 10.0f, 20.0f, 45.0f, 300.0f, 1.6f, 1.0f, 0.5f, 0.25f}; // a spot

    LevelIO io;
    const auto bytes = io.Written(w, header, picture, objects, {light});

    Bytes want;
    want.I(100).I(4).I(-1).I(0).Name(u"Yard").I(1).I(3).U8(0x89).U8('P').U8('N');
    want.I(1003).I(1000).I(2).I(2).U8(0);
    want.Cell(6 | (2u << 19) | World::kInLightBox).Cell(51 | World::kWall | World::kWindow);
    want.Cell(0x3ffff | World::kInLightBox).Cell(1);
    want.I(1).F(0.5f).F(1.0f).F(0.25f).F(0.0f).F(0).F(0).F(32).F(64);
    want.I(3001).I(1).I(26214400).F(48.0f).F(16.5f).F(90.0f);
    want.I(4002).I(1).I(1).F(10).F(20).F(45).F(300).F(1.6f).F(1.0f).F(0.5f).F(0.25f);
    // -1 plus every byte, the placeholder counted as 0xFF each.
    Util::PutU32(&want.b[12], 0x00001DBEu);
    EXPECT_EQ(bytes, want.b);
    TestSupport::WriteFuzzSeed("level_reader", "small", bytes);

    // Saving the unchanged level again, or the level as read, gives the same bytes.
    EXPECT_EQ(io.Written(w, header, picture, objects, {light}), bytes);
    LevelContents level;
    EXPECT_EQ(io.Resaved(bytes, map.resources, &level), bytes);
}

TEST(LevelFile, RoundTripThroughACompressedWorld)
{
    MapFixture map(40, 30);
    World& w = *map.world;
    for (int x = 0; x < 40; ++x)
        map.Wall(x, 0, 0, x % 2 ? MapFixture::kBrick : MapFixture::kStone);
    w.SetTile(3, 3, MapFixture::kWater);
    w.SetCell(4, 4, w.GetCell(4, 4) | World::kRubble | World::kWindow);
    w.SetCompressBlocks(true);
    w.AddLightBox(new World::LightBox(10, 20, 300, 400));
    LevelHeader header;
    header.name = u"Round \u00e4 trip with a name that runs far past the sixty-four units a level name may hold";
    header.gameMode = 2;
    std::vector<LevelObject> objects = {{5, 1, 2, 3}, {26214400, 100, 200, 270}};
    std::vector<LevelLight> lights(3);
    lights[2].blue = 0.75f;

    LevelIO io;
    const auto bytes = io.Written(w, header, {}, objects, lights);
    TestSupport::WriteFuzzSeed("level_reader", "compressed", bytes);
    LevelContents level;
    EXPECT_EQ(io.Resaved(bytes, map.resources, &level), bytes);
    EXPECT_EQ(level.header.checkValue, LevelCheckValue(bytes.data(), bytes.size()));
}

TEST(LevelFile, ReadsEveryFileVersion)
{
    LevelIO io;
    MapFixture map;
    map.resources.CreateObjectResource(ResourceClass::Floor)->SetId(0x1233); // an id of three bytes, at index 5
    map.resources.BuildIndex();
    auto world = [](Bytes& b, int version) {
        b.I(version).I(1000).I(3).I(1);
        if (version > 1000)
            b.U8(0);
        b.Cell(51 | World::kWall).Cell(999).Cell(0x1233); // 999: no such block
        if (version > 1001) {
            b.I(1);
            if (version > 1002)
                b.F(0.25f).F(-1.0f).F(0.5f).F(7.0f);
            b.F(-40).F(-90).F(196.5f).F(132.5f); // far edges just over 100 px past the map
        }
    };
    // Version 1: no name, mode or picture; objects none; lights by position.
    // World 1001 adds the packed flag alone.
    Bytes v1;
    LevelContents level;
    for (int version : {1001, 1000}) {
        v1 = Bytes(), v1.I(100).I(1).I(-1).I(1234), world(v1, version);
        v1.I(3000).I(4000).I(2).F(1).F(2).F(-5000).F(1e6f);
        ASSERT_TRUE(io.Read(v1.b, &map.resources, &level));
        // An unknown block id stays harmless: the cell is empty. A light far off the map comes to its margin.
        EXPECT_EQ(Dumped(level), "version 1 check 1234 '' mode 0 picture 0 world " + std::to_string(version) +
                                     " 3x1 packed 0 40002 3ffff 5\nlights 4000\nlight 0 1 2 0 256 0 0 0 0\nlight 0 "
                                     "-1000 1032 0 256 0 0 0 0");
    }

    // Version 2 with world 1002: a picture of a byte, boxes of default colour.
    Bytes v2;
    v2.I(100).I(2).I(-1).I(0).I(1).U8(7);
    world(v2, 1002);
    v2.I(3001).I(0).I(4001).I(1).F(5).F(6).F(99);
    ASSERT_TRUE(io.Read(v2.b, &map.resources, &level));
    // The box's far edges are repaired to near edge + 100, then clamped to the map.
    EXPECT_EQ(Dumped(level), "version 2 check 0 '' mode 0 picture 1 world 1002 3x1 packed 0 7 40002 3ffff 5\nbox "
                             "0.699999988 1 1 1 0 0 60 10\nlights 4001\nlight 0 5 6 0 99 0 0 0 0");

    // Version 3 with world 1003: a name; box colour clamped on read.
    Bytes v3;
    v3.I(100).I(3).I(-1).I(0).Name(u"Old").I(0);
    world(v3, 1003);
    v3.I(3001).I(0).I(4002).I(0);
    ASSERT_TRUE(io.Read(v3.b, &map.resources, &level));
    EXPECT_EQ(Dumped(level), "version 3 check 0 'Old' mode 0 picture 0 world 1003 3x1 packed 0 40002 3ffff 5\nbox "
                             "0.25 0 0.5 1 0 0 60 10\nlights 4002");

    // Any other world version, or magic, is refused, each for its own reason:
    // the server and the Editor name it.
    Bytes bad;
    bad.I(100).I(1).I(-1).I(0);
    world(bad, 1004);
    LevelReadFailure why[3];
    EXPECT_FALSE(io.Read(bad.b, &map.resources, &level, &why[0]));
    v1.b[0] = 101;
    EXPECT_FALSE(io.Read(v1.b, &map.resources, &level, &why[1]));
    EXPECT_FALSE(io.Read({100, 0, 0}, &map.resources, &level, &why[2]));
    EXPECT_EQ((std::vector<LevelReadFailure>(why, why + 3)),
              (std::vector<LevelReadFailure>{LevelReadFailure::WorldVersion, LevelReadFailure::Magic,
                                             LevelReadFailure::Damaged}));
}

TEST(LevelFile, HostileFilesFailCleanly)
{
    LevelIO io;
    MapFixture map(6, 5);
    map.Wall(1, 1);
    map.world->AddLightBox(new World::LightBox(1, 2, 3, 4));
    LevelLight light;
    const auto good = io.Written(*map.world, LevelHeader(), {9, 9, 9}, {{1, 2, 3, 4}}, {light});
    LevelContents level;
    ASSERT_TRUE(io.Read(good, &map.resources, &level));
    level.header.name = u"kept";
    for (size_t cut = 0; cut < good.size(); ++cut) {
        const std::vector<uint8_t> part(good.begin(), good.begin() + long(cut));
        ASSERT_FALSE(io.Read(part, &map.resources, &level)) << "cut at " << cut;
    }
    EXPECT_EQ(level.header.name, u"kept") << "a failed read leaves the output alone";

    // Offsets of the fields in a version 4 file with a 3-byte picture.
    const size_t picture = 148, widthAt = 152 + 3 + 8, boxCount = widthAt + 9 + 30 * 3;
    auto patched = [&](size_t at, int32_t v) {
        auto b = good;
        Util::PutU32(&b[at], uint32_t(v));
        return b;
    };
    // Sizes, sides and counts out of range, a box brightness and an object's
    // and a light's place not a number.
    const size_t objectCount = boxCount + 4 + 32 + 4, lightCount = objectCount + 4 + 16 + 4;
    const int32_t nan = 0x7fc00000, inf = 0x7f800000, most = 0x7fffffff;
    const std::pair<size_t, int32_t> refused[] = {
        {picture, -1},         {picture, most},     {picture, 4},        {widthAt, 0},           {widthAt, -6},
        {widthAt, 65536},      {widthAt, 1 << 30},  {widthAt + 4, -5},   {boxCount, most},       {boxCount, -1},
        {boxCount, 4},         {boxCount + 4, nan}, {objectCount, most}, {objectCount + 8, inf}, {lightCount, 1 << 28},
        {lightCount + 8, nan}, {lightCount, -1}};
    for (auto [at, value] : refused)
        EXPECT_FALSE(io.Read(patched(at, value), &map.resources, &level)) << at << " " << value;
    // So is a world of no rows whose cells are left out to match.
    std::vector<uint8_t> flat = patched(widthAt + 4, 0);
    flat.erase(flat.begin() + long(widthAt + 9), flat.begin() + long(boxCount));
    EXPECT_FALSE(io.Read(flat, &map.resources, &level));
    // An unknown light tag carries no lights but the level loads.
    ASSERT_TRUE(io.Read(patched(lightCount - 4, 4100), &map.resources, &level));
    EXPECT_EQ(std::make_pair(level.lights.size(), level.lightTag), std::make_pair(size_t(0), 4100));

    // The world's own reader leaves the loaded map alone on failure.
    auto file = io.Reader(patched(widthAt, 0));
    file->Seek(int(widthAt - 4));
    EXPECT_FALSE(map.world->Read(file.get(), 1003));
    auto whole = io.Reader(patched(widthAt - 4, 1000)); // but of a world version it does not know
    whole->Seek(int(widthAt - 4));
    EXPECT_FALSE(map.world->Read(whole.get(), 1004));
    EXPECT_EQ((std::vector<int>{map.world->GetWidth(), map.world->GetBlockAt(1, 1), map.world->GetLightBoxCount()}),
              (std::vector<int>{6, MapFixture::kBrick, 1}));

    // A map picture of 16 MiB is written and read; a byte more is neither.
    std::vector<uint8_t> big(16 << 20, 7);
    auto largest = io.Written(*map.world, LevelHeader(), big, {}, {});
    EXPECT_TRUE(io.Read(largest, &map.resources, &level) && level.picture == big);
    big.push_back(7);
    std::unique_ptr<IFile> sink(io.files.CreateMemoryFile(0));
    EXPECT_FALSE(WriteLevel(sink.get(), &io.files, LevelHeader(), big, *map.world, {}, {}, nullptr));
    largest.insert(largest.begin() + long(picture) + 4, 7);
    Util::PutU32(&largest[picture], uint32_t(big.size()));
    EXPECT_FALSE(io.Read(largest, &map.resources, &level));
}
