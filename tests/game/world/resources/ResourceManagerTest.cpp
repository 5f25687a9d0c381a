/*
 * Checks the resource manager: id allocation, lookups, factories, loading through the engine and
 * audio, item definitions, and editor notifications. Resources made by the Create methods first
 * sit on a pending list. BuildIndex moves them into an index, and lookups by id, name, position or
 * membership use the pending list only until an index exists. Id allocation checks both lists,
 * giving tile ids from 0 to just below kNoTile and other ids as multiples of 1 << 18. The manager
 * owns every resource it creates and frees them all when destroyed.
 */
#include "LiveAllocations.h"

#include "game/world/resources/BlockResource.h"
#include "game/world/resources/GraphicsResource.h"
#include "game/world/resources/ObjectResource.h"
#include "game/world/resources/ResourceClass.h"
#include "game/world/resources/ResourceManager.h"
#include "game/world/resources/SoundResource.h"
#include "game/world/resources/WeaponTable.h"
#include "support-game/FakeResourceHost.h"
#include "support/EngineFakes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A manager with no host over a recording engine.
struct BareManager : testing::Test {
    RecordingEngine engine;
    // No host and no audio; the recording engine captures loads and log output.
    ResourceManager m{nullptr, &engine, nullptr};
};
using ResourceManagerIds = BareManager;
using ResourceManagerLookups = BareManager;
using ResourceManagerFactories = BareManager;
using ResourceManagerItems = BareManager;

} // namespace

TEST_F(ResourceManagerIds, TileIdsAvoidTheEmptyCellAndEveryPendingId)
{
    std::set<int> seen;
    for (int i = 0; i < 10000; ++i) {
        const int id = m.NewId(true);
        // Tile ids stay within 18 bits and never equal kNoTile.
        ASSERT_TRUE(id >= 0 && id <= 0x3ffff && id != kNoTile) << id;
        ASSERT_TRUE(seen.insert(id).second) << "id " << id << " was held by a pending resource";
        // Giving the fresh id to a pending resource marks it taken, so a repeated id would mean
        // the pending list was not checked.
        m.CreateObjectResource(ResourceClass::Floor)->SetId(id);
    }
}

TEST_F(ResourceManagerIds, OtherIdsHaveTheLow18BitsZero)
{
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int id = m.NewId(false);
        ASSERT_GE(id, 0);
        // Non-tile ids are multiples of 1 << 18.
        ASSERT_EQ(id & 0x3ffff, 0);
        ASSERT_TRUE(seen.insert(id).second);
        m.CreateObjectResource(ResourceClass::Tree)->SetId(id);
    }
}

TEST_F(ResourceManagerIds, ExhaustedIdSpaceGivesMinusOne)
{
    // 0x2000 ids of k << 18 cover every multiple of 1 << 18 below 2^31, which is all the
    // non-negative ints.
    for (int k = 0; k < 0x2000; ++k)
        m.CreateSoundResource()->SetId(k << 18);
    EXPECT_EQ(m.NewId(false), kNoId);
    // Tile ids are another space.
    EXPECT_NE(m.NewId(true), kNoId);
}

TEST_F(ResourceManagerIds, LastFreeTileIdIsFoundAndThenTheSpaceIsFull)
{
    const int spare = 0x12345;
    // Fills every tile id below kNoTile except the spare one.
    for (int id = 0; id < kNoTile; ++id)
        if (id != spare)
            m.CreateSoundResource()->SetId(id);
    EXPECT_EQ(m.NewId(true), spare);
    m.CreateSoundResource()->SetId(spare);
    EXPECT_EQ(m.NewId(true), kNoId) << "0x3ffff is never handed out";
}

TEST_F(ResourceManagerIds, IndexedIdsAreTakenToo)
{
    for (int k = 0; k < 0x2000; ++k)
        m.CreateSoundResource()->SetId(k << 18);
    // Once BuildIndex has moved these resources into the index, their ids must still count as
    // taken.
    m.BuildIndex();
    EXPECT_EQ(m.NewId(false), kNoId) << "every one of them, the first indexed too";
}

TEST_F(ResourceManagerIds, IdsGivenAtOnceAreDistinctUntilTheSpaceIsFull)
{
    // Starting at k = 2 leaves the non-tile ids 0 and 1 << 18 free, and the floor takes tile 7.
    for (int k = 2; k < 0x2000; ++k)
        m.CreateSoundResource()->SetId(k << 18);
    m.CreateObjectResource(ResourceClass::Floor)->SetId(7);
    std::vector<IResource*> fresh;
    bool tiles[3003];
    for (int i = 0; i < 3003; ++i) {
        fresh.push_back(m.CreateObjectResource(i < 3 ? ResourceClass::Tree : ResourceClass::Floor));
        tiles[i] = i >= 3;
    }
    // Each id handed out in the same call differs from the others. The three trees need three ids
    // but only two are free, so one of them gets kNoId.
    m.AssignNewIds(fresh.data(), tiles, 3003);
    std::set<int> objects, tileIds;
    for (int i = 0; i < 3; ++i)
        objects.insert(fresh[size_t(i)]->GetId());
    EXPECT_EQ(objects, (std::set<int>{kNoId, 0, 1 << 18})); // two were free
    for (size_t i = 3; i < fresh.size(); ++i) {
        int id = fresh[i]->GetId();
        // The 3000 tiles get distinct ids that skip the 7 already in use.
        EXPECT_TRUE(id >= 0 && id < kNoTile && id != 7) << id;
        tileIds.insert(id);
    }
    EXPECT_EQ(tileIds.size(), 3000u);
}

TEST_F(ResourceManagerLookups, ByIdByNameAndContainsFollowPendingThenIndex)
{
    ObjectResource* unnamed = m.CreateObjectResource(ResourceClass::Tree);
    ObjectResource* first = m.CreateObjectResource(ResourceClass::Tree);
    ObjectResource* second = m.CreateObjectResource(ResourceClass::Plant);
    first->SetNameA("twin");
    second->SetNameA("twin");
    // Both share one id, so lookups show which of a duplicate wins.
    first->SetId(1 << 18);
    second->SetId(1 << 18);

    // Nothing by the id -1, though a resource has it; unnamed resources are
    // skipped by name.
    EXPECT_EQ(unnamed->GetId(), kNoId);
    // Duplicates resolve to the first created. kNoId, the empty name and a null name all find
    // nothing, even though unnamed holds kNoId.
    EXPECT_EQ((std::vector<IResource*>{m.GetById(kNoId), m.GetById(1 << 18), m.GetByName(u"twin"), m.GetByName(u""),
                                       m.GetByName(nullptr)}),
              (std::vector<IResource*>{nullptr, first, first, nullptr, nullptr}));
    EXPECT_EQ(std::make_tuple(m.Contains(second), m.Contains(nullptr), m.GetCount()), std::make_tuple(true, false, 3));

    // From here on, lookups consult only the index.
    m.BuildIndex();
    EXPECT_EQ(m.GetCount(), 3);
    EXPECT_EQ(m.GetPendingCount(), 0);
    ObjectResource* late = m.CreateObjectResource(ResourceClass::Lamp);
    late->SetId(7 << 18);
    late->SetNameA("late");
    // The late resource is pending and not indexed, so it is not found by id or by name.
    EXPECT_EQ((std::vector<IResource*>{m.GetById(7 << 18), m.GetByName(u"late"), m.GetById(1 << 18)}),
              (std::vector<IResource*>{nullptr, nullptr, first}));
    // The count is the index size once the index exists; late shows only in the pending count.
    EXPECT_EQ(std::make_tuple(m.Contains(late), m.GetCount(), m.GetPendingCount()), std::make_tuple(false, 3, 1));
}

TEST_F(ResourceManagerLookups, PositionsIdsAndClassesStayInRange)
{
    m.CreateObjectResource(ResourceClass::Door)->SetId(3 << 18);
    // A block resource's id is a tile id; 42 sits at position 1.
    m.CreateBlockResource(nullptr, 0)->SetId(42);

    // At positions -1 to 2: the class, the id and the id of the resource by
    // position (-2: none); then the positions of ids 42, 3 << 18 and 99.
    auto lookups = [&] {
        std::vector<int> v;
        for (int i = -1; i <= 2; ++i)
            v.insert(v.end(), {m.GetClassAt(i), m.GetIdAt(i), m.GetAt(i) ? m.GetAt(i)->GetId() : -2});
        for (int id : {42, 3 << 18, 99})
            v.push_back(m.GetIndexOfId(id));
        return v;
    };
    // No resource by position before the index; past the pending end the
    // class reads as a floor.
    const int door = ResourceClass::Door, floor = ResourceClass::Floor;
    // Before the index: position -1 gives class -1, id kNoTile and no resource; position 2 is past
    // the end and reads floor and kNoTile. GetAt gives nothing, and GetIndexOfId answers 0 for
    // every id, the unknown 99 included.
    EXPECT_EQ(lookups(),
              (std::vector<int>{-1, kNoTile, -2, door, 3 << 18, -2, floor, 42, -2, floor, kNoTile, -2, 0, 0, 0}));
    m.BuildIndex();
    // After the index, GetAt returns the resources and position 2 reads class -1. The id 42 is at
    // 1, while 3 << 18 and the unknown 99 both give 0.
    EXPECT_EQ(lookups(),
              (std::vector<int>{-1, kNoTile, -2, door, 3 << 18, 3 << 18, floor, 42, 42, -1, kNoTile, -2, 1, 0, 0}));
    EXPECT_EQ(m.NoOpA(), 0);
}

TEST_F(ResourceManagerFactories, KindsClassesAndCreationIndex)
{
    FakeTexture tex(64, 64);
    SoundResource* s = m.CreateSoundResource();
    BlockResource* b = m.CreateBlockResource(&tex, 5);
    GraphicsResource* g = m.CreateGraphicsResource(&tex, 1, 2, 3, 4);
    ObjectResource* o = m.CreateObjectResource(ResourceClass::Window);
    GraphicsResource* g2 = m.CreateGraphicsResource(nullptr, 0, 0, 0, 0);

    // The block takes row 5 and its texture as sheet. Graphics made from (1, 2, 3, 4) report left
    // 1 and bottom 4. The creation index of the graphics is their place among all resources
    // created, 2 and 4, while the object reads 0.
    EXPECT_EQ(std::make_tuple(s->GetClassId(), b->GetClassId(), b->GetRow(), b->GetSheet(), g->GetClassId(),
                              g->GetLeft(), g->GetBottom(), g->GetCreationIndex(), g2->GetCreationIndex(),
                              o->GetClassId(), o->GetCreationIndex(), o->GetManager()),
              std::make_tuple(int(ResourceClass::Sound), int(ResourceClass::Floor), 5, static_cast<ITexture*>(&tex),
                              int(ResourceClass::Graphics), 1, 4, 2, 4, int(ResourceClass::Window), 0,
                              static_cast<IResourceManager*>(&m)));
}

TEST(ResourceManagerLoading, TexturesComeFromGfxThroughTheEngine)
{
    RecordingEngine engine;
    FakeTexture tex(8, 8);
    engine.answer = &tex;
    ResourceManager m(nullptr, &engine, nullptr);

    // Every load answers the engine's texture, except a null path, which returns null and is not
    // passed to the engine, so four loads are recorded.
    EXPECT_EQ((std::vector<ITexture*>{m.LoadTextureA("walls\\brick.png", true, 2), m.LoadTexture(u"x.png", false, 0),
                                      m.LoadImageA("big\xE9.png", true, 1), m.LoadImage(u"y.png", false, 3),
                                      m.LoadTexture(nullptr, false, 0)}),
              (std::vector<ITexture*>{&tex, &tex, &tex, &tex, nullptr}));
    // Path, packed, atlas group, and whether the image form was asked for.
    std::vector<std::u16string> loads;
    // Each record becomes path, then digits for atlas packing, atlas group and image form. For
    // example, brick.png with true and 2 gives "120".
    for (const RecordingEngine::Load& l : engine.loads)
        loads.push_back(l.path + u" " + char16_t(u'0' + l.packIntoAtlas) + char16_t(u'0' + l.atlasGroup) +
                        char16_t(u'0' + l.ex));
    // Paths get the gfx prefix. The narrow forms widen by sign extension, as with names, and
    // LoadImage sets the image flag to 1.
    EXPECT_EQ(loads, (std::vector<std::u16string>{u"gfx\\walls\\brick.png 120", u"gfx\\x.png 000",
                                                  u"gfx\\big\xFFE9.png 111", u"gfx\\y.png 031"}));

    // The path is cut at 511 characters.
    std::u16string longName(700, u'a');
    // Cut to 511 characters, the prefix included, so 507 of the 700 characters remain.
    m.LoadTexture(longName.c_str(), false, 0);
    ASSERT_EQ(engine.loads.size(), 5u);
    EXPECT_EQ(engine.loads[4].path.size(), 511u);
    EXPECT_EQ(engine.loads[4].path.substr(0, 4), u"gfx\\");
}

TEST(ResourceManagerLoading, RealEngineWithoutRendererLoadsNoTexture)
{
    Engine engine;
    ResourceManager m(nullptr, &engine, nullptr);
    EXPECT_EQ(m.LoadTextureA("nothing.png", false, 0), nullptr);
    EXPECT_EQ(m.LoadImageA("nothing.png", false, 0), nullptr);
}

TEST(ResourceManagerLoading, SoundsComeFromSfxAndAreNullWithoutAudio)
{
    RecordingEngine engine;
    ResourceManager silent(nullptr, &engine, nullptr);
    // Without an audio interface, LoadSound gives null.
    EXPECT_EQ(silent.LoadSound(u"door.ogg"), nullptr);

    FakeAudio audio;
    ResourceManager m(nullptr, &engine, &audio);
    EXPECT_EQ(m.LoadSound(u"door.ogg"), &audio.buffer);
    EXPECT_EQ(m.LoadSound(nullptr), nullptr);
    // Only the one non-null path reached the audio, with the sfx prefix.
    EXPECT_EQ(audio.paths, std::vector<std::u16string>{u"sfx\\door.ogg"});
}

TEST(ResourceManagerLifecycle, DestructorFreesIndexedAndLaterResourcesAndLogs)
{
    RecordingEngine engine;
    const long before = LiveAllocations();
    auto* m = new ResourceManager(nullptr, &engine, nullptr);
    ObjectResource* o = m->CreateObjectResource(ResourceClass::Tree);
    o->SetNameA("indexed");
    o->AddParameter("a", "b");
    m->CreateSoundResource();
    // Two resources go into the index and two more stay pending; the destructor must free both
    // lists, including the parameter.
    m->BuildIndex();
    // Made after the index: these stay on the pending list.
    m->CreateGraphicsResource(nullptr, 0, 0, 1, 1)->SetNameA("late");
    m->CreateBlockResource(nullptr, 1);
    delete m;
    const long after = LiveAllocations();
    EXPECT_EQ(after, before);
    // The log shows the closing message exactly once.
    EXPECT_EQ(engine.log, "Resource manager closed.\n");
}

TEST(ResourceManagerLifecycle, SecondBuildIndexKeepsTheFirstIndexedResources)
{
    RecordingEngine engine;
    ResourceManager m(nullptr, &engine, nullptr);
    ObjectResource* a = m.CreateObjectResource(ResourceClass::Tree);
    m.BuildIndex();
    ObjectResource* b = m.CreateObjectResource(ResourceClass::Lamp);
    // The second BuildIndex appends the pending resource after the indexed one instead of
    // replacing the index.
    m.BuildIndex();
    EXPECT_EQ(std::make_tuple(m.GetCount(), m.GetAt(0), m.GetAt(1), m.GetPendingCount()), std::make_tuple(2, a, b, 0));
}

TEST_F(ResourceManagerItems, ItemDefinitionsRunPerClassInManagerOrder)
{
    // Ids run 10 << 18 for the first weapon through 15 << 18 for the weapon system.
    int id = 10; // ids 10 << 18 to 15 << 18
    for (int cls : {ResourceClass::Weapon, ResourceClass::Ammo, ResourceClass::Tree, ResourceClass::AmmoDef,
                    ResourceClass::Weapon, ResourceClass::WeaponSystem})
        m.CreateObjectResource(cls)->SetId(id++ << 18);
    m.BuildIndex();

    WeaponTable table(nullptr, &m);
    // Weapon classes add weapons, Ammo adds pickups and AmmoDef adds ammo types, in manager order.
    // The tree and the weapon system add nothing to these lists.
    EXPECT_TRUE(m.ApplyItemDefinitions(&table));
    ASSERT_EQ(std::make_tuple(table.GetWeaponCount(), table.GetAmmoPickupCount(), table.GetAmmoTypeCount()),
              std::make_tuple(2, 1, 1));
    EXPECT_EQ((std::vector<int>{table.GetWeaponAt(0)->id, table.GetWeaponAt(1)->id, table.GetAmmoPickupAt(0)->id,
                                table.GetAmmoTypeAt(0)->id}),
              (std::vector<int>{10 << 18, 14 << 18, 11 << 18, 13 << 18}));
    // A null table is accepted and still reports true.
    EXPECT_TRUE(m.ApplyItemDefinitions(nullptr));
}

TEST(ResourceManagerEditor, CurrentResourceRecordAndToolFollowTheClass)
{
    RecordingEngine engine;
    FakeHost host;
    ResourceManager m(&host, &engine, nullptr);
    ObjectResource* tree = m.CreateObjectResource(ResourceClass::Tree);
    ObjectResource* wall = m.CreateObjectResource(ResourceClass::Wall);
    ObjectResource* floor = m.CreateObjectResource(ResourceClass::Floor);

    // The host's position, current resource, block and object tools.
    auto seen = [&] { return std::make_tuple(host.position, host.current, host.blockTools, host.objectTools); };
    m.SetCurrentResource(wall);
    // The record is written even without an editor, giving position 1 and current wall, but no
    // tool is chosen.
    EXPECT_EQ(seen(), std::make_tuple(1, static_cast<IResource*>(wall), 0, 0)) << "no editor interface";

    host.editor = true;
    tree->SelectInManager();
    // A tree counts as an object tool; with no index yet, its position is its pending place, 0.
    EXPECT_EQ(seen(), std::make_tuple(0, static_cast<IResource*>(tree), 0, 1));
    m.SetCurrentResource(wall);
    m.SetCurrentResource(floor);
    // Wall and floor each count as a block tool, so blockTools is 2 and floor is at position 2.
    EXPECT_EQ(seen(), std::make_tuple(2, static_cast<IResource*>(floor), 2, 1));

    ObjectResource stranger(&m, ResourceClass::Tree);
    // A resource that names the manager but was not created by it gives position -1 and a null
    // current resource.
    stranger.SelectInManager();
    EXPECT_EQ(seen(), std::make_tuple(-1, static_cast<IResource*>(nullptr), 2, 1));

    m.CreateObjectResource(ResourceClass::Lamp);
    m.BuildIndex();
    ObjectResource* late = m.CreateObjectResource(ResourceClass::Lamp);
    m.SetCurrentResource(floor);
    EXPECT_EQ(host.position, 2);
    m.SetCurrentResource(late);
    // late is only pending, so once an index exists its position is -1.
    EXPECT_EQ(host.position, -1) << "positions are index positions once it exists";
    m.SetCurrentResource(nullptr);
    EXPECT_EQ(host.position, -1);
    // Each of the eight SetCurrentResource calls, SelectInManager included, wrote the record,
    // whether or not the editor was on.
    EXPECT_EQ(host.recordWrites, 8);
}

TEST(ResourceManagerEditor, ListenersGetTheirPageOnlyInAStartedEditor)
{
    RecordingEngine engine;
    FakeHost host;
    RecordingListener listener;
    ResourceManager m(&host, &engine, nullptr);
    ObjectResource* r = m.CreateObjectResource(ResourceClass::Floor);

    // With no listener, nothing is told.
    m.NotifyListenerA(r);
    host.listener = &listener;
    m.NotifyListenerA(r); // listener there, editor not started
    EXPECT_TRUE(listener.items.empty());
    host.editor = true, host.listener = nullptr;
    m.NotifyListenerB(r);
    EXPECT_TRUE(listener.items.empty());

    host.listener = &listener;
    m.NotifyListenerA(r);
    m.NotifyListenerB(r);
    m.NotifyListenerC(r);
    using Item = decltype(listener.items)::value_type;
    // A, B and C pick the floors, walls and objects pages, whatever the resource's class, since r
    // is a floor in all three calls.
    EXPECT_EQ(listener.items, (std::vector<Item>{{&host.pages[IResourceHost::FloorsPage], r},
                                                 {&host.pages[IResourceHost::WallsPage], r},
                                                 {&host.pages[IResourceHost::ObjectsPage], r}}));

    // Without a game nothing is told and nothing breaks.
    ResourceManager alone(nullptr, &engine, nullptr);
    ObjectResource* x = alone.CreateObjectResource(ResourceClass::Floor);
    // A manager with no host sends nothing, and selecting its resource is harmless.
    alone.NotifyListenerA(x);
    x->SelectInManager();
    EXPECT_EQ(listener.items.size(), 3u);
}
