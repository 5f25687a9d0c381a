#include "ModeFixture.h"
#include "game/world/resources/RecordingRenderer.h"

#include "game/world/modes/TeamDM.h"
#include "game/world/net/GameMessage.h"

#include <cstring>
#include <tuple>

using namespace modetest;

namespace {

// The payloads of the messages of that type in a connection's byte stream.
std::vector<std::vector<uint8_t>> Payloads(const std::vector<uint8_t>& bytes, GameMessage type)
{
    std::vector<std::vector<uint8_t>> found;
    for (size_t at = 0, n = 0; at + 4 <= bytes.size(); at += 4 + n) {
        n = size_t(bytes[at + 2] | bytes[at + 3] << 8);
        if ((bytes[at] | bytes[at + 1] << 8) == int(type))
            found.emplace_back(bytes.begin() + long(at) + 4, bytes.begin() + long(at + 4 + n));
    }
    return found;
}

float FloatAt(const std::vector<uint8_t>& payload, int n)
{
    float v = -1.0f;
    std::memcpy(&v, &payload[4 * size_t(n)], 4);
    return v;
}

} // namespace

// Each team's respawn wait ends with the level it began in.
TEST(TeamDM, RespawnWaitsEndWithTheirLevel)
{
    ModeWorld w(0);
    w.Options().SetServerBalanced(false);
    w.Mode()->Start();
    Player *anna = w.Join(u"Anna", 1), *boris = w.Join(u"Boris", 2);
    for (auto [name, choice] : {std::pair{u"Vera", 1}, {u"Aino", 1}, {u"Dmitri", 2}, {u"Ivan", 2}})
        w.Join(name, choice);
    w.Run(61.0f), w.Kill(boris, anna), w.Kill(anna, boris);
    ASSERT_FALSE(w.Mode()->CanRespawn(boris) || w.Mode()->CanRespawn(anna));
    w.Mode()->Start();
    EXPECT_TRUE(w.Mode()->CanRespawn(boris) && w.Mode()->CanRespawn(anna));
}

TEST(TeamDM, MatchScoredOnlyOnTheServerPlaysToTheFragLimitThenTwentySecondsOfGameOver)
{
    DrawnMode w(0);
    w.Limits(10, 3, 0);
    w.Options().SetServerBalanced(false);
    w.Mode()->Start();
    Player* anna = w.Join(u"Anna", 1);
    Player* boris = w.Join(u"Boris", 2);
    Player* vera = w.Join(u"Vera", 2);
    w.Join(u"Dmitri", 2);
    ASSERT_NE(dynamic_cast<TeamDM*>(w.Mode()), nullptr);
    EXPECT_EQ(std::make_tuple(boris->GetTeam(), w.server.messages[0], w.server.messages[1]),
              std::make_tuple(7, u"Playing team death match", u"Player Anna entered the game"));

    w.Run(61.0f);
    EXPECT_EQ(w.Mode()->GetPhase(), 1);
    // Time messages every five seconds carry the time left and the limit.
    auto times = Payloads(w.connections[0]->sent, GameMessage::GameModeTime);
    EXPECT_TRUE(times.size() == 11 || times.size() == 12);
    EXPECT_NEAR(FloatAt(times.back(), 0), 540.0f, 5.5f);
    EXPECT_EQ(
        std::make_pair(Payloads(w.connections[0]->sent, GameMessage::GameModeData).size(), FloatAt(times.back(), 1)),
        std::make_pair(size_t(1), 600.0f));

    // A client hears of deaths too: it keeps no score and says nothing.
    w.game->SetActiveHandler(&w.client);
    w.Mode()->OnKill(boris, anna, 0, -1);
    w.Mode()->AwardFrag(anna);
    w.game->SetActiveHandler(&w.server);
    w.Kill(boris, anna, true);
    EXPECT_EQ(w.server.notices, std::vector<std::u16string>{u"Anna killed Boris with head shot"});
    // Russia still has a living player, so its respawns wait.
    EXPECT_FALSE(w.Mode()->CanRespawn(boris));
    w.Kill(vera, anna);
    w.Run(11.0f);
    EXPECT_EQ(std::make_pair(w.Mode()->CanRespawn(vera), w.Mode()->IsGameOver()), std::make_pair(true, false));
    w.Kill(anna, anna);
    const int fragsAfterSuicide = anna->GetFrags();
    w.Kill(boris, anna);
    w.Kill(vera, anna);
    const FakeScores& annas = w.ScoresOf(anna);
    EXPECT_EQ(
        std::make_tuple(w.server.notices, fragsAfterSuicide, anna->GetFrags(), annas.frags, annas.points, annas.deaths,
                        annas.suicides, w.ScoresOf(boris).deaths),
        std::make_tuple(std::vector<std::u16string>{u"Anna killed Boris with head shot", u"Anna killed Vera",
                                                    u"Anna did suicide", u"Anna killed Boris", u"Anna killed Vera"},
                        1, 3, 4, 4, 1, 1, 2));

    // Game over at once, the next level twenty seconds later.
    std::vector<int> over;
    for (float seconds : {0.1f, 19.5f, 1.0f})
        w.Run(seconds), over.push_back(w.Mode()->IsGameOver() * 10 + w.server.levelStarts);
    EXPECT_EQ(over, (std::vector<int>{10, 10, 11}));
    TestSupport::ExpectMatchesGoldenText("game/world/modes/golden", "team_result", w.Drawn());
}

// Either team's frags, summed over its players, end the match at the team
// frag limit and not one before; the other team's frags are not added.
TEST(TeamDM, EitherTeamEndsTheMatchAtTheTeamFragLimit)
{
    for (int scoring : {1, 2}) {
        ModeWorld w(0);
        w.Limits(0, 0, 3);
        w.Options().SetServerBalanced(false);
        w.Mode()->Start();
        Player *a = w.Join(u"Anna", scoring), *b = w.Join(u"Aino", scoring);
        Player *foe = w.Join(u"Boris", 3 - scoring), *mate = w.Join(u"Vera", 3 - scoring);
        w.Kill(foe, a), w.Kill(foe, b), w.Kill(a, foe), w.Kill(b, mate);
        w.Run(0.1f);
        EXPECT_FALSE(w.Mode()->IsGameOver()) << "two each: " << scoring;
        w.Mode()->AwardFrag(b); // a frag awarded counts as one taken, in his record too
        w.Run(0.1f);
        EXPECT_EQ(std::make_tuple(w.Mode()->IsGameOver(),
                                  std::u16string(static_cast<TeamDM*>(w.Mode())->GetResultImage()), w.ScoresOf(b).frags,
                                  w.ScoresOf(b).points, b->GetFrags()),
                  std::make_tuple(true, std::u16string(scoring == 1 ? u"gui/finland_wins.png" : u"gui/russia_wins.png"),
                                  2, 2, 2));
    }
    // A limit of one ends the match at the first frag, on a client too.
    ModeWorld w(0);
    w.Limits(0, 0, 1);
    w.Mode()->Start();
    Player *foe = w.Join(u"Boris", 2), *anna = w.Join(u"Anna", 1);
    w.Kill(foe, anna);
    w.Run(0.1f);
    w.game->SetActiveHandler(&w.client);
    TeamDM view;
    w.Deliver(w.connections[1].get(), &view);
    view.CheckLimits(0.1f);
    EXPECT_EQ(std::make_pair(w.Mode()->IsGameOver(), view.IsGameOver()), std::make_pair(true, true));
}

// A balance asked for once lasts while the teams differ by two or more:
// the next of the larger side to spawn goes over, then it ends.
TEST(TeamDM, ABalanceAskedOnceMovesASpawningPlayerUntilTheTeamsAreEven)
{
    ModeWorld w(0);
    w.Options().SetServerBalanced(false);
    w.Mode()->Start();
    Player *anna = w.Join(u"Anna", 1), *aino = w.Join(u"Aino", 1), *aku = w.Join(u"Aku", 1);
    w.Join(u"Boris", 2);
    EXPECT_TRUE(w.Mode()->ToggleBalance());
    std::vector<int> pending;
    for (Player* p : {anna, aino}) {
        w.Run(0.1f);
        pending.push_back(w.Mode()->IsBalancePending());
        w.Mode()->SpawnPlayer(p);
    }
    EXPECT_EQ(std::make_tuple(pending, anna->GetTeam(), aino->GetTeam(), aku->GetTeam()),
              std::make_tuple(std::vector<int>{1, 0}, 7, 0, 0));
    // Two Russians too many: the next to spawn goes over, and it ends.
    Player* bella = w.Join(u"Bella", 2);
    w.Join(u"Bogdan", 2);
    EXPECT_TRUE(w.Mode()->ToggleBalance());
    w.Run(0.1f);
    w.Mode()->SpawnPlayer(bella);
    w.Run(0.1f);
    EXPECT_EQ(std::make_tuple(bella->GetTeam(), w.Mode()->IsBalancePending()), std::make_tuple(0, false));
    // A balanced server lets nobody onto the larger side, nor over to one as large as his own.
    w.Options().SetServerBalanced(true);
    GameMod* mode = w.Mode();
    mode->SetPlayerTeam(aku, 2, false, false); // three against three
    Player *boleslav = w.Join(u"Boleslav", 0), *bohdan = w.Join(u"Bohdan", 0);
    mode->SetPlayerTeam(boleslav, 2, false, false);
    mode->SetPlayerTeam(bohdan, 2, false, false); // four Russians to three Finns
    mode->SetPlayerTeam(boleslav, 1, false, false);
    mode->SetPlayerTeam(bohdan, 1, false, false); // four Finns to three Russians
    EXPECT_EQ(std::make_tuple(aku->GetTeam(), boleslav->GetTeam(), bohdan->GetTeam()),
              std::make_tuple(0, 0, int(Player::kNoTeam)));
}

// Each phase tells the master the average of the players counted so far and
// a bonus for the ranked among those playing now.
TEST(TeamDM, MatchEndsByTimeWithPhasesAndAKeptPlayedTime)
{
    RecordingEngine engine;
    ModeWorld w(0, &engine);
    w.Limits(2, 0, 0);
    w.Mode()->Start();
    Player* anna = w.Join(u"Anna", 1);
    auto joinRanked = [&](const char16_t* name, int rank) {
        Player* p = w.Join(name, 2);
        w.ScoresOf(p).rank = rank;
        p->Update(0.01f);
    };
    w.ScoresOf(anna).rank = 2;
    joinRanked(u"Boris", 6);
    // A minute alive counts once it is whole.
    for (int i = 0; i < 1195; ++i)
        anna->Update(0.05f);
    EXPECT_EQ(w.ScoresOf(anna).round, (std::array<int, 3>{0, 0, 0}));
    for (int i = 0; i < 10; ++i)
        anna->Update(0.05f);
    EXPECT_EQ(w.ScoresOf(anna).round, (std::array<int, 3>{1, 0, 1})) << "present and alive";
    w.Run(30.0f);
    EXPECT_EQ(w.Mode()->GetPhase(), 0) << "the first phase lasts a minute";
    // A limit raised mid-match keeps the half minute played.
    w.Options().SetServerTimeLimit(3);
    w.Run(0.1f);
    EXPECT_NEAR(w.Mode()->GetTimeLeft(), 149.9f, 0.05f);
    w.Run(30.0f);
    joinRanked(u"Vera", 1);
    w.Run(30.0f);
    joinRanked(u"Dmitri", 7);
    // Over at the limit, the next level twenty seconds later.
    std::vector<int> over;
    for (float seconds : {69.0f, 1.0f, 19.5f, 1.0f})
        w.Run(seconds), over.push_back(w.Mode()->IsGameOver() * 10 + w.server.levelStarts);
    EXPECT_EQ(std::make_tuple(over, engine.weights),
              std::make_tuple(std::vector<int>{0, 10, 10, 11}, "0.00 0.000\n2.00 0.030\n2.50 0.030\n3.00 0.050\n"));
}

TEST(TeamDM, ClientLearnsTheServersLimitsAtEveryLevel)
{
    ModeWorld w(0);
    // The server plays to 32 frags without a time limit; the clients' own says 20 minutes.
    w.Limits(0, 32, 0);
    Player* anna = w.Join(u"Anna", 1);
    w.Join(u"Boris", 2);
    w.connections[0]->sent.clear();
    // A later level: the joined client learns the limits from its start.
    w.Mode()->Start();
    w.Run(6.0f);
    anna->AddFrags(12);

    w.game->SetActiveHandler(&w.client);
    w.Options().SetServerTimeLimit(20);
    TeamDM clientMode;
    clientMode.Restart();
    EXPECT_EQ(w.Deliver(w.connections[0].get(), &clientMode), 2);
    EXPECT_EQ(std::make_pair(clientMode.GetReceivedFragLimit(), clientMode.GetTimeLimit()), std::make_pair(32, 0.0f));
    for (int i = 0; i < 100; ++i)
        clientMode.CheckLimits(0.1f);
    EXPECT_FALSE(clientMode.IsGameOver());

    // A client that made its mode only after fetching the level missed 2002.
    TeamDM late;
    late.Restart();
    w.game->SetActiveHandler(&w.server);
    w.Run(5.5f);
    w.game->SetActiveHandler(&w.client);
    EXPECT_EQ(w.Deliver(w.connections[0].get(), &late), 1);
    EXPECT_EQ(late.GetReceivedFragLimit(), 32);
    anna->AddFrags(20);
    clientMode.CheckLimits(0.1f);
    EXPECT_TRUE(clientMode.IsGameOver());

    // A server of old sends only the time left; a short one reads as 0.
    TeamDM older;
    older.Restart();
    GamePacket p;
    p.SetReceived(uint16_t(GameMessage::GameModeTime), 0);
    EXPECT_EQ((std::tuple{older.HandleMessage(nullptr, &p), older.IsWaitingForTime(), older.GetTimeLeft(),
                          older.GetTimeLimit()}),
              std::make_tuple(true, false, 0.0f, 1200.0f));
}

// The score weight's rank bonus reads the ranks of the player table: each
// the rank the master gave the player's account.
TEST(TeamDM, PlayerTableCarriesTheAccountsRankAndItsScoreboardFitsAWideFont)
{
    DrawnMode w(0);
    Player* anna = w.Join(u"Aleksanteri", 1);
    w.ScoresOf(anna).rank = 6;
    anna->Update(0.01f);
    EXPECT_EQ(w.server.GetPlayerRankAt(0), 6);

    w.Join(u"Bot2", 1), w.Join(u"Vladimir", 2);
    w.hud.wide = 16;
    TestSupport::ExpectMatchesGoldenText("game/world/modes/golden", "wide_scoreboard", w.Drawn());
}
