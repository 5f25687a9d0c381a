/*
 * Builds the client's game state without a window in its own game folder, and derives test levels
 * from the shipped ones. The constructor links the build tree's data into the folder, makes the
 * engine there and loads the four definition scripts. Only after that does it build the world, the
 * game state and the client handler. It sets ok_ last, so any early return leaves Ok() false.
 * MakeLevel, WithoutDoors and StartsFacing each hand a change to RewriteShipped, which reads the
 * shipped bytes, applies the change and writes the level out again with the loaded definitions.
 */
#include "HeadlessGame.h"

#include "bench/GameBenchSupport.h"
#include "engine/files/IFile.h"
#include "engine/files/IFileManager.h"
#include "game/world/map/LevelFile.h"
#include "game/world/resources/IResource.h"
#include "game/world/resources/ParameterRecord.h"
#include "game/world/resources/ResourceClass.h"
#include "game/world/resources/ResourceScript.h"
#include "game/world/state/WorldServices.h"
#include "support/TestSupport.h"

#include <unistd.h>

#include <random>

namespace TestGame {

namespace {

std::vector<uint8_t> FileBytes(IFile* file)
{
    // A negative size counts as zero. A short read empties the vector, so callers get no bytes
    // rather than part of them.
    std::vector<uint8_t> bytes(size_t(file->GetSize() > 0 ? file->GetSize() : 0));
    // Reads from the start, whatever position writing left behind.
    file->Seek(0);
    if (!bytes.empty() && file->Read(bytes.data(), int(bytes.size())) != int(bytes.size()))
        bytes.clear();
    return bytes;
}

} // namespace

HeadlessGame::HeadlessGame(const std::string& gameDir) : dir_(gameDir)
{
    TestSupport::MakeDirs(File("levels"));
    for (const char* entry : {"gfx", "sfx", "blocks.cfg", "objects.cfg", "items.cfg", "weapons_fin_vs_rus.cfg"}) {
        std::string from = std::string(VORNHAL_BUILD_DIR) + "/" + entry;
        // An entry already in the folder is kept. A link that fails returns before the engine
        // exists, which leaves ok_ false.
        if (access(File(entry).c_str(), F_OK) != 0 && symlink(from.c_str(), File(entry).c_str()) != 0)
            return;
    }
    {
        // The engine is made with the game folder as working directory for as long as this scope
        // lasts, so it is made where the linked data lies.
        TestSupport::ScopedChdir in(dir_);
        engine_ = std::make_unique<Engine>();
    }
    resources_ = std::make_unique<GameBench::HeadlessResources>(engine_.get());
    // Each script loads into the shared resource manager. A failure returns with nothing further
    // built and Ok() false.
    for (const char16_t* name : {u"blocks.cfg", u"items.cfg", u"objects.cfg", u"weapons_fin_vs_rus.cfg"}) {
        ResourceScript script(resources_.get(), engine_->GetFileManager());
        if (!script.Load(name))
            return;
    }
    // The index is built once all four scripts are in, before the world and the game state are
    // made from the resources.
    resources_->BuildIndex();
    world_ = std::make_unique<World>(resources_.get());
    game_ = std::make_unique<GameSystem>(engine_.get(), world_.get(), resources_.get(), nullptr, nullptr);
    resources_->ApplyItemDefinitions(Services().weapons);
    handler_ = std::make_unique<ClientHandler>(game_.get());
    game_->SetHandlers(nullptr, handler_.get());
    ok_ = true;
}

HeadlessGame::~HeadlessGame()
{
    // The handler is stopped and detached from the game before anything is freed. The members then
    // go in reverse order of making: the game first, then the handler, world, resources and
    // engine.
    if (handler_)
        handler_->Stop();
    if (game_)
        game_->SetActiveHandler(nullptr);
    game_.reset();
    handler_.reset();
    world_.reset();
    resources_.reset();
    engine_.reset();
}

std::vector<uint8_t> HeadlessGame::ShippedLevel(const std::string& name)
{
    return TestSupport::ReadAll(std::string(VORNHAL_BUILD_DIR) + "/levels/" + name);
}

std::vector<uint8_t> HeadlessGame::RewriteShipped(const std::string& shipped,
                                                  const std::function<void(LevelContents&)>& change)
{
    IFileManager* files = engine_->GetFileManager();
    std::vector<uint8_t> original = ShippedLevel(shipped);
    // The shipped bytes are copied into a memory file of their exact size, so ReadLevel reads them
    // through the engine's file interface.
    std::unique_ptr<IFile> in(files->CreateMemoryFile(int(original.size())));
    in->Write(original.data(), int(original.size()));
    in->Seek(0);
    LevelContents level;
    // A shipped level that is missing gives no bytes and is refused before reading.
    if (original.empty() || !ReadLevel(in.get(), resources_.get(), &level))
        return {};
    change(level);
    // The changed cells go into a fresh World because WriteLevel takes a world. The game's own
    // world_ is left as it was.
    World world(resources_.get());
    level.world.ApplyTo(world);
    // Room for the original bytes, a picture that may have grown, and 4096 bytes more.
    std::unique_ptr<IFile> out(files->CreateMemoryFile(int(original.size() + level.picture.size() + 4096)));
    if (!WriteLevel(out.get(), files, level.header, level.picture, world, level.objects, level.lights, nullptr))
        return {};
    return FileBytes(out.get());
}

std::vector<uint8_t> HeadlessGame::MakeLevel(const std::string& shipped, size_t size, uint32_t seed)
{
    // The picture is sized so the whole level reaches at least size. For example, a 50000-byte
    // shipped level with size 200000 gets a 150000-byte picture. A size at or below the original
    // still gets a one-byte picture.
    const size_t original = ShippedLevel(shipped).size();
    return RewriteShipped(shipped, [&](LevelContents& level) {
        // The same seed gives the same picture bytes, each the low byte of one draw.
        std::mt19937 random(seed);
        level.picture.assign(size > original ? size - original : 1, 0);
        for (uint8_t& b : level.picture)
            b = uint8_t(random());
    });
}

std::vector<uint8_t> HeadlessGame::WithoutDoors(const std::string& shipped)
{
    return RewriteShipped(shipped, [&](LevelContents& level) {
        std::vector<LevelObject> kept;
        for (const LevelObject& o : level.objects) {
            IResource* definition = resources_->GetById(o.definitionId);
            // Objects whose definition is not found are kept.
            if (!definition || definition->GetClassId() != ResourceClass::Door)
                kept.push_back(o);
        }
        level.objects = kept;
    });
}

std::vector<uint8_t> HeadlessGame::StartsFacing(const std::string& shipped, float dx, float dy)
{
    return RewriteShipped(shipped, [&](LevelContents& level) {
        // A start point's team is its definition's "team_id", 1 the first.
        auto team = [&](const LevelObject& o) {
            IResource* definition = resources_->GetById(o.definitionId);
            if (!definition || definition->GetClassId() != ResourceClass::StartPoint)
                return 0;
            const ParameterRecord* record = definition->FindItem(u"team_id");
            const ParameterValue* value = record ? record->Value(0) : nullptr;
            return value && value->type == ParameterValue::Integer ? value->integer : 1;
        };
        level.picture.clear(); // a player draws it himself
        const LevelObject* first = nullptr;
        // The first team-1 start point in object order is the anchor.
        for (const LevelObject& o : level.objects)
            if (!first && team(o) == 1)
                first = &o;
        // With no team-1 start point the objects stay as they were, and only the picture is gone.
        if (!first)
            return;
        const float x = first->x, y = first->y;
        for (LevelObject& o : level.objects)
            if (team(o) > 0) {
                // Every team-1 start point is stacked on the anchor, and every other team's start
                // point on the anchor moved by (dx, dy). For example, an anchor at (320, 640) with
                // dx 200 and dy 0 puts team 2 at (520, 640).
                o.x = team(o) == 1 ? x : x + dx;
                o.y = team(o) == 1 ? y : y + dy;
            }
    });
}

} // namespace TestGame
