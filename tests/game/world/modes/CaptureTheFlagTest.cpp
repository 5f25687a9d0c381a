#include "FlagLevel.h"

#include "game/world/modes/CaptureTheFlag.h"
#include "game/world/net/GameMessage.h"

#include <cmath>
#include <tuple>

using namespace modetest;

TEST(CaptureTheFlag, FlagTakenDroppedReturnedRetakenAndCapturedThenTimeEndsTheMatch)
{
    DrawnMode w(1);
    DefineFlagLevel(w);
    w.Limits(2, 0, 0);
    w.Options().SetServerBalanced(false);
    auto* ctf = dynamic_cast<CaptureTheFlag*>(w.Mode());
    ASSERT_NE(ctf, nullptr);
    MissionItem* finFlag = Place(kFlagFin, 100.0f, 100.0f);
    MissionItem* rusFlag = Place(kFlagRus, 900.0f, 100.0f);
    ASSERT_TRUE(finFlag && rusFlag);
    w.Mode()->Start();
    EXPECT_EQ(w.Mode()->GetTimeLeft(), 120.0f) << "the whole limit from the start";
    Player* anna = w.Join(u"Anna", 1);
    Player* boris = w.Join(u"Boris", 2);
    Player* dmitri = w.Join(u"Dmitri", 2);

    // Touching the own flag without the enemy's does nothing.
    EXPECT_EQ(
        (std::vector<bool>{anna->TakeMissionItem(finFlag), boris->TakeMissionItem(finFlag), finFlag->IsCarried()}),
        (std::vector<bool>{false, true, true}));
    MissionItem* second = Place(kFlagFin, 300.0f, 300.0f);
    EXPECT_FALSE(boris->TakeMissionItem(second));
    delete second;

    // Death drops the flag on the middle of the tile under the carrier.
    boris->SetPosition(500.0f, 250.0f);
    w.Kill(boris, anna);
    std::vector<MissionItem*> dropped = ItemsOfType(MissionItem::DroppedFinnish);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(std::make_tuple(boris->GetMissionItemCount(), dropped[0]->GetX(), dropped[0]->GetY()),
              std::make_tuple(0, 496.0f - 16.0f, 240.0f - 16.0f));

    // A Finn returns it: the dropped flag goes, the base flag is back.
    EXPECT_EQ((std::vector<bool>{anna->TakeMissionItem(dropped[0]), ItemsOfType(MissionItem::DroppedFinnish).empty(),
                                 finFlag->IsCarried()}),
              (std::vector<bool>{false, true, false}));

    // Dropped again and picked up by another Russian: he has the real flag.
    EXPECT_TRUE(boris->TakeMissionItem(finFlag));
    w.Kill(boris, anna);
    dropped = ItemsOfType(MissionItem::DroppedFinnish);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(
        (std::vector<bool>{dmitri->TakeMissionItem(dropped[0]), dmitri->HasMissionItemOfType(MissionItem::Finnish),
                           ItemsOfType(MissionItem::DroppedFinnish).empty()}),
        (std::vector<bool>{false, true, true}));

    // A client told of the touch scores nothing and says nothing.
    const size_t said = w.server.messages.size();
    w.game->SetActiveHandler(&w.client);
    EXPECT_FALSE(dmitri->TakeMissionItem(rusFlag));
    w.game->SetActiveHandler(&w.server);
    EXPECT_EQ(std::make_tuple(w.server.messages.size(), w.ScoresOf(dmitri).captures,
                              dmitri->HasMissionItemOfType(MissionItem::Finnish)),
              std::make_tuple(said, 0, true));

    // The capture at the own base; clients hear the flag leave his hands.
    dmitri->SetPosition(900.0f, 120.0f);
    const int removed = w.server.Count(int(GameMessage::MissionItemRemoved));
    EXPECT_FALSE(dmitri->TakeMissionItem(rusFlag));
    FakeScores& scores = w.ScoresOf(dmitri);
    EXPECT_EQ(std::make_tuple(dmitri->HasMissionItemOfType(MissionItem::Finnish), finFlag->IsCarried(), scores.captures,
                              scores.objective, scores.points, dmitri->GetCaptures(), w.server.GetTeamCaptures(7),
                              ctf->GetScoringTeam(), ctf->GetTeamFlag(0),
                              w.server.Count(int(GameMessage::MissionItemRemoved)) - removed),
              std::make_tuple(false, false, 1, 10, 10, 1, 1, 7, static_cast<MissionItem*>(nullptr), 1));
    // Everything said so far; Russia's banner, both base flags on the map.
    std::string told;
    for (const std::u16string& m : w.server.messages)
        told += Util::Narrow(m) + "\n";
    TestSupport::ExpectMatchesGoldenText("game/world/modes/golden", "flag_hud", told + w.Drawn());

    // Every client hears who scored and shows it seven seconds; its scoreboard, captures told, is the server's.
    auto board = [&](GameMod* mode) { return w.hud.calls.clear(), mode->DrawScoreboard(), w.hud.Text(); };
    const std::string served = board(w.Mode());
    CaptureTheFlag clientView;
    w.Run(5.5f); // a time message too
    w.game->SetActiveHandler(&w.client);
    w.Deliver(w.connections[0].get(), &clientView);
    EXPECT_EQ(std::make_tuple(clientView.GetScoringTeam(), board(&clientView)), std::make_tuple(7, served));
    w.game->SetActiveHandler(&w.server);
    std::vector<long> shown; // the banner's alpha in thousandths, fading over its last half second; -1 gone
    for (float dt : {6.4f, 0.35f, 0.3f})
        clientView.CheckLimits(dt),
            shown.push_back(clientView.GetScoringTeam() == 7 ? std::lround(clientView.GetBannerAlpha() * 1000) : -1);
    shown.push_back(std::lround(clientView.GetTimeLeft() * 100)); // its clock runs on the server's limit
    EXPECT_EQ(shown, (std::vector<long>{700, 350, -1, 10785}));

    // With both flags out, the dropped one still hands over its own team's flag.
    EXPECT_TRUE(boris->TakeMissionItem(finFlag));
    EXPECT_TRUE(anna->TakeMissionItem(rusFlag));
    w.Kill(boris, anna);
    EXPECT_FALSE(dmitri->TakeMissionItem(ItemsOfType(MissionItem::DroppedFinnish).at(0)));
    EXPECT_EQ(dmitri->GetMissionItemCount(), 1);
    // A team change drops what the player carries, and says so.
    w.server.ChangeTeam(anna, 2);
    EXPECT_EQ(std::make_tuple(anna->GetMissionItemCount(), ItemsOfType(MissionItem::DroppedRussian).size(),
                              std::vector<std::u16string>(w.server.messages.end() - 2, w.server.messages.end())),
              std::make_tuple(0, size_t(1),
                              std::vector<std::u16string>{u"Player Anna dropped russian flag",
                                                          u"Player Anna changed team to Russia"}));

    w.Run(200.0f);
    EXPECT_EQ(std::make_tuple(w.server.levelStarts, std::lround(w.Mode()->GetElapsedTime() * 5)),
              std::make_tuple(1, 600L));
}

TEST(CaptureTheFlag, AnyoneTakesItemsInTeamDeathmatchAndADroppedFlagTakenIsNeverCarried)
{
    ModeWorld w(0);
    DefineFlagLevel(w);
    MissionItem* finFlag = Place(kFlagFin, 100.0f, 100.0f);
    Player* anna = w.Join(u"Anna", 1);
    EXPECT_TRUE(anna->TakeMissionItem(finFlag));
    w.Kill(anna, nullptr);
    std::vector<MissionItem*> dropped = ItemsOfType(MissionItem::DroppedFinnish);
    ASSERT_EQ(dropped.size(), 1u);
    // It goes away on pick-up: listing it would leave a dangling carried item.
    EXPECT_TRUE(anna->TakeMissionItem(dropped[0]));
    EXPECT_EQ(anna->GetMissionItemCount(), 0);
    EXPECT_TRUE(ItemsOfType(MissionItem::DroppedFinnish).empty());
}
