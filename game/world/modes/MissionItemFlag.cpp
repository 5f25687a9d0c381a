/*
 * Runs a capturable flag. On the serving side, Update picks one live player near the flag's centre
 * and cancels the attempt when a player of another team is also near. It raises progress_ until
 * Capture hands the flag to the capturer's team and tells a KingOfTheHill mode. The field table
 * replicates position, progress, team, capturer and ownership, and OnNetUpdate keeps the received
 * values in range. ResetToStart takes the starting team from type_, and ShapeQuad draws that
 * team's picture.
 */
#include "game/world/modes/MissionItemFlag.h"

#include "engine/render/ITexture.h"
#include "game/world/geometry/Quad.h"
#include "game/world/modes/KingOfTheHill.h"
#include "game/world/objects/ObjectContacts.h"
#include "game/world/objects/ObjectKind.h"
#include "game/world/objects/ObjectView.h"
#include "game/world/player/Player.h"
#include "game/world/resources/CommonMedia.h"
#include "game/world/resources/IResource.h"
#include "game/world/resources/IResourceManager.h"
#include "game/world/state/IGameState.h"
#include "game/world/state/ObjectManager.h"
#include "game/world/state/WorldQueries.h"
#include "game/world/state/WorldServices.h"

#include <cmath>

namespace {

// Null when the resource manager, the named resource or its image is absent.
ITexture* ImageOf(const char16_t* resourceName)
{
    IResourceManager* resources = Services().resources;
    IResource* resource = resources ? resources->GetByName(resourceName) : nullptr;
    return resource ? resource->GetImage() : nullptr;
}

// The object as a Player only when it is of the player kind and alive; null for anything else,
// including a null object.
Player* LivePlayer(Object* object)
{
    if (!object || object->GetKind() != ObjectKind::Player || !object->IsAlive())
        return nullptr;
    return static_cast<Player*>(object);
}

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

} // namespace

MissionItemFlag::MissionItemFlag(int definitionId) : MissionItem(definitionId)
{
    // Looked up once; when either is null, ShapeQuad falls back to the item's own image.
    finnishImage_ = ImageOf(u"finland flag");
    russianImage_ = ImageOf(u"russian flag");
}

const MPAPI::FieldRecord* MissionItemFlag::GetFieldTable()
{
    static const MPAPI::FieldRecord table[] = {
        {MPAPI::kFieldFloat, OffsetOf(&x_), 0, 0, 0},    {MPAPI::kFieldFloat, OffsetOf(&y_), 0, 0, 0},
        {MPAPI::kFieldWord, OffsetOf(&angle_), 0, 0, 0}, {MPAPI::kFieldWord, OffsetOf(&progress_), 0, 0, 0},
        {MPAPI::kFieldInt32, OffsetOf(&team_), 0, 0, 0}, {MPAPI::kFieldInt32, OffsetOf(&capturer_), 0, 0, 0},
        {MPAPI::kFieldBool, OffsetOf(&owned_), 0, 0, 0}, {MPAPI::kFieldEnd},
    };
    return table;
}

void MissionItemFlag::LoadProperties()
{
    MissionItem::LoadProperties();
    // Runs after the base load, so progress, timer and capturer restart and the owning team is
    // taken again from type_.
    ResetToStart();
}

void MissionItemFlag::OnNetUpdate()
{
    MissionItem::OnNetUpdate();
    // Whatever arrived, positions stay finite and the bar stays on its scale.
    x_ = Finite(x_);
    y_ = Finite(y_);
    angle_ = Finite(angle_);
    // The comparisons also turn NaN into 0: 0.5 stays, while 1.0, -0.2 and NaN all become 0.
    progress_ = progress_ > 0.0f && progress_ < 1.0f ? progress_ : 0.0f;
}

void MissionItemFlag::ResetToStart()
{
    progress_ = 0.0f;
    timer_ = 0.0f;
    capturer_ = 0;
    // Team -1 means no owner, so owned_ is 1 only for a Finnish start (team 0) or a Russian start
    // (team 7).
    team_ = type_ == Finnish ? 0 : type_ == Russian ? 7 : -1;
    owned_ = team_ != -1 ? 1 : 0;
}

void MissionItemFlag::GetCentre(float* x, float* y)
{
    ITexture* image = definition_ ? definition_->GetImage() : nullptr;
    *x = x_ + (image ? image->GetWidth() / 2.0f : 0.0f);
    *y = y_ + (image ? image->GetHeight() / 2.0f : 0.0f);
}

void MissionItemFlag::Update(float dt)
{
    if (!IsServing())
        return;
    IGameState* game = Services().game;
    GameMod* mode = game ? game->GetGameMode() : nullptr;
    KingOfTheHill* hill = dynamic_cast<KingOfTheHill*>(mode);
    if ((mode && mode->IsGameOver()) || (hill && hill->IsShowingRoundWin())) {
        capturer_ = 0;
        progress_ = timer_ = 0.0f;
        return;
    }
    ObjectManager* objects = Services().objects;
    if (!objects)
        return;
    float cx, cy;
    GetCentre(&cx, &cy);
    auto inReach = [&](Object* p) { return std::fabs(p->GetX() - cx) < kReach && std::fabs(p->GetY() - cy) < kReach; };

    // A capturer is kept while alive and within kLeash of the centre by straight-line distance,
    // though reach for newcomers is a square of half-side kReach.
    Player* capturer = capturer_ ? LivePlayer(objects->FindObject(capturer_)) : nullptr;
    if (capturer && std::hypot(capturer->GetX() - cx, capturer->GetY() - cy) > kLeash)
        capturer = nullptr;
    if (!capturer) {
        // The first live player in reach, in Players() order, decides: when that player is already
        // on the flag's team, nobody captures, even if an enemy is also in reach.
        for (Object* object : objects->Players()) {
            Player* p = LivePlayer(object);
            if (p && inReach(p)) {
                if (p->GetTeam() != team_)
                    capturer = p;
                break;
            }
        }
    }
    int helpers = 0;
    if (capturer) {
        // Every other live player in reach either helps, being on the capturer's team, or
        // contests; one contester clears the capturer.
        for (Object* object : objects->Players()) {
            Player* p = LivePlayer(object);
            if (!p || p == capturer || !inReach(p))
                continue;
            if (p->GetTeam() != capturer->GetTeam()) {
                capturer = nullptr; // contested
                break;
            }
            ++helpers;
        }
    }
    const int32_t previous = capturer_;
    capturer_ = capturer ? capturer->GetNetworkId() : 0;
    // A capturer who takes over from one who left starts from nothing: the
    // time stood there is nobody else's.
    if (!capturer || capturer_ != previous)
        progress_ = timer_ = 0.0f;
    if (!capturer)
        return;
    timer_ += dt;
    // Each helper adds a fixed second's worth rather than a rate: with timer_ at 2 and one helper,
    // progress_ is 3 / kCaptureSeconds.
    progress_ = (timer_ + helpers) / kCaptureSeconds;
    if (progress_ >= 1.0f)
        Capture(capturer);
}

void MissionItemFlag::Capture(Object* capturer)
{
    Player* player = static_cast<Player*>(capturer);
    // Kept before team_ changes, so the announcement receives the team that lost the flag.
    const int previousTeam = team_;
    progress_ = timer_ = 0.0f;
    owned_ = 1;
    capturer_ = 0;
    IGameState* game = Services().game;
    if (KingOfTheHill* hill = dynamic_cast<KingOfTheHill*>(game ? game->GetGameMode() : nullptr))
        hill->AnnounceCapture(player, previousTeam);
    team_ = player->GetTeam();
}

// The team's picture stretched over the size of the item's own.
void MissionItemFlag::ShapeQuad(Quad* quad, ITexture* image)
{
    ITexture* shown = image;
    if (owned_ && team_ == 0 && finnishImage_)
        shown = finnishImage_;
    else if (owned_ && team_ == 7 && russianImage_)
        shown = russianImage_;
    // image is dereferenced and must be non-null; its size sets the right and bottom edges after
    // SetFromTexture, overriding the team picture's own size.
    quad->SetFromTexture(shown);
    quad->topRight.x = quad->bottomRight.x = float(image->GetWidth());
    quad->bottomLeft.y = quad->bottomRight.y = float(image->GetHeight());
}
