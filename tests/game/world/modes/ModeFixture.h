#pragma once

// A serving game state on an empty map whose handler keeps what it sent:
// bytes per joined connection, notices, level starts.
#include "game/shell/protocol/MemoryConnection.h"
#include "game/world/map/World.h"
#include "game/world/modes/GameMod.h"
#include "game/world/objects/MissionItem.h"
#include "game/world/player/Player.h"
#include "game/world/resources/CommonMedia.h"
#include "game/world/resources/ObjectResource.h"
#include "game/world/resources/RecordingRenderer.h"
#include "game/world/resources/ResourceClass.h"
#include "game/world/resources/ResourceManager.h"
#include "game/world/state/ObjectManager.h"
#include "game/world/state/WorldServices.h"
#include "game/world/system/GameSystem.h"
#include "game/world/system/ObjectFactory.h"
#include "support-game/RecordingHandlers.h"
#include "support/EngineFakes.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace modetest {

struct ModeWorld {
    ResourceManager resources;
    std::unique_ptr<World> world;
    std::unique_ptr<GameSystem> game;
    RecordingServer server;
    RecordingClient client;
    std::vector<std::unique_ptr<MemoryConnection>> connections;
    std::vector<std::unique_ptr<FakeScores>> scores;

    // The level's mode made as a level header names it.
    explicit ModeWorld(int mode, IEngine* engine = nullptr) : resources(nullptr, engine, nullptr)
    {
        resources.CreateObjectResource(ResourceClass::Floor)->SetId(1);
        resources.BuildIndex();
        world = std::make_unique<World>(&resources);
        world->Resize(16, 16, 0, 0, 0, 0, -1, -1);
        game = std::make_unique<GameSystem>(engine, world.get(), &resources, nullptr, nullptr);
        game->SetHandlers(&server, &client);
        game->SetActiveHandler(&server);
        game->SetGameMode(CreateGameModeObject(mode));
    }

    GameMod* Mode() { return game->GetGameMode(); }
    GameOptions& Options() { return game->Options(); }
    void Limits(int minutes, int frags, int teamFrags)
    {
        Options().SetServerTimeLimit(minutes), Options().SetServerFragLimit(frags);
        Options().SetServerTeamFragLimit(teamFrags);
    }

    // A client joining over its connection, then taking a team (1, 2); the clients' table lists him too.
    Player* Join(const char16_t* name, int choice)
    {
        connections.push_back(std::make_unique<MemoryConnection>());
        MemoryConnection* c = connections.back().get();
        server.connections.push_back(c);
        Player* p = server.AcceptJoin(c, name, "uid");
        scores.push_back(std::make_unique<FakeScores>());
        p->SetScores(scores.back().get());
        server.ChangeTeam(p, choice);
        client.AddPlayer(p->GetNetworkId(), name, nullptr);
        client.UpdatePlayer(p->GetNetworkId(), -1000.0f, -1000.0f, 0, p->GetTeam(), nullptr);
        return p;
    }
    FakeScores& ScoresOf(Player* p) { return *static_cast<FakeScores*>(p->GetScores()); }

    void Kill(Player* victim, Player* killer, bool headShot = false)
    {
        victim->TakeBulletDamage(1000.0f, 0.0f, killer, victim->GetX(), victim->GetY(), headShot, -1);
        victim->ResetForSpawn();
    }

    // Server frames of 0.1 s until `seconds` have passed or a level starts.
    void Run(float seconds)
    {
        for (int i = 0, starts = server.levelStarts; i < int(seconds * 10.0f + 0.5f) && server.levelStarts == starts;
             ++i)
            Mode()->Update(0.1f);
    }

    // Hands every message a client has been sent so far to `mode`.
    int Deliver(MemoryConnection* c, GameMod* mode)
    {
        MemoryConnection in;
        in.inbound.swap(c->sent);
        int handled = 0;
        while (GamePacket* p = client.ReceiveNext(&in))
            handled += mode->HandleMessage(&in, p) ? 1 : 0;
        return handled;
    }
};

// The HUD as drawn: texts with their place and colour, images as quads.
struct Hud : RecordingRenderer {
    int wide = 0; // a desktop font's pixels a character; 0 for the recorder's
    int GetTextWidth(const char16_t* t) override
    {
        return wide ? wide * int(std::u16string(t).size()) : RecordingRenderer::GetTextWidth(t);
    }
    int GetTextHeight() override { return wide ? wide + 4 : 13; }
    void DrawText(int x, int y, const char16_t* t, int r, int g, int b) override
    {
        calls.push_back({"DrawText " + Util::Narrow(t), {x, y, r, g, b}, {}, {}});
    }
    void DrawScreenQuad(const Quad* q, bool, float alpha) override
    {
        calls.push_back(
            {"DrawScreenQuad", {}, {alpha, q->topLeft.x, q->topLeft.y, q->bottomRight.x, q->bottomRight.y}, {}});
    }
    // Banner, map flags at (10, 20) scaled a quarter across and half down,
    // scoreboard, the flags' own bars; each image file the first time it is drawn.
    std::string Draw(GameMod* mode, RecordingEngine& engine)
    {
        calls.clear(), engine.loads.clear();
        mode->DrawHud();
        mode->DrawMapFlags(10.0f, 20.0f, 0.25f, 0.5f);
        mode->DrawScoreboard();
        Services().objects->ForEachObject([](Object* o) {
            if (auto* item = dynamic_cast<MissionItem*>(o))
                item->DrawIndicator();
        });
        std::string loads;
        for (const RecordingEngine::Load& l : engine.loads)
            loads += "load " + Util::Narrow(l.path) + "\n";
        return loads + Text();
    }
};

// A mode's world whose images all load as one 100 x 40 picture, drawn
// through a recording HUD.
struct DrawnParts {
    RecordingEngine engine;
    FakeTexture image{100, 40};
    Hud hud;
    CommonMedia media;
    DrawnParts() { engine.answer = media.textures[2] = &image; }
};
struct DrawnMode : DrawnParts, ModeWorld {
    explicit DrawnMode(int mode) : ModeWorld(mode, &engine) { game->SetRenderer(&hud), Services().media = &media; }
    std::string Drawn() { return hud.Draw(Mode(), engine); }
};

} // namespace modetest
