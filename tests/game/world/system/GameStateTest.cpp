#include "StateFixture.h"

#include "engine/core/StringKit.h"
#include "engine/files/IFile.h"
#include "engine/files/IFileManager.h"
#include "game/world/objects/DummyObject.h"
#include "game/world/objects/Object.h"
#include "game/world/objects/ParticleSystem.h"
#include "game/world/phys/PhysicsEngine.h"
#include "game/world/state/ObjectManager.h"
#include "game/world/state/WorldServices.h"
#include "game/world/system/ObjectFactory.h"

#include "support/Golden.h"

#include <cmath>
#include <cstring>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

namespace StateTest {
namespace {

Object* FindByDefinition(int id)
{
    Object* found = nullptr;
    Services().objects->ForEach([&](Object* o) {
        if (o->GetDefinitionId() == id)
            found = o;
    });
    return found;
}

const float kNotFinite = NAN;

// The level in play, whole: title, map, bodies, lights and each object.
std::string LevelState(GameSystem* game, World* world)
{
    std::ostringstream o;
    o << Util::Narrow(game->GetLevelTitle()) << " " << world->GetWidth() << "x" << world->GetHeight() << " walls "
      << world->GetWallBodyCount() << " bodies " << Services().physics->GetBodyCount() << " lights "
      << Services().objects->CountLights() << " boxes " << world->GetLightBoxCount() << " particles "
      << Services().particles->Count() << "\n";
    Services().objects->ForEach([&](Object* obj) {
        o << obj->GetKind() << " " << obj->GetDefinitionId() << " at " << obj->GetX() << " " << obj->GetY() << " "
          << obj->GetAngle() << " opacity " << obj->GetOpacity() << " breakable "
          << (dynamic_cast<DummyBreakableObject*>(obj) != nullptr) << "\n";
    });
    return o.str();
}

const std::vector<LevelObject> kPlaced = {
    {kTable, 100, 100, 90}, {kBush, 200, 100, 0}, {kStartPoint, 400, 400, 0}, {kDoor, 500, 300, 0}, {12345, 1, 1, 0}};

} // namespace

// A level read, played for 300 frames while serving and drawn through the
// real renderer in every lighting, with and without the light passes.
TEST_F(GameState, SmallLevelLoadsPlaysAndDraws)
{
    WriteTestLevel("c_play.lvl", 40, 30, u"Play yard", 0, kPlaced);
    game_->SetActiveHandler(&server_);
    ASSERT_TRUE(game_->LoadLevel(u"levels/c_play.lvl"));
    TestSupport::ExpectMatchesGoldenText("game/world/system/golden", "play_level", LevelState(game_, world_));
    Object* table = FindByDefinition(kTable);
    // Every machine builds the props and doors; the breakable prop and the
    // door are level objects, the start point is the server's own.
    Object* door = FindByDefinition(kDoor);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(server_.levelAdded, (std::vector<MPAPI::Object*>{table, door}));
    EXPECT_TRUE(server_.added.empty());

    LevelHeader header;
    IFile* file = engine_->GetFileManager()->Open(u"levels/c_play.lvl", kOpenRead, 0);
    ASSERT_TRUE(ReadLevelHeader(file, &header));
    delete file;
    EXPECT_EQ(server_.checkValue, header.checkValue);

    // A status every three seconds: one in five and a half.
    for (int frame = 0; frame < 330; ++frame)
        game_->Update(1.0f / 60.0f);
    EXPECT_EQ(server_.statusReports, 1);
    EXPECT_EQ(FindByDefinition(kTable), table);

    Drew();
    for (bool lights : {true, false}) {
        game_->Options().SetRenderLights(lights);
        for (int lighting : {0, 1, 2}) {
            world_->SetLighting(lighting);
            renderer_->BeginScene();
            game_->DrawWorld();
            game_->DrawLightsAndOverlays();
            renderer_->EndScene();
            EXPECT_TRUE(Drew()) << "lighting " << lighting << " lights " << lights;
        }
    }
    // The floor at noon, lit, in the middle of the view.
    world_->SetLighting(0);
    renderer_->BeginScene();
    game_->DrawWorld();
    game_->DrawLightsAndOverlays();
    TestSupport::ExpectMatchesGolden("game/world/system/golden", "noon_floor", TestSupport::ReadFrame(480, 352, 64, 64),
                                     64, 64);
}

// A level loaded after a larger one is as if loaded first, and an emptied level is empty: nothing of
// the one before stays. A truncated level, or one of no known mode, is refused before anything of the level in play
// goes, and a failed look-up of a level's mode drops the rules of the one before.
TEST_F(GameState, LevelsChangeWhole)
{
    auto state = [&] { return LevelState(game_, world_); };
    WriteTestLevel("c_good.lvl", 20, 10, u"Good", 0, {kPlaced[0], kPlaced[3]});
    WriteTestLevel("c_big.lvl", 40, 30, u"Big", 0, kPlaced);
    ASSERT_TRUE(game_->LoadLevel(u"levels/c_good.lvl"));
    const std::string first = state();
    ASSERT_TRUE(game_->LoadLevel(u"levels/c_big.lvl"));
    ASSERT_TRUE(game_->LoadLevel(u"levels/c_good.lvl"));
    EXPECT_EQ(state(), first);
    game_->ClearLevelObjects(); // as the editor empties its level
    EXPECT_EQ(state(), "Good 20x10 walls 0 bodies 0 lights 0 boxes 0 particles 0\n");
    ASSERT_TRUE(game_->LoadLevel(u"levels/c_good.lvl"));
    std::vector<uint8_t> bytes = TestSupport::ReadAll(dir_->File("levels/c_good.lvl"));
    bytes.resize(bytes.size() - 7);
    TestSupport::WriteAll(dir_->File("levels/c_cut.lvl"), bytes);
    // So are levels of a mode that has no rules.
    WriteTestLevel("c_above.lvl", 20, 10, u"Above", 3, {}), WriteTestLevel("c_below.lvl", 20, 10, u"Below", -1, {});
    EXPECT_EQ((std::vector<bool>{game_->LoadLevel(u"levels/c_cut.lvl"), game_->LoadLevel(u"levels/c_missing.lvl"),
                                 game_->LoadLevel(u"levels/c_above.lvl"), game_->LoadLevel(u"levels/c_below.lvl")}),
              (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(state(), first);
    ASSERT_NE(game_->CreateGameMode(u"levels/c_good.lvl"), 0);
    EXPECT_EQ(game_->CreateGameMode(u"levels/c_missing.lvl"), 0);
    EXPECT_EQ(game_->GetGameMode(), nullptr);
    // The same level as saved before levels had names and modes has no name, not the last one's.
    bytes = TestSupport::ReadAll(dir_->File("levels/c_good.lvl"));
    bytes[4] = 2, bytes.erase(bytes.begin() + 16, bytes.begin() + 16 + 128 + 4);
    TestSupport::WriteAll(dir_->File("levels/c_old.lvl"), bytes);
    ASSERT_TRUE(game_->LoadLevel(u"levels/c_old.lvl"));
    EXPECT_EQ(state(), " " + first.substr(5));
}

TEST_F(GameState, LevelListNamesAndModes)
{
    WriteTestLevel("c_a.lvl", 8, 8, u"Alpha", 1, {});
    WriteTestLevel("c_b.lvl", 8, 8, u"Bravo", 1, {});
    WriteTestLevel("c_c.lvl", 8, 8, u"Charlie", 2, {});
    const char junk[] = "not a level at all";
    TestSupport::WriteAll(dir_->File("levels/c_junk.lvl"), junk, sizeof junk);
    TestSupport::WriteAll(dir_->File("levels/c_notes.txt"), junk, sizeof junk);
    WriteTestLevel("c_d.lvl", 8, 8, u"Delta", 1, {});
    std::vector<uint8_t> older = TestSupport::ReadAll(dir_->File("levels/c_d.lvl"));
    older[4] = 3; // the version before game modes
    TestSupport::WriteAll(dir_->File("levels/c_d.lvl"), older);
    game_->RefreshLevelList();
    std::set<std::u16string> listed;
    for (int i = 0; i < game_->GetLevelCount(); ++i)
        listed.insert(game_->GetLevel(i)->path);
    EXPECT_EQ(std::make_tuple(listed.count(u"levels/c_notes.txt"), listed.count(u"levels/c_junk.lvl")),
              std::make_tuple(0u, 1u));
    EXPECT_EQ(
        (std::vector<std::u16string>{game_->GetLevelName(1, 0), game_->GetLevelName(1, 1), game_->GetLevelFile(2, 0),
                                     game_->GetLevelName(2, 1), game_->GetLevelFile(1, 2)}),
        (std::vector<std::u16string>{u"Alpha", u"Bravo", u"levels/c_c.lvl", u"", u""}));
    // A foreign file is a deathmatch level under its own path; one of the
    // version before game modes keeps its name.
    std::set<std::u16string> deathmatch;
    for (int n = 0; *game_->GetLevelFile(0, n); ++n)
        deathmatch.insert(game_->GetLevelName(0, n));
    EXPECT_EQ(std::make_pair(deathmatch.count(u"levels/c_junk.lvl"), deathmatch.count(u"Delta")),
              std::make_pair(size_t(1), size_t(1)));
}

// The client side of replication makes the class of each type id, and
// registers a ready object once.
TEST_F(GameState, ReplicationMakesTheClassOfTheTypeId)
{
    game_->SetActiveHandler(&client_);
    std::unique_ptr<MPAPI::Object> breakable(game_->CreateObject(0, kTable));
    std::unique_ptr<MPAPI::Object> plain(game_->CreateObject(0, kBush));
    std::unique_ptr<MPAPI::Object> mess(game_->CreateObject(4, 5)); // made, and sent, with no definition
    ASSERT_EQ(std::make_tuple(!dynamic_cast<DummyBreakableObject*>(breakable.get()),
                              !dynamic_cast<DummyObject*>(plain.get()),
                              !dynamic_cast<DummyBreakableObject*>(plain.get()), plain->GetX(), plain->GetSubTypeId(),
                              mess->GetSubTypeId()),
              std::make_tuple(false, false, true, -10000.0f, kBush, -1));
    // The last is not an effect type: no live object is handed to the networking layer.
    EXPECT_EQ((std::vector<const void*>{game_->CreateObject(0, 12345), game_->CreateObject(1, -1),
                                        game_->CreateEffectObject(0, 0)}),
              (std::vector<const void*>{nullptr, nullptr, nullptr}));

    MPAPI::Object* ready = breakable.release();
    game_->OnObjectReady(ready);
    game_->OnObjectReady(ready);
    EXPECT_EQ(Services().objects->CountObjects(), 1);
    EXPECT_TRUE(static_cast<Object*>(static_cast<DummyObject*>(ready))->IsBreakable());
    // A position that arrives not finite is never used.
    const MPAPI::FieldRecord* fields = ready->GetFieldTable();
    std::memcpy(ready->MemberAt(fields[1].member), &kNotFinite, 4);
    game_->Update(0.01f);
    EXPECT_FLOAT_EQ(ready->GetX(), -10000.0f);

    // On a client the level makes props, never what the server replicates.
    EXPECT_EQ(CreateObjectByType(kStartPoint, 5, 5), nullptr);
    EXPECT_NE(CreateObjectByType(kBush, 5, 5), nullptr);
    EXPECT_EQ(Services().objects->CountObjects(), 2);
}

TEST_F(GameState, BlastsFromTheNetworkMustBeFinite)
{
    world_->ReplaceCells(8, 8, {});
    game_->SetActiveHandler(&server_);
    game_->ApplyBlast(NAN, 10, 100, 50);
    game_->ApplyBlast(10, 10, INFINITY, 50);
    game_->ApplyBlast(10, 10, 100, 50);
    EXPECT_EQ(server_.blasts, 1); // the valid one only
    // A client applies the blast it was told of and tells nobody.
    game_->SetActiveHandler(&client_);
    game_->ApplyBlast(10, 10, 100, 50);
    EXPECT_EQ(server_.blasts, 1);
}

TEST_F(GameState, MessagePanelsCutAndDropLines)
{
    MessageContainer& panel = game_->Messages(0);
    std::u16string longText(2000, u'x');
    panel.AddMessage(longText.c_str(), false);
    EXPECT_EQ(std::u16string(panel.GetLine(0)).size(), 1027u);
    panel.AddMessage(longText.c_str(), true);
    EXPECT_EQ(std::u16string(panel.GetLine(0)).size(), 1027u);
    for (const char16_t* text : {u"3", u"4", u"5", u"6"})
        panel.AddMessage(text, false);
    EXPECT_EQ(std::u16string(panel.GetLine(0)), u"6");
    EXPECT_EQ(panel.GetLine(4)[0], 1); // the marked long line; the first has gone
    EXPECT_EQ(std::u16string(panel.GetLine(5)), u"");
    // The oldest line goes a period after the first line of a quiet panel came, however many followed.
    for (int i = 0; i < 5; ++i)
        panel.Age(10.0f, 1.0f); // one line a call: the panel empties
    panel.AddMessage(u"a", false), panel.Age(0.75f, 1.0f), panel.AddMessage(u"b", false), panel.Age(0.5f, 1.0f);
    EXPECT_EQ(std::u16string(panel.GetLine(0)) + u"/" + panel.GetLine(1), u"b/");
}

// The server names the local player's weapons by id only: the client's
// own inventory knows their kinds from the weapon table.
TEST_F(GameState, TheLocalInventoryKnowsWhatItsWeaponsAre)
{
    ASSERT_TRUE(resources_->ApplyItemDefinitions(Services().weapons));
    const int grenade = 79691776, mine = 80478208;
    game_->GetInventory()->SetWeapon(grenade, 1, 1);
    game_->GetInventory()->SetWeapon(mine, 1, 1);
    const Inventory::WeaponEntry* g = game_->GetInventory()->FindWeapon(grenade, false);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(std::make_pair(g->category, g->type), std::make_pair(4, 1));
    EXPECT_NE(g->ammoType, game_->GetInventory()->FindWeapon(mine, false)->ammoType);
}

} // namespace StateTest

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace StateTest {

// A port that is taken fails the start, leaves no handler active and does
// not leak the server made for it.
TEST_F(GameState, ServerStartsOnAFreePortOnly)
{
    int taken = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(taken, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET, address.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);

    game_->SetActiveHandler(&client_);
    EXPECT_FALSE(game_->StartServer(port));
    EXPECT_EQ(game_->GetActiveHandler(), nullptr);
    EXPECT_EQ(server_.server, nullptr);
    close(taken);

    EXPECT_TRUE(game_->StartServer(port));
    EXPECT_EQ(game_->GetActiveHandler(), &server_);
    EXPECT_NE(server_.server, nullptr);
}

} // namespace StateTest
