/*
 * Runs a fast bullet that moves along its angle at kSpeed and, on the serving side, traces a
 * segment each frame against world tiles, physics bodies and players to deal damage. Update traces
 * once before moving and once after, and deletes the bullet as soon as a trace reports it stopped,
 * or when it is a second old or has flown its range. Damage is scaled by DistanceFactor and, for
 * bodies, by the cover value the physics query reports. Only position and angle are replicated.
 */
#include "game/world/arms/BulletProjectile.h"

#include "engine/core/Random.h"
#include "game/world/arms/ProjectileShared.h"
#include "game/world/map/World.h"
#include "game/world/objects/ObjectKind.h"
#include "game/world/phys/IntersectionPacket.h"
#include "game/world/phys/Object.h"
#include "game/world/phys/PhysicsEngine.h"
#include "game/world/player/Player.h"
#include "game/world/player/PlayerTargets.h"
#include "game/world/resources/IResource.h"
#include "game/world/resources/IResourceManager.h"
#include "game/world/state/ObjectManager.h"
#include "game/world/state/WorldServices.h"

namespace {
constexpr float kRadiansPerDegree = 3.1416f / 180.0f;
constexpr float kMaxCoordinate = 1.0e6f;
} // namespace

BulletProjectile::BulletProjectile(int definitionId) : Object(ObjectKind::Bullet, definitionId) {}

const MPAPI::FieldRecord* BulletProjectile::GetFieldTable()
{
    // Sent once: a client flies the bullet on its own from there.
    static const MPAPI::FieldRecord table[] = {
        {MPAPI::kHeaderReplicated},
        {MPAPI::kFieldFloat, OffsetOf(&x_), 1, 0, 0},
        {MPAPI::kFieldFloat, OffsetOf(&y_), 1, 0, 0},
        {MPAPI::kFieldFloat, OffsetOf(&angle_), 1, 0, 0},
        {MPAPI::kFieldEnd},
    };
    return table;
}

void BulletProjectile::BoundMembers()
{
    // Keeps replicated values within ±1e6 units and ±3600 degrees before they feed cos, sin and
    // movement.
    x_ = Bounded(x_, -kMaxCoordinate, kMaxCoordinate, 0.0f);
    y_ = Bounded(y_, -kMaxCoordinate, kMaxCoordinate, 0.0f);
    angle_ = Bounded(angle_, -3600.0f, 3600.0f, 0.0f);
}

// Gives a stepped falloff from v = 1 - distance / 20: distance 5 gives v 0.75 and factor 1.0, 8
// gives 0.7, 12 gives 0.5, and 14 or more gives the floor of 0.2.
float BulletProjectile::DistanceFactor(float distance)
{
    float v = 1.0f - distance / 20.0f;
    if (v < 0.0f)
        v = 0.0f;
    if (v > 0.7f)
        return 1.0f;
    if (v > 0.5f)
        return 0.7f;
    if (v > 0.3f)
        return 0.5f;
    return 0.2f;
}

void BulletProjectile::Update(float dt)
{
    if (!std::isfinite(dt))
        return;
    BoundMembers();
    age_ += dt;
    // The bullet is deleted before moving if it is a second old or the trace from its current
    // position hit something, and the return is needed because no member may be touched after
    // delete.
    if (age_ >= 1.0f || Trace(dt)) {
        delete this;
        return;
    }
    // Angle 0 points toward negative y: cos(-90°) = 0 and sin(-90°) = -1.
    float a = (angle_ - 90.0f) * kRadiansPerDegree;
    x_ += std::cos(a) * dt * kSpeed;
    y_ += std::sin(a) * dt * kSpeed;
    // A range of 0 or less means the bullet flies until its age or a hit ends it.
    if (range_ > 0.0f) {
        travelled_ += dt * kSpeed;
        if (range_ <= travelled_) {
            delete this;
            return;
        }
    }
    // The second trace starts from the new position, so a hit just ahead is found in the same
    // frame.
    if (Trace(dt))
        delete this;
}

bool BulletProjectile::Trace(float dt)
{
    // Clients never hit anything; false keeps their copy flying.
    if (!IsServing())
        return false;
    float a = (angle_ - 90.0f) * kRadiansPerDegree;
    const float dx = std::cos(a), dy = std::sin(a);
    // The segment reaches 30 units past this frame's step. first keeps that full length for the
    // wall test at the end, after length may have been shortened to the wall.
    float length = dt * kSpeed + 30.0f;
    const float first = length;
    Object* owner = FindPlayerById(ownerId_);
    World* world = Services().world;
    float w = -1.0f;
    int tileX = 0, tileY = 0;
    if (world) {
        float hx, hy;
        int side;
        // w below 0 is treated as no wall on the segment, which is also its value when there is no
        // world.
        w = world->CastRay(&hx, &hy, x_, y_, x_ + dx * length, y_ + dy * length, &tileX, &tileY, &side);
    }
    PhysEng::PhysicsEngine* physics = Services().physics;
    ObjectManager* objects = Services().objects;
    if (physics) {
        PhysEng::IntersectionPacket* packet = physics->NewPacket();
        bool met = physics->IntersectSegment(&hits_, x_, y_, x_ + dx * length, y_ + dy * length, packet, owner);
        // Copy out: the hit below may query again.
        const float h = packet->distance;
        const float hitX = packet->hitX, hitY = packet->hitY;
        PhysEng::Object* body = packet->hitBody;
        // A body counts only if it lies within the segment and no nearer than the wall, or when
        // there is no wall.
        if (met && h <= length && (w >= h || w < 0.0f)) {
            // A hit with no body still stops the bullet.
            if (!body)
                return true;
            body->ApplyImpulseScaled(hitX, hitY, dx, dy, 20.0f);
            Object* target = objects ? objects->FindObjectByBody(body) : nullptr;
            if (!target)
                return true;
            float factor = DistanceFactor(h);
            if (hits_.maxCover > 0.0f)
                factor *= hits_.maxCover;
            if (target->GetKind() == ObjectKind::Player)
                HitPlayerWithBullet(target, damage_ * factor, angle_, ownerId_, hitX, hitY, definitionId_);
            else
                target->TakeHit(damage_ * factor, true, GetNetworkId(), hitX, hitY, angle_ + 180.0f);
            // A target that does not block bullets lets the trace go on to the wall and player
            // checks.
            if (target->BlocksBullets())
                return true;
        }
    }
    if (w > 0.0f && w < length)
        length = w;
    if (owner) {
        float p = 0.0f;
        Object* player = FindPlayerOnRay(x_, y_, dx, dy, length, owner, &p);
        // A player hit only counts in front of the wall. It uses the distance factor without the
        // cover scaling applied to bodies.
        if (player && p <= length && (p <= w || w < 0.0f)) {
            HitPlayerWithBullet(player, damage_ * DistanceFactor(p), angle_, ownerId_, x_ + dx * p, y_ + dy * p,
                                definitionId_);
            return true;
        }
    }
    // With no wall within the full segment the bullet flies on.
    if (!(w > 0.0f && w < first))
        return false;
    // Now and then the wall that stopped it is heard, through the shooter.
    Player* shooter = dynamic_cast<Player*>(owner);
    // Random() % 5 == 1 plays the wall's sound for about one stop in five.
    if (Util::Random() % 5 == 1 && shooter && world) {
        IResourceManager* resources = Services().resources;
        const int block = world->GetBlockAt(tileX, tileY);
        IResource* wall = resources && block >= 0 ? resources->GetAt(block) : nullptr;
        if (IResource* sound = wall ? wall->GetIndexedLink(10) : nullptr)
            shooter->PlayHitSound(sound, x_, y_);
    }
    return true;
}
