// Flags seen by the clients through the real handlers, and flag levels the
// game refuses.
#include "HandlerMatch.h"

#include "game/world/objects/MissionItem.h"

namespace StateTest {
namespace {

// Definition ids of the flag objects placed in the test levels.
constexpr int kWhiteFlag = 28835840;
constexpr int kFinnishFlag = 29097984;
constexpr int kRussianFlag = 29360128;

TEST_F(HandlerMatch, ClientsSeeTheFlagCarriedAndDroppedWhenItsCarrierDiesOrLeaves)
{
    // The level is 30 x 15 in mode 1, with the two flags 760 apart.
    WriteTestLevel("h_ctf.lvl", 30, 15, u"Flags", 1, {{kFinnishFlag, 100, 240, 0}, {kRussianFlag, 860, 240, 0}});
    game_->Options().AddMapCycleLevel(1, u"levels/h_ctf.lvl");
    ASSERT_NO_FATAL_FAILURE(Serve(1));
    // Scans the current side's objects and returns the last MissionItem of that type, or nullptr
    // if there is none.
    auto ofType = [](int type) {
        MissionItem* found = nullptr;
        Services().objects->ForEachObject([&](Object* o) {
            if (auto* item = dynamic_cast<MissionItem*>(o); item && item->GetType() == type)
                found = item;
        });
        return found;
    };
    MissionItem* flag = ofType(MissionItem::Finnish);
    ASSERT_NE(flag, nullptr);
    // Network ids are captured because each peer holds its own objects, so pointers from the
    // server side are useless there.
    const int flagId = flag->GetNetworkId(), carrierId = Server(1)->GetNetworkId();
    // On peer i, gives the carrier player's mission item count, or -1 while that player is not
    // replicated or is not a player.
    auto carried = [&](int i) {
        return OnPeer<int>(i, [&] {
            Object* o = Services().objects->FindObject(carrierId);
            return o && o->GetKind() == ObjectKind::Player ? static_cast<Player*>(o)->GetMissionItemCount() : -1;
        });
    };
    // Gives the flag's carrier id as the first client sees it, or -1 if the flag is absent there.
    auto carrierOnFirst = [&] {
        return OnPeer<int>(0, [&] {
            Object* o = Services().objects->FindObject(flagId);
            return o ? static_cast<MissionItem*>(o)->GetCarrierId() : -1;
        });
    };
    // Waits until both clients know the carrier before the flag is taken, so the later change is
    // seen as a change.
    ASSERT_TRUE(Run(3.0f, [&] { return carried(0) == 0 && carried(1) == 0; }));

    ASSERT_TRUE(Server(1)->TakeMissionItem(flag));
    ASSERT_TRUE(Run(5.0f, [&] { return carried(0) == 1 && carried(1) == 1; }));
    EXPECT_EQ(carrierOnFirst(), carrierId);

    // After the carrier dies, both clients must see it carry nothing and the flag report carrier
    // 0.
    KillBy(Server(1), Server(0));
    ASSERT_TRUE(Run(5.0f, [&] { return carried(0) == 0 && carried(1) == 0; }));
    EXPECT_EQ(carrierOnFirst(), 0);

    // A carrier that leaves leaves the flag where it stood.
    ASSERT_TRUE(Server(0)->TakeMissionItem(ofType(MissionItem::Russian)));
    // Stops the first peer's handler on that peer's own side; the comma makes the lambda return
    // true.
    OnPeer<bool>(0, [&] { return peers_[0].handler->Stop(), true; });
    // Checked on the server side: the dropped flag must appear and the departed player must be
    // gone.
    EXPECT_TRUE(Run(5.0f, [&] { return ofType(MissionItem::DroppedRussian) != nullptr && !Server(0); }));
}

// For capture the flag, x gaps of 310 are refused and 330 loads. For king of the hill, (100,100)
// to (190,140) is about 98.5 and refused, while (190,150) is about 103 and loads.
TEST_F(HandlerMatch, FlagLevelsWithFlagsTooCloseAreRefused)
{
    WriteTestLevel("h_ctf_near.lvl", 30, 15, u"Near", 1, {{kFinnishFlag, 100, 240, 0}, {kRussianFlag, 410, 240, 0}});
    WriteTestLevel("h_ctf_far.lvl", 30, 15, u"Far", 1, {{kFinnishFlag, 100, 240, 0}, {kRussianFlag, 430, 240, 0}});
    WriteTestLevel("h_koh_near.lvl", 20, 15, u"Near", 2, {{kWhiteFlag, 100, 100, 0}, {kWhiteFlag, 190, 140, 0}});
    WriteTestLevel("h_koh_far.lvl", 20, 15, u"Far", 2, {{kWhiteFlag, 100, 100, 0}, {kWhiteFlag, 190, 150, 0}});
    // A server passes over such a level before it lets go of the one it plays.
    game_->Options().SetServerMode(1);
    // The near level comes first in the cycle, so the server must skip it and play the far one.
    game_->Options().AddMapCycleLevel(1, u"levels/h_ctf_near.lvl");
    game_->Options().AddMapCycleLevel(1, u"levels/h_ctf_far.lvl");
    // The fixture's handler_ owns this server handler.
    handler_ = std::make_unique<ServerHandler>(game_);
    game_->SetHandlers(handler_.get(), &client_);
    ASSERT_TRUE(handler_->StartLevel());
    EXPECT_EQ(std::u16string(handler_->GetLevelPath()), u"levels/h_ctf_far.lvl");
    for (auto [level, loads] : {std::pair{u"levels/h_ctf_near.lvl", false},
                                {u"levels/h_ctf_far.lvl", true},
                                {u"levels/h_koh_near.lvl", false},
                                {u"levels/h_koh_far.lvl", true}}) {
        // The mode is built from each level before loading, so LoadLevel's result turns only on
        // the flag spacing.
        ASSERT_NE(game_->CreateGameMode(level), 0);
        // The path is narrowed one char16_t at a time for the failure message.
        EXPECT_EQ(game_->LoadLevel(level), loads)
            << std::string(level, level + std::char_traits<char16_t>::length(level));
    }
}

} // namespace
} // namespace StateTest
