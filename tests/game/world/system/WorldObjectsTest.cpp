#include "ObjectFakes.h"
#include "StateFixture.h"

#include "engine/core/Random.h"
#include "engine/net/FieldLayout.h"
#include "engine/physics/Physics.h"
#include "engine/render/IRenderer.h"
#include "engine/render/ITexture.h"
#include "game/world/arms/ArmsFactory.h"
#include "game/world/arms/BulletProjectile.h"
#include "game/world/arms/Projectile.h"
#include "game/world/modes/MissionItemFlag.h"
#include "game/world/objects/Door.h"
#include "game/world/objects/ObjectEffects.h"
#include "game/world/objects/ObjectKind.h"
#include "game/world/objects/Pickups.h"
#include "game/world/objects/RecordingOutput.h"
#include "game/world/objects/Scenery.h"
#include "game/world/objects/StartPoint.h"
#include "game/world/objects/WorldEffects.h"
#include "game/world/phys/HitObjects.h"
#include "game/world/phys/Object.h"
#include "game/world/phys/PhysicsEngine.h"
#include "game/world/player/Player.h"
#include "game/world/resources/CommonMedia.h"
#include "game/world/resources/IResource.h"
#include "game/world/resources/KeptSprites.h"
#include "game/world/resources/ParameterRecord.h"
#include "game/world/resources/RecordingRenderer.h"
#include "game/world/resources/WeaponTestSupport.h"
#include "game/world/state/ObjectManager.h"
#include "game/world/state/WorldQueries.h"
#include "game/world/state/WorldServices.h"
#include "game/world/system/ObjectFactory.h"
#include "support/EngineFakes.h"
#include "support/Golden.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <thread>
#include <tuple>

namespace StateTest {
namespace {

constexpr int kWindow = 34078720; // health 20
constexpr int kMetalDoor = 31719424;
constexpr int kPine = 36700160;
constexpr int kRussiaStart = 26476544; // team_id 8
constexpr int kFinnishFlag = 29097984;
constexpr int kAmmoBox = 55050240;
constexpr int kMedkit = 57671680; // health_add 50
constexpr int kPistol = 78643200, kMine = 80478208, kRemote = 80740352, kGrenade = 79691776, kRocket = 80216064,
              kJeep = 44564480, kStreetLamp = 41943040;

template <class T> T* Make(int id, float x, float y) { return dynamic_cast<T*>(CreateObjectByType(id, x, y)); }

// A sprite's picture: a shared one by its slot in the sprites' atlas, as the
// order the process first packed them in differs; others by atlas place.
std::string Picture(const Quad& q)
{
    CommonMedia* media = Services().media;
    std::vector<ITexture*> slots(std::begin(media->textures), std::end(media->textures));
    slots.insert(slots.end(), {media->deadBodies[0], media->deadBodies[1]});
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    size_t i = 0;
    for (; i < slots.size(); ++i) {
        const bool packed = slots[i] && slots[i]->GetAtlas() == media->deadBodies[0]->GetAtlas();
        if (packed)
            slots[i]->GetTexCoords(0, 0, slots[i]->GetWidth(), slots[i]->GetHeight(), &u0, &v0, &u1, &v1);
        if (packed && q.texLeft >= u0 && q.texRight <= u1 && q.texTop >= v0 && q.texBottom <= v1)
            break;
    }
    if (i == slots.size())
        u0 = v0 = 0, u1 = v1 = 1;
    std::ostringstream o;
    o << " slot " << int(i) << " tex " << (q.texLeft - u0) / (u1 - u0) << " " << (q.texTop - v0) / (v1 - v0) << " "
      << (q.texRight - u0) / (u1 - u0) << " " << (q.texBottom - v0) / (v1 - v0);
    return o.str();
}

// By address only: the object may be gone.
bool Registered(const void* o)
{
    auto& list = Services().objects->Objects();
    return std::find(list.begin(), list.end(), o) != list.end();
}

} // namespace

class WorldObjects : public GameState {
protected:
    void SetUp() override
    {
        GameState::SetUp();
        if (!game_)
            return;
        ASSERT_TRUE(world_->ReplaceCells(20, 20, {}));
        Services().physics->SetArea(640.0f, 640.0f);
        game_->SetActiveHandler(&server_);
        // The game state installs the real player side; the scripted one
        // stands in for it here, unless a test plays with real players.
        real_ = Services().contacts;
        Services().contacts = &players_;
    }

    // A player of the game state, standing still, and the side that
    // finds it.
    Player* Soldier(int team, float x, float y)
    {
        Services().contacts = real_;
        Player* p = CreatePlayer();
        p->SetNetworkId(++lastId_);
        p->SetTeam(team);
        p->SetPositionAngle(x, y, 0.0f);
        p->SetInputState(0, 0, 0, 0, 0);
        return p;
    }
    // Whole game frames of 1/64 s, exact in binary.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            game_->Update(kFrame);
    }
    static constexpr float kFrame = 1.0f / 64;
    // What the server was handed of this sound.
    long CountAdded(int soundId)
    {
        return std::count_if(server_.added.begin(), server_.added.end(),
                             [&](MPAPI::Object* o) { return o->GetSubTypeId() == soundId; });
    }

    FakePlayers players_;
    IPlayerContacts* real_ = nullptr;
    // Outlives the game state, whose bodies it holds.
    PhysicsSW::Physics enginePhysics_;
    int32_t lastId_ = 1000;
};

// Doors quantise the angle they are set to once a handler is active. A
// player whose box reaches within 50 of the leaf and holds the use key
// opens it in a third of a second (3 a second) and, still holding it, sends
// it back the frame after it is full open; let go, it stays. It is solid
// below half open, its leaf hides what is behind up to 0.7 open, and it
// breaks for good.
TEST_F(WorldObjects, DoorTurnsOpensClosesAndBreaks)
{
    const struct {
        float angle, closed, opening;
    } table[] = {{120, 90, 30.0f / 90},  {95, 90, 0},         {85, 90, 0},         {5, 0, 0},           {45, 0, 0.5f},
                 {-30, 270, 60.0f / 90}, {359.98f, 0, 0},     {10, 0, 10.0f / 90}, {80, 0, 80.0f / 90}, {9.5f, 0, 0},
                 {80.5f, 90, 0},         {400, 0, 40.0f / 90}};
    // Solid below half open; the wooden door's cw quoted turns up from closed as bare (below), the metal's ccw down.
    ParameterValue& way = resources_->GetById(kDoor)->FindItem(u"d_opendir")->values[0];
    for (auto [id, type, turn] :
         {std::tuple{kDoor, ParameterValue::String, 1.0f}, {kMetalDoor, ParameterValue::Word, -1.0f}}) {
        way.type = type;
        for (const auto& row : table) {
            Door* door = Make<Door>(id, 0, 0);
            ASSERT_NE(door, nullptr);
            door->SetAngle(row.angle);
            door->Update(0);
            EXPECT_FLOAT_EQ(door->GetClosedAngle(), row.closed) << row.angle;
            EXPECT_NEAR(door->GetOpening(), row.opening, 1e-5) << row.angle;
            EXPECT_NEAR(door->GetAngle(), row.closed + turn * row.opening * 90, 1e-3) << row.angle << " " << id;
            EXPECT_EQ(door->IsSolid(), row.opening < 0.5f) << "solid below half open: " << row.angle;
            delete door;
        }
    }

    // Shut on the other axis, it stops sight lines that reach 10 past its edge's ends, no further.
    Door* turned = Make<Door>(kDoor, 600, 600);
    turned->SetAngle(95), turned->Update(0);
    std::vector<float> seenAt;
    for (float x : {578.4f, 578.6f, 610.3f, 610.5f})
        seenAt.push_back(turned->GetVisibility(x, 0, x, 1200));
    EXPECT_EQ(seenAt, (std::vector<float>{1, 0, 0, 1}));
    delete turned;
    game_->SetEnginePhysics(&enginePhysics_);
    Door* door = Make<Door>(kDoor, 200, 200);
    door->SetAngle(0);
    // A round body set moving across the leaf's middle is pushed back by it only while the door is solid.
    auto pushedOffLeaf = [&] {
        float x0, y0, x1, y1, radius = 8, x, y;
        door->GetBody()->GetBounds(&x0, &y0, &x1, &y1);
        IPhysObject* probe = enginePhysics_.AddCircleBody(&radius);
        probe->SetPosition((x0 + x1) / 2, (y0 + y1) / 2), probe->ApplyImpulse((x0 + x1) / 2, (y0 + y1) / 2, 500, 250);
        enginePhysics_.StepOnce(kFrame), probe->GetPosition(&x, &y), enginePhysics_.RemoveObject(probe);
        return y < (y0 + y1) / 2 || x < (x0 + x1) / 2; // free, it moves by (0.49, 0.25)
    };
    Frames(1);
    EXPECT_TRUE(pushedOffLeaf());
    ITexture* leaf = door->GetDefinition()->GetImage();
    // The leaf turns about its hinge at (200, 204); the hull's bottom edge is 2 below it.
    const float across = 200 + leaf->GetHeight() / 2.0f, bottom = 200 + leaf->GetHeight() + 2.0f;
    const float c = std::cos(55 * 3.14159265f / 180), s = std::sin(55 * 3.14159265f / 180);
    // The shut leaf stops a sight line that only reaches its face, from either end, and one that only grazes its
    // reach, 10 past its hull's top edge.
    const float face = door->GetBody()->GetPose().x + float(leaf->GetWidth());
    EXPECT_EQ(std::make_tuple(door->GetVisibility(face, across, 0, across),
                              door->GetVisibility(0, across, face, across), door->GetVisibility(0, 188, 400, 188),
                              door->GetVisibility(0, 187, 400, 187)),
              std::make_tuple(0.0f, 0.0f, 0.0f, 1.0f));
    auto seen = [&] { return GetLineOfSight(150, across, 350, across); };
    auto seenAlongLeafAt55 = [&] { return GetLineOfSight(200 + 40 * c, 204 + 40 * s, 200 + 100 * c, 204 + 100 * s); };
    Player* user = Soldier(0, 232, bottom + 50.01f);
    user->SetInputState(Door::kUseBit, 0, 0, 0, 0);
    Frames(10);
    HitObjects met; // a bullet lists the door it met, to meet it once
    Services().physics->IntersectSegment(&met, 150, across, 350, across, Services().physics->NewPacket(), nullptr);
    EXPECT_EQ(std::make_tuple(door->IsClosing(), seen(), seenAlongLeafAt55(), met.Contains(door)),
              std::make_tuple(true, 0.0f, 1.0f, true))
        << "out of reach";

    user->SetPosition(232, bottom + 49.99f);
    Frames(1);
    ASSERT_FALSE(door->IsClosing());
    for (int frame = 1; frame <= 21; ++frame) {
        Frames(1); // opening 3 / 64 a frame
        if (frame == 10 || frame == 11) {
            EXPECT_EQ(door->IsSolid(), frame == 10) << "solid below half open: " << door->GetOpening();
        }
        if (frame == 14 || frame == 15) {
            EXPECT_EQ(seenAlongLeafAt55(), frame == 14 ? 0.0f : 1.0f) << "at " << door->GetOpening();
        }
    }
    EXPECT_FLOAT_EQ(door->GetOpening(), 63.0f / 64) << "not yet full open; the held key does not flip it back midway";
    Frames(1);
    EXPECT_EQ(std::make_pair(door->GetOpening(), door->IsClosing()), std::make_pair(1.0f, false));
    Frames(1);
    EXPECT_TRUE(door->IsClosing()) << "still held: back the frame after full open";
    EXPECT_EQ(std::make_tuple(door->GetAngle(), door->IsSolid(), seen()), std::make_tuple(90.0f, false, 1.0f)); // "cw"

    user->SetInputState(0, 0, 0, 0, 0);
    Frames(21);
    EXPECT_FLOAT_EQ(door->GetOpening(), 1.0f / 64);
    Frames(1);
    EXPECT_EQ(std::make_tuple(door->GetOpening(), door->IsSolid(), seen()), std::make_tuple(0.0f, true, 0.0f));
    user->SetInputState(Door::kUseBit, 0, 0, 0, 0);
    Frames(1);
    user->SetInputState(0, 0, 0, 0, 0);
    Frames(5 * 64);
    EXPECT_EQ(std::make_pair(door->GetOpening(), pushedOffLeaf()), std::make_pair(1.0f, false)) << "open stays open";

    // Shut again, it casts a shadow and hides what lies past it until broken.
    user->SetInputState(Door::kUseBit, 0, 0, 0, 0), Frames(1), user->SetInputState(0, 0, 0, 0, 0), Frames(5 * 64);
    ASSERT_EQ(door->GetOpening(), 0.0f);
    RecordingRenderer shadows;
    game_->SetRenderer(&shadows);
    door->DrawUpperLayer(0, 0, 0, true);
    const size_t cast = shadows.calls.size();
    door->TakeHit(door->GetHealth() - 0.5f, false, 0, 200, 200, 0), door->Update(1.0f / 60);
    ASSERT_FALSE(door->IsBroken()) << "half a point of health still stands";
    door->TakeHit(1000, false, 0, 200, 200, 0);
    door->Update(1.0f / 60);
    door->DrawUpperLayer(0, 0, 0, true);
    game_->SetRenderer(renderer_);
    EXPECT_EQ(std::make_tuple(door->IsBroken(), Registered(door), door->GetBody()->IsEnabled(),
                              door->GetVisibility(0, across, 400, across), cast > 0, shadows.calls.size()),
              std::make_tuple(true, true, false, 1.0f, true, cast));
    game_->SetEnginePhysics(nullptr);
}

// What a hit and a blast do to each kind, and what cover they give.
TEST_F(WorldObjects, HitBlastAndCoverByKind)
{
    Door* door = Make<Door>(kDoor, 100, 100);
    Window* window = Make<Window>(kWindow, 200, 100);
    Tree* tree = Make<Tree>(kPine, 300, 100);
    Ammo* ammo = Make<Ammo>(kAmmoBox, 400, 100);
    ASSERT_TRUE(door && window && tree && ammo);
    // The glass slot holds a sound of the data set that a window's hit has not.
    CommonMedia media;
    media.sounds[0] = door->GetDefinition()->GetIndexedLink(10);
    ASSERT_NE(media.sounds[0], window->GetDefinition()->GetIndexedLink(10));
    Services().media = &media;
    auto glass = [&] { return CountAdded(media.sounds[0]->GetId()); };
    // Kind, health, alive, breakable, cover (none recorded), then the
    // effects two hits and a killing one raised: fragments and dust by
    // material, sparks.
    std::ostringstream took;
    Util::SeedRandom(3);
    for (Object* o : std::initializer_list<Object*>{door, window, tree, ammo, Make<Object>(39583744, 500, 100),
                                                    Make<Object>(40370176, 560, 100)}) {
        server_.added.clear();
        o->TakeHit(5, false, 0, o->GetX(), o->GetY(), 0);
        o->TakeHit(1, false, 0, o->GetX(), o->GetY(), 0);
        o->TakeBlastDamage(o->GetX(), o->GetY(), 5, 0, 0);
        float cover = -1;
        took << o->GetKind() << " " << o->GetHealth() << " " << o->IsAlive() << " " << o->IsBreakable() << " "
             << o->CoverStopsShot(nullptr, &cover);
        // and a killing hit; the two plain objects a blast, whose pieces keep the material unmapped
        o->GetX() < 500 ? o->TakeHit(1000, false, 0, o->GetX(), o->GetY(), 0)
                        : o->TakeBlastDamage(o->GetX(), o->GetY(), 1000, 0, 0);
        for (MPAPI::Object* made : server_.added)
            if (auto* fragments = dynamic_cast<BreakParticle*>(made))
                took << " fragments " << int(fragments->type);
            else if (auto* dust = dynamic_cast<Dust*>(made))
                took << " dust " << int(dust->type);
        took << "\n";
    }
    EXPECT_EQ(took.str(),
              "14 139 1 1 1 fragments 21 dust 1 fragments 21 dust 1 fragments 1\n13 9 1 1 1 fragments 24 dust "
              "1 fragments 24 dust 1 fragments 4\n12 0 1 0 1\n15 0 0 0 1\n0 109 1 1 1 fragments 22 dust 1 "
              "fragments 22 dust 1 fragments 2\n0 19 1 1 1 fragments 21 fragments 21 fragments 5\n");
    // Glass rings only for a hit that asks for its sound.
    EXPECT_EQ(glass(), 0);
    window->TakeHit(1, true, 0, 200, 100, 0);
    EXPECT_EQ(glass(), 1);

    // A corpse is always alive and a blast gibs it once, with the gib sound
    // at its place; it then goes.
    FakeAudioBuffer gib;
    std::fill(std::begin(media.gibs), std::end(media.gibs), &gib);
    RecordingOutput sounds;
    IObjectOutput* output = std::exchange(Services().output, &sounds);
    game_->SetEnginePhysics(&enginePhysics_);
    DeadPlayer* corpse = new DeadPlayer();
    corpse->SetPositionAngle(500, 500, 0);
    Services().objects->AddObject(corpse);
    EXPECT_TRUE(corpse->IsAlive());
    int before = Services().objects->CountObjects();
    corpse->TakeBlastDamage(480, 500, 10, 0, 0);
    EXPECT_TRUE(corpse->IsGibbed());
    EXPECT_EQ(Services().objects->CountObjects(), before + 6); // debris
    corpse->TakeBlastDamage(480, 500, 10, 0, 0);
    EXPECT_EQ(Services().objects->CountObjects(), before + 6);
    Services().output = output;
    Services().media = nullptr;
    EXPECT_EQ(sounds.heard, (std::vector<std::vector<float>>{{500, 500, 0, 0.1f}}));
    game_->Update(1.0f / 60);
    EXPECT_FALSE(Registered(corpse));
    // The pieces fly off away from the blast, which stood to the left: each
    // one's place and turn, whole.
    for (int step = 0; step < 4; ++step)
        enginePhysics_.StepOnce(0.05f), game_->Update(1.0f / 60);
    std::ostringstream path;
    for (Object* o : Services().objects->Objects())
        if (o->GetKind() == int(ObjectKind::Mess))
            path << "piece " << o->GetX() << " " << o->GetY() << " " << o->GetAngle() << "\n";

    // A grenade thrown at a wall bounces back off it and off a table: its
    // path, whole.
    ASSERT_NE(CreateObjectByType(kTable, 230, 80), nullptr);
    // A pane broken in its way stops it no longer.
    Make<Window>(kWindow, 270, 170)->TakeHit(1000, false, 0, 270, 170, 0);
    for (int y = 0; y < 20; ++y)
        world_->SetTileVariant(12, y, BlockIndex(51), 0);
    world_->BuildWallBodies();
    ASSERT_TRUE(resources_->ApplyItemDefinitions(Services().weapons));
    GrenadeProjectile* g = CreateGrenade(kGrenade, 200, 200, 200);
    g->SetAngle(80.0f);
    // And a pistol thrown the same way from lower down, five rounds in it; each from where it is made.
    Weapon* pistol = CreateThrownWeapon(kPistol, 250, 400, 80, 5, 0);
    for (int frame = 0; frame < 48; ++frame, enginePhysics_.StepOnce(kFrame)) {
        path << g->GetX() << " " << g->GetY() << " | " << pistol->GetX() << " " << pistol->GetY() << " "
             << pistol->GetAngle() << "\n";
        Frames(1);
    }
    game_->SetEnginePhysics(nullptr);
    TestSupport::ExpectMatchesGoldenText("game/world/system/golden", "debris_grenade_and_pistol_paths", path.str());
    // A metal barrel rings at every hit and ricochets at about one in five.
    struct Heard : IObjectEffects {
        void BreakParticles(float, float, int, float, float, float) override {}
        void Dust(float, float, float, int) override {}
        void Flash(float, float, float, float, float) override {}
        void HitSound(IResource* sound, float, float, int) override { ++count[sound]; }
        std::map<IResource*, int> count;
    } heard;
    IObjectEffects* effects = std::exchange(Services().effects, &heard);
    Object* barrel = Make<Object>(39583744, 620, 100);
    for (int i = 0; i < 100; ++i)
        barrel->TakeHit(0, true, 0, 620, 100, 0);
    Services().effects = effects;
    IResource* barrelDef = barrel->GetDefinition();
    EXPECT_EQ(std::make_pair(heard.count[barrelDef->GetIndexedLink(10)], heard.count[barrelDef->GetIndexedLink(12)]),
              std::make_pair(100, 22));
    // One whose material is no word breaks into plain fragments.
    ParameterValue& material = resources_->GetById(39583744)->FindItem(u"material")->values[0];
    const auto word = std::exchange(material.type, ParameterValue::Integer);
    server_.added.clear(), Make<Object>(39583744, 700, 100)->TakeHit(5, false, 0, 700, 100, 0), material.type = word;
    auto* plain = server_.added.empty() ? nullptr : dynamic_cast<BreakParticle*>(server_.added[0]);
    EXPECT_EQ(plain ? int(plain->type) : -1, 20);
    // A door's knock is held as briefly as a gib's sound.
    media.doorHit = &gib, sounds.heard.clear(), Services().media = &media, Services().output = &sounds;
    Make<Door>(kDoor, 600, 500)->TakeHit(1, true, 2, 600, 500, 0);
    Services().media = nullptr, Services().output = output;
    EXPECT_EQ(sounds.heard, (std::vector<std::vector<float>>{{600, 500, 2, 0.1f}}));
}

// A pick-up taken on the server is back exactly 70 s later; a client only
// shows it; a refused offer leaves it lying.
TEST_F(WorldObjects, PickupsComeBackAfterSeventySeconds)
{
    Ammo* ammo = Make<Ammo>(kAmmoBox, 200, 200);
    Item* medkit = Make<Item>(kMedkit, 300, 300);
    ASSERT_TRUE(ammo && medkit && ammo->GetImage());
    EXPECT_NE(std::find(server_.added.begin(), server_.added.end(), ammo), server_.added.end());
    players_.x = 200 + ammo->GetImage()->GetWidth() / 2.0f;
    players_.y = 200 + ammo->GetImage()->GetHeight() / 2.0f + 14;
    game_->SetActiveHandler(&client_);
    ammo->Update(0.5f);
    EXPECT_EQ(players_.offers, 0);
    game_->SetActiveHandler(&server_);
    ammo->Update(0.5f);
    ASSERT_TRUE(ammo->IsTaken());
    players_.present = false;
    float clock = 0;
    while (ammo->IsTaken() && clock < 100) {
        ammo->Update(0.5f);
        clock += 0.5f;
    }
    EXPECT_FLOAT_EQ(clock, 70.0f);

    players_.present = true, players_.accepts = false;
    players_.x = 300 + medkit->GetImage()->GetWidth() / 2.0f;
    players_.y = 300 + medkit->GetImage()->GetHeight() / 2.0f;
    medkit->Update(0.5f);
    EXPECT_FALSE(medkit->IsTaken());
    players_.accepts = true;
    medkit->Update(0.5f);
    EXPECT_TRUE(medkit->IsTaken());
    EXPECT_EQ(MPAPI::FieldLayout::ReadMember(medkit, medkit->GetFieldTable()[3]), 1u) << "as the clients are told";
    EXPECT_FLOAT_EQ(players_.healthAdded, 50.0f);
}

// An empty weapon clicks once per pull of the trigger; a mine or a charge never.
TEST_F(WorldObjects, AnEmptyWeaponClicksOncePerPull)
{
    ASSERT_TRUE(resources_->ApplyItemDefinitions(Services().weapons));
    CommonMedia media;
    media.sounds[6] = resources_->GetById(850395136); // any sound of the data set
    ASSERT_NE(media.sounds[6], nullptr);
    Services().media = &media;
    Player* p = Soldier(0, 200, 200);
    for (int weapon : {kPistol, kMine, kRemote}) {
        ASSERT_TRUE(p->GetInventory().SetWeapon(weapon, 0, 0));
        p->SelectWeapon(weapon);
        for (int pull = 0; pull < 2; ++pull) {
            p->SetInputState(PlayerInputFlags::Shoot, 0, 0, 0, 0);
            Frames(4);
            p->SetInputState(0, 0, 0, 0, 0);
            Frames(1);
        }
    }
    EXPECT_EQ(CountAdded(850395136), 2);
    Services().media = nullptr;
}

// Windows keep the window bit in the cell under their centre: placed,
// broken (an empty frame still covers its cell), moved, outside.
TEST_F(WorldObjects, WindowsMarkTheirCell)
{
    Window* a = Make<Window>(kWindow, 64, 64);
    Window* b = Make<Window>(kWindow, 64, 64);
    ASSERT_TRUE(a && b);
    const int c = a->GetCellColumn(), r = a->GetCellRow();
    ASSERT_GE(c, 2);
    EXPECT_TRUE(world_->GetCell(c, r) & World::kWindow);

    b->TakeHit(b->GetHealth() - 0.5f, false, 0, 64, 64, 0);
    b->Update(1.0f / 60);
    const bool brokenOnHalfAPoint = b->IsBroken();
    b->TakeHit(100, false, 0, 64, 64, 0);
    b->Update(1.0f / 60);
    a->MoveTileMark(64, 64, 320, 320);
    a->SetPosition(320, 320);
    const bool marked = world_->GetCell(c, r) & World::kWindow;
    EXPECT_EQ(std::make_tuple(brokenOnHalfAPoint, b->IsBroken(), b->GetBody()->IsEnabled(), Registered(b), marked),
              std::make_tuple(false, true, false, true, true))
        << "an empty frame is no wall, but still a window";
    const int c2 = a->GetCellColumn(), r2 = a->GetCellRow();
    EXPECT_GT(c2, c);
    EXPECT_TRUE(world_->GetCell(c2, r2) & World::kWindow);
    b->MoveTileMark(64, 64, 600, 64);
    EXPECT_FALSE(world_->GetCell(c, r) & World::kWindow);

    EXPECT_EQ(
        std::make_pair(Make<Window>(kWindow, -500, 64)->GetCellColumn(), Make<Window>(kWindow, 500, 0)->GetCellRow()),
        std::make_pair(-1, 0))
        << "none off the map; the top row is on it";
}

// A fire burns round it every 0.4 s from when it was lit, not at once.
TEST_F(WorldObjects, AFireBurnsEveryFourTenthsOfASecond)
{
    ASSERT_NE(CreateFire(100, 100, 0, 1, 0, 20, 2, 10, 0, 0), nullptr);
    std::vector<int> burns;
    for (int frames : {25, 1, 25, 1})
        Frames(frames), burns.push_back(players_.burns);
    EXPECT_EQ(burns, (std::vector<int>{0, 1, 1, 2}));
}

// A blast shakes a tree away from it, strength capped at 100 for a second.
TEST_F(WorldObjects, TreesShakeFromBlasts)
{
    Tree* tree = Make<Tree>(kPine, 200, 200);
    ITexture* crown = tree->GetDefinition()->GetImage();
    const float cx = 200 + crown->GetWidth() / 2.0f, cy = 200 + crown->GetHeight() / 2.0f;
    auto crownX = [&] { // the crown is drawn pushed along the shake, by its strength times the time left
        RecordingRenderer drawn;
        game_->SetRenderer(&drawn), tree->DrawExtra(), game_->SetRenderer(renderer_);
        return drawn.Named("DrawQuad").back().floats[1];
    };
    const float still = crownX();
    ApplyExplosionDamage(100, 200, 400, 300, 0, 0);
    float dx, dy;
    tree->GetShakeDirection(&dx, &dy);
    EXPECT_EQ(std::make_pair(tree->GetShakeStrength() > 0.0f, tree->GetShakeTimer()), std::make_pair(true, 1.0f));
    EXPECT_NEAR(dx, (cx - 100) / std::hypot(cx - 100, cy - 200), 1e-4); // away from the blast
    EXPECT_NEAR(crownX() - still, dx * tree->GetShakeStrength(), 1e-3);

    for (int i = 0; i < 20; ++i)
        tree->TakeBlastDamage(cx, cy, 1000, 0, 0);
    tree->TakeBlastDamage(NAN, cy, 1000, 0, 0); // taken for nothing
    tree->GetShakeDirection(&dx, &dy);
    tree->Update(0.5f);
    const float half = tree->GetShakeTimer();
    for (int i = 0; i < 20; ++i)
        tree->Update(1.0f); // the sway goes round, always within one turn
    const float phase = tree->GetSwayPhase();
    EXPECT_EQ(std::make_tuple(std::isfinite(dx) && std::isfinite(dy), tree->GetShakeStrength(), half,
                              tree->GetShakeTimer(), Registered(tree), phase >= 0 && phase <= 6.2832f),
              std::make_tuple(true, 100.0f, 0.5f, 0.0f, true, true));
}

// Every kind a player sees, a row each, placed at each drawing margin out
// from the view's left and right edges and a pixel beyond, then drawn by
// the game's own passes: each visible sprite and every call, compared whole.
TEST_F(WorldObjects, EveryKindDrawnAtTheViewsEdges)
{
    ASSERT_TRUE(world_->ReplaceCells(40, 40, {}));
    Services().media = media_;
    // Lit warm from mid-row to past the right edge and from mid-crown of the
    // first row down, so a picture's centre counts.
    auto* box = new World::LightBox(320, 352, 1440, 1000);
    box->SetColor(1.0f, 0.6f, 0.2f);
    world_->AddLightBox(box);
    world_->SetLightBoxBits(box);
    KeptPainter* painter = new KeptPainter();
    ISpritePainter* real = std::exchange(Services().spritePainter, painter);
    RecordingRenderer screen;
    game_->SetRenderer(&screen);
    game_->Camera().x = 400.0f;
    game_->Camera().y = 300.0f;
    Util::SeedRandom(77);
    weapontest::AddParam(resources_->GetById(kMedkit), u"height", {weapontest::Real(40)}); // above the ammo box
    const int defined[] = {kPine, kWindow, kDoor, kAmmoBox, kMedkit, kPistol, kFinnishFlag, kTable, kBush};
    const float margins[] = {300, 200, 100, 50, 0};
    float y = 310.0f;
    auto row = [&](auto make) {
        for (float m : margins)
            for (float out : {0.0f, 1.0f}) {
                make(400.0f - m - out, y);
                make(1424.0f + m + out, y);
            }
        y += 40.0f;
    };
    for (int id : defined)
        row([&](float x, float y) { CreateObjectByType(id, x, y); });
    row([&](float x, float y) { CreateMess(1, x, y, 30.0f); });
    row([&](float x, float y) { CreateBreakParticle(x, y, x - 10, y, 50, 1); });
    // Corpses of both sides, falling and fallen (with a pool).
    int dead = 0;
    row([&](float x, float y) {
        Player* victim = Soldier(dead % 2, x, y);
        server_.teams[victim->GetNetworkId()] = dead % 2;
        victim->SetPositionAngle(x, y, 30.0f);
        const float ages[] = {0.26f, 0.37f, 2.5f, 2.5f};
        CreateCorpse(victim)->Update(ages[dead++ % 4]);
    });
    row([&](float x, float y) { CreateGrenade(kGrenade, x, y, 0); });
    row([&](float x, float y) { CreateTrap(kMine, x, y); });
    row([&](float x, float y) { CreateMissile(kRocket, x, y, true)->SetAngle(30.0f); });
    row([&](float x, float y) { CreateVehicle(kJeep, x, y); });
    row([&](float x, float y) { CreateBullet(x, y, 45.0f, kPistol, 0.0f); });
    row([&](float x, float y) { CreateObjectByType(kStreetLamp, x, y)->SetAngle(60.0f); });
    game_->DrawWorld();
    game_->DrawLightsAndOverlays();

    std::ostringstream o;
    for (const auto& sprite : painter->sprites) {
        const Quad& q = sprite->quad;
        if (sprite->visible)
            o << "sprite " << q.topLeft.x << " " << q.topLeft.y << " " << q.bottomRight.x << " " << q.bottomRight.y
              << Picture(q) << " rgba " << int(q.r) << " " << int(q.g) << " " << int(q.b) << " " << int(q.a)
              << " depth " << sprite->depth << " at " << sprite->params[0] << " " << sprite->params[1] << " "
              << sprite->params[2] << "\n";
    }
    o << screen.Text();
    TestSupport::ExpectMatchesGoldenText("game/world/system/golden", "every_kind_drawn", o.str());
    resources_->GetById(kMedkit)->FindItem(u"height")->values[0] = weapontest::Real(0); // the others' medkit again
    Services().objects->Clear();
    EXPECT_EQ(painter->destroyed.size(), painter->sprites.size()) << "every sprite goes with its object";
    delete std::exchange(Services().spritePainter, real);
    game_->SetRenderer(renderer_);
    Services().media = nullptr;
}

// A shooter hears about one of his bullets in five that a wall stops, with that wall's own sound.
TEST_F(WorldObjects, AShootersWallHitsAreSometimesHeard)
{
    for (int y = 0; y < 20; ++y)
        world_->SetTileVariant(12, y, BlockIndex(51), 0);
    Player* shooter = Soldier(0, 100, 300);
    float hostX = 0, hostY = 0; // the host's own player, as the world asks for it
    server_.SetLocalPlayerId(shooter->GetNetworkId());
    EXPECT_TRUE(Services().contacts->GetLocalPlayerPosition(&hostX, &hostY) && hostX == 100 && hostY == 300);
    IResource* thud = resources_->GetAt(BlockIndex(51))->GetIndexedLink(10);
    ASSERT_NE(thud, nullptr);
    auto heard = [&] { // how often the server's source of the wall's sound has played
        const auto& added = server_.added;
        for (MPAPI::Object* o : added)
            if (std::count(added.begin(), added.end(), o) >
                    std::count(server_.removed.begin(), server_.removed.end(), o) &&
                o->GetSubTypeId() == thud->GetId())
                return int(static_cast<SoundSource*>(o)->playCounter);
        return 0;
    };
    Util::SeedRandom(1);
    for (int i = 0; i < 40; ++i)
        CreateBullet(300, 300 + i, 90, kPistol, 0)->SetOwnerId(shooter->GetNetworkId()), Frames(8);
    EXPECT_TRUE(heard() >= 4 && heard() <= 14) << heard() << " of 40";
}

// Start points take "team_id" less one and are chosen by team.
TEST_F(WorldObjects, StartPointsChosenByTeam)
{
    StartPoint* finn = Make<StartPoint>(kStartPoint, 10, 10);
    StartPoint* russ = Make<StartPoint>(kRussiaStart, 20, 20);
    ASSERT_TRUE(finn && russ);
    EXPECT_EQ(std::make_tuple(finn->GetTeam(), russ->GetTeam(), server_.added.size()),
              std::make_tuple(0, 7, size_t(0)));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(std::make_pair(PickStartPoint(7), PickStartPoint(0)), std::make_pair(russ, finn));
    EXPECT_EQ(PickStartPoint(3), nullptr);
}

// A carried flag dropped leaves a dropped flag that goes once taken.
TEST_F(WorldObjects, DroppedFlagsGoWhenTaken)
{
    MissionItem* flag = Make<MissionItem>(kFinnishFlag, 400, 400);
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->GetType(), MissionItem::Finnish);
    flag->PickUp(3);
    flag->Drop(300, 300, true);
    EXPECT_TRUE(flag->IsCarried()); // shows the base; the dropped flag is out
    MissionItem* dropped = dynamic_cast<MissionItem*>(server_.added.back());
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(std::make_pair(dropped->GetType(), dropped->GetX()),
              std::make_pair(int(MissionItem::DroppedFinnish), 284.0f));
    dropped->PickUp(3);
    EXPECT_FALSE(Registered(dropped));
}

// Every replicated member of every kind a client makes, filled with what a
// hostile server might send (not-a-number, infinities, huge values), then
// run and drawn: nothing may crash or reach outside its arrays.
TEST_F(WorldObjects, HostileMembersNeverCrashAClient)
{
    const std::pair<int, int> kinds[] = {{3, -1},       {4, -1}, {13, kWindow},      {14, kDoor}, {15, kAmmoBox},
                                         {16, kMedkit}, {19, 0}, {21, kFinnishFlag}, {21, 4},     {12, kPine}};
    const uint32_t patterns[] = {0xFFFFFFFFu, 0x7F800000u, 0xFF800000u, 0x4F000000u, 0xCF000000u, 0x7FFFFFFFu, 7u};
    game_->SetActiveHandler(&client_);
    for (uint32_t pattern : patterns) {
        std::vector<MPAPI::Object*> made;
        for (auto kind : kinds)
            made.push_back(game_->CreateObject(kind.first, kind.second));
        for (int type : {3, 5, 6})
            made.push_back(game_->CreateEffectObject(type, 0));
        for (MPAPI::Object* o : made) {
            ASSERT_NE(o, nullptr);
            for (const MPAPI::FieldRecord* f = o->GetFieldTable(); f->type != MPAPI::kFieldEnd; ++f)
                if (f->type >= MPAPI::kFieldByte && f->type <= MPAPI::kFieldFloat)
                    MPAPI::FieldLayout::WriteMember(o, *f, pattern);
            game_->OnObjectReady(o);
        }
        for (int frame = 0; frame < 5; ++frame) {
            game_->Update(0.25f);
            renderer_->BeginScene();
            game_->DrawWorld();
            renderer_->EndScene();
        }
        Services().objects->Clear();
    }
}

// A client makes replicated objects on its receive thread: they draw no
// number and load nothing there (no body, no sprite), so the game thread's
// sequence and structures are its own; all that once the objects are ready.
TEST_F(WorldObjects, ReceiveThreadFactoryOnlyMakesObjects)
{
    const std::pair<int, int> kinds[] = {{2, -1},        {3, -1},       {4, -1},     {7, -1},       {8, -1},
                                         {9, -1},        {11, -1},      {12, kPine}, {13, kWindow}, {14, kDoor},
                                         {15, kAmmoBox}, {16, kMedkit}, {18, -1},    {19, 0},       {21, kFinnishFlag},
                                         {21, 4},        {0, kTable}};
    game_->SetActiveHandler(&client_);
    game_->SetGameMode(CreateGameModeObject(2)); // its flags are the mode's own
    Util::SeedRandom(4321);
    const int first = Util::Random();
    Util::SeedRandom(4321);
    std::vector<MPAPI::Object*> made;
    std::thread receive([&] {
        for (auto kind : kinds)
            made.push_back(game_->CreateObject(kind.first, kind.second));
        for (int type : {3, 5, 6})
            made.push_back(game_->CreateEffectObject(type, 0));
    });
    receive.join();
    EXPECT_EQ(Util::Random(), first);

    Tree* tree = dynamic_cast<Tree*>(made[7]);
    MissionItemFlag* flag = dynamic_cast<MissionItemFlag*>(made[15]);
    ASSERT_TRUE(tree && flag);
    EXPECT_EQ(flag->GetSprite(), nullptr);
    for (MPAPI::Object* o : made)
        if (o)
            game_->OnObjectReady(o);
    EXPECT_TRUE(tree->GetSwayPhase() >= 0.0f && tree->GetSwayPhase() <= 1.0f && flag->GetSprite());
    Services().objects->Clear();
    game_->SetGameMode(nullptr);
}

} // namespace StateTest
