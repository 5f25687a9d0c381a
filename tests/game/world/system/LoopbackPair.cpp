/*
 * Pairs the fixture's server game with a second GameSystem and World that join it as a client over
 * loopback. Services() is one global, and serverSide and clientSide hold its two snapshots.
 * ServerSide() and ClientSide() switch between them before either game is touched. Calls go
 * constructor, Start, then Run; the destructor tears the client down and puts back the server
 * handler it replaced.
 */
#include "LoopbackPair.h"

#include "engine/net/IConnection.h"

#include <unistd.h>

namespace StateTest {

// The viewer is handed to each new connection as its player object, placed at the given view
// position.
LoopbackPair::LoopbackPair(Engine* engine, ResourceManager* resources, GameSystem* serverGame, float viewX, float viewY)
    : engine_(engine), resources_(resources), serverGame_(serverGame), oldServer_(serverGame->GetServerHandler()),
      viewer_(kStartPoint)
{
    viewer_.SetPositionAngle(viewX, viewY, 0);
    serverGame_->SetHandlers(&loopServer, serverGame_->GetClientHandler());
}

bool LoopbackPair::Start(const char16_t* level)
{
    // Port 0 is passed here; the port in use is read back from GetServerPort before connecting.
    if (!serverGame_->StartServer(0) || !serverGame_->LoadLevel(level))
        return false;
    // The server snapshot is taken before the client GameSystem is built, and clientSide is
    // captured after it.
    serverSide = Services(), clientWorld_ = std::make_unique<World>(resources_);
    clientGame = new GameSystem(engine_, clientWorld_.get(), resources_, nullptr, nullptr);
    clientSide = Services();
    // Drawing stays the server side's (it has the renderer).
    clientSide.renderer = nullptr, clientSide.spritePainter = nullptr, clientSide.particlePainter = nullptr;
    // Writes the stripped client snapshot back, so the client side never reaches the server's
    // painters.
    Services() = clientSide;
    client.reset(engine_->CreateClient());
    sides_.AddClient(client.get());
    loopClient.client = client.get();
    client->SetListener(clientGame);
    clientGame->SetHandlers(nullptr, &loopClient);
    clientGame->SetActiveHandler(&loopClient);
    const int port = engine_->GetMasterServerUpdater().GetServerPort();
    if (!client->Connect(u"127.0.0.1", port, nullptr))
        return false;
    ServiceSides::Held held = sides_.Hold();
    // The client loads the level itself; Start gives that result, not whether the connection has
    // finished.
    return clientGame->LoadLevel(level);
}

bool LoopbackPair::Run(const std::function<bool()>& done)
{
    // At most 500 steps of 0.02 s each, which is 10 s of game time with a 2 ms real sleep per
    // step. The server steps first, then the client. The client side stays active, so done() reads
    // client state.
    for (int i = 0; i < 500; ++i) {
        ServerSide();
        MPAPI::IServer* server = loopServer.GetServer();
        server->Update(0.02f);
        // Every connection that joins gets the viewer and has streaming turned on.
        if (MPAPI::IConnection* joined = server->NextNewConnection()) {
            joined->SetPlayerObject(&viewer_);
            joined->SetStreaming(true);
        }
        serverGame_->Update(0.02f);
        ClientSide();
        client->Update(0.02f);
        clientGame->Update(0.02f);
        if (done())
            return true;
        usleep(2000);
    }
    return false;
}

// Client teardown happens only if Start got far enough to build clientGame. The server handler is
// restored in every case.
LoopbackPair::~LoopbackPair()
{
    if (clientGame) {
        ClientSide();
        {
            ServiceSides::Held held = sides_.Hold();
            // The client game is deleted while its own services are active and sides_ is held.
            delete clientGame;
        }
        sides_.RemoveClient(client.get());
        client.reset();
        ServerSide();
    }
    serverGame_->SetHandlers(oldServer_, serverGame_->GetClientHandler());
}

} // namespace StateTest
