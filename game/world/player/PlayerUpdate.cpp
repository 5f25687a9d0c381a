/*
 * Runs a player's per-frame update, split by role. Update runs on every machine: it ticks breath
 * and moves the locally played player, as free flight for spectators or predicted walking on a
 * client. Remote players on a client only animate from their replicated velocity, while the
 * serving machine runs ApplyServerRules. That step reads the owning client's state first, so the
 * keys, reload, shooting, movement and dispersion steps after it all see this update's
 * inputFlags_. Movement runs GetMoveVector, then ApplyMove, then Sweep, which moves a circle
 * through the physics engine and slides along whatever it hits.
 */
#include "engine/net/IConnection.h"
#include "game/world/arms/WeaponFire.h"
#include "game/world/geometry/TileSize.h"
#include "game/world/map/World.h"
#include "game/world/modes/GameMod.h"
#include "game/world/net/GameMessage.h"
#include "game/world/net/IMultiplayerHandler.h"
#include "game/world/objects/ObjectContacts.h"
#include "game/world/objects/ObjectKind.h"
#include "game/world/phys/IntersectionPacket.h"
#include "game/world/phys/PhysicsEngine.h"
#include "game/world/player/Player.h"
#include "game/world/resources/WeaponTable.h"
#include "game/world/state/IGameState.h"
#include "game/world/state/WorldQueries.h"
#include "game/world/state/WorldServices.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kRadians = 3.1416f / 180.0f;

GameMod* Mode()
{
    IGameState* game = Services().game;
    return game ? game->GetGameMode() : nullptr;
}

bool GameOver()
{
    GameMod* mode = Mode();
    return mode && mode->IsGameOver();
}

const WeaponDef* Weapon(int id)
{
    // Null when no weapon table is registered.
    const WeaponTable* table = Services().weapons;
    return table ? table->FindWeapon(id) : nullptr;
}

bool Finite(float a, float b) { return std::isfinite(a) && std::isfinite(b); }

} // namespace

bool Player::GetWater(float* factor)
{
    // The factor is set to 1 first, so it still holds on the early return.
    World* world = Services().world;
    *factor = 1.0f;
    if (!world || !Finite(x_, y_))
        return false;
    // The position is truncated to whole units for the lookup.
    return world->GetWaterAt(int(x_), int(y_), factor);
}

bool Player::IsUnderWater()
{
    float factor;
    return IsCrouching() && GetWater(&factor) && factor <= 0.6f;
}

void Player::GetMoveVector(float* vx, float* vy)
{
    // Opposite keys cancel: Left and Right together give x = -1 + 1 = 0. Up is negative y, toward
    // the top of the screen.
    float x = 0.0f, y = 0.0f;
    if (inputFlags_ & PlayerInputFlags::Left)
        x = -1.0f;
    if (inputFlags_ & PlayerInputFlags::Right)
        x += 1.0f;
    if (inputFlags_ & PlayerInputFlags::Up)
        y = -1.0f;
    if (inputFlags_ & PlayerInputFlags::Down)
        y += 1.0f;
    if (stateFlags_ & RelativeMoving) {
        float c = std::cos(angle_ * kRadians), s = std::sin(angle_ * kRadians);
        // Facing the lower half, the sideways keys keep their screen side.
        if (c < 0.0f)
            c = -c, s = -s;
        // The key vector is turned by the facing: its x part uses the sign-adjusted c and s, and
        // its y part uses the unadjusted angle.
        const float a = angle_ * kRadians;
        float nx = x * c - y * std::sin(a);
        float ny = x * s + y * std::cos(a);
        x = nx, y = ny;
    }
    // Normalised so that a diagonal is no faster: (1, -1) has length 1.414 and becomes about
    // (0.707, -0.707).
    const float length = std::hypot(x, y);
    if (length > 0.001f)
        x /= length, y /= length;
    // Crouching takes precedence over sprinting: the speed is 140 walking, 112 crouched and 210
    // sprinting.
    float speed = kWalkSpeed;
    if (IsCrouching())
        speed = kWalkSpeed * kCrouchFactor;
    else if (inputFlags_ & PlayerInputFlags::Sprint)
        speed = kSprintSpeed;
    *vx = x * speed;
    *vy = y * speed;
}

void Player::ApplyMove(float vx, float vy, float dt, bool record)
{
    float factor;
    // Water scales the velocity by its factor before anything is recorded.
    if (GetWater(&factor))
        vx *= factor, vy *= factor;
    // A recorded move stores the velocity, then lastMove is replaced by the displacement the sweep
    // actually made. For example, 140 units/s over 0.05 s asks for 7 units and may get less at a
    // wall. Unrecorded moves, as in client prediction, leave velocity and lastMove untouched.
    if (record) {
        velocityX_ = lastMoveX_ = vx;
        velocityY_ = lastMoveY_ = vy;
    }
    if (vx == 0.0f && vy == 0.0f)
        return;
    float dx = vx * dt, dy = vy * dt;
    Sweep(&dx, &dy);
    if (record)
        lastMoveX_ = dx, lastMoveY_ = dy;
}

void Player::Sweep(float* dx, float* dy)
{
    // The displacement returned is measured from this start, so it covers both passes and the map
    // clamp.
    const float startX = x_, startY = y_;
    PhysEng::PhysicsEngine* physics = Services().physics;
    World* world = Services().world;
    // Non-finite input or a non-finite position moves nothing and reports zero displacement.
    if (!Finite(*dx, *dy) || !Finite(x_, y_)) {
        *dx = *dy = 0.0f;
        return;
    }
    PhysEng::IntersectionPacket* packet = physics ? physics->NewPacket() : nullptr;
    float stepX = *dx, stepY = *dy;
    // The step, then what the contact leaves of it along the wall; the body
    // that stopped the step is skipped by the slide (the packet keeps it).
    for (int pass = 0; pass < 2 && (stepX != 0.0f || stepY != 0.0f); ++pass) {
        if (world) {
            // The player is kept 16 units inside the map edges; the max with 16 keeps the upper
            // bound valid on maps narrower than 32 units.
            const float maxX = std::max(16.0f, float(world->GetWidth()) * kTileSize - 16.0f);
            const float maxY = std::max(16.0f, float(world->GetHeight()) * kTileSize - 16.0f);
            stepX = std::clamp(x_ + stepX, 16.0f, maxX) - x_;
            stepY = std::clamp(y_ + stepY, 16.0f, maxY) - y_;
        }
        float slideX = 0.0f, slideY = 0.0f;
        // Without a physics engine, the step is taken unblocked, inside the map clamp.
        if (packet)
            physics->MoveCircle(x_, y_, &stepX, &stepY, kBodyRadius, true, false, false, &slideX, &slideY, packet);
        x_ += stepX, y_ += stepY;
        // A pass that hits nothing ends the loop; a hit goes on with the slide, at most once more.
        if (!packet || !packet->hit)
            break;
        stepX = slideX, stepY = slideY;
    }
    *dx = x_ - startX, *dy = y_ - startY;
}

bool Player::IsStrafeStep(float dx, float dy, float* sign)
{
    // forward is the step's part along the facing, where angle 0 points up the screen, and across
    // is its sideways part. A step counts as a strafe when |across| exceeds 0.8, that is within
    // about 37 degrees of sideways; sign then takes forward's value, and otherwise across's. A
    // zero-length step divides by zero, so callers must check the length first, as AnimateWalk
    // does.
    const float length = std::hypot(dx, dy);
    const float ux = dx / length, uy = dy / length;
    const float a = angle_ * kRadians;
    const float forward = ux * std::sin(a) - uy * std::cos(a);
    const float across = ux * std::cos(a) + uy * std::sin(a);
    if (std::fabs(across) > 0.8f) {
        *sign = forward;
        return true;
    }
    *sign = across;
    return false;
}

void Player::AnimateWalk(float dx, float dy)
{
    const float length = std::hypot(dx, dy);
    // NaN fails this test too, so a bad step resets the phase instead of carrying into it.
    if (!(length >= 0.0001f)) {
        walkPhase_ = 0.0f;
        return;
    }
    float sign;
    strafing_ = IsStrafeStep(dx, dy, &sign);
    // The phase moves 0.1 frame per unit, and moves backward when sign is not positive.
    walkPhase_ += sign > 0.0f ? 0.1f * length : -0.1f * length;
    const float frames = strafing_ ? 8.0f : 7.0f;
    // The phase wraps into 0..frames (8 strafing, 7 walking): 6.5 plus a 10-unit step gives 7.5,
    // which wraps to 0.5. A step longer than a whole cycle is still out of range after one wrap,
    // and the last two checks pin it: 0 plus 200 units gives 20, then 13, then 0.
    if (walkPhase_ > frames)
        walkPhase_ -= frames;
    if (walkPhase_ < 0.0f)
        walkPhase_ += frames;
    if (walkPhase_ < 0.0f)
        walkPhase_ = frames;
    if (walkPhase_ > frames)
        walkPhase_ = 0.0f;
}

float Player::GetDispersion()
{
    // Crouching halves the spread and takes precedence over sprinting, which doubles it.
    if (IsCrouching())
        return dispersion_ * 0.5f;
    if (inputFlags_ & PlayerInputFlags::Sprint)
        return dispersion_ * 2.0f;
    return dispersion_;
}

void Player::AddDispersion(float amount, float cap)
{
    // Crouching adds only 60% of the amount. The result stays in 0..cap, and a negative cap yields
    // 0.
    dispersion_ += IsCrouching() ? amount * 0.6f : amount;
    dispersion_ = std::max(std::min(dispersion_, cap), 0.0f);
}

void Player::SetDispersion(float crouchValue, float standValue, float movingValue)
{
    dispersion_ = IsCrouching() ? crouchValue : standValue;
    // Any movement key held while alive replaces the stance value with the moving one.
    if (IsAlive() && (inputFlags_ & PlayerInputFlags::Movement))
        dispersion_ = movingValue;
}

bool Player::CanFire(int* shots, int weaponId)
{
    // Only the server fires, and nothing fires under water or during a reload.
    if (!IsServing() || IsUnderWater() || reloadTimer_ > 0.0f)
        return false;
    Inventory::WeaponEntry* entry = inventory_.FindWeapon(weaponId, false);
    if (!entry || entry->clip < 1)
        return false;
    // No charge is placed beside a flag.
    if ((entry->type == 2 || entry->type == 3) && !IsPlaceFree(x_, y_, 300.0f, ObjectKind::MissionItem, nullptr))
        return false;
    *shots = std::min(*shots, entry->clip);
    return *shots >= 1;
}

void Player::SpendAmmo(int shots, int weaponId)
{
    if (Inventory::WeaponEntry* entry = inventory_.FindWeapon(weaponId, false))
        entry->clip = std::max(entry->clip - shots, 0);
    SendWeaponUpdate(weaponId);
    // Firing ends a pending reload request, so a round-by-round load stops at the shot.
    reloadRequested_ = false;
}

void Player::StartMuzzleFlash()
{
    muzzleFlashTimer_ = 0.1f;
    // The drawing picks the frame, so a shot on a serving machine draws no
    // number it never shows.
    muzzleFlashFrame_ = -1;
}

void Player::RequestThrow(int power)
{
    if (!IsAlive())
        return;
    // The tiny timer makes UpdateThrow fire on the next server update. The explosive is captured
    // now, so switching afterwards does not change what is thrown.
    throwTimer_ = 0.001f;
    throwPower_ = std::clamp(power, 0, 255);
    throwWeapon_ = currentExplosive_;
}

void Player::ReadClientState()
{
    // A connection is required; ApplyServerRules calls this only when one is set.
    MPAPI::IConnection* c = connection_;
    inputFlags_ = uint32_t(c->GetClientFlags());
    // The client's report is untrusted: a bad number or a weapon it does
    // not carry is dropped, a position is kept on the map.
    const float facing = c->GetClientValue();
    if (std::isfinite(facing))
        angle_ = std::fmod(facing, 360.0f);
    float x = c->GetClientX(), y = c->GetClientY();
    if (Finite(x, y)) {
        if (World* world = Services().world) {
            x = std::clamp(x, 0.0f, float(world->GetWidth()) * kTileSize);
            y = std::clamp(y, 0.0f, float(world->GetHeight()) * kTileSize);
        }
        // While a placement is pending, a report is taken only when it lies within 10 units of the
        // server's position on both axes, and taking it ends the pending state. Reports farther
        // away are ignored.
        if (!positionCorrection_) {
            x_ = x, y_ = y;
        } else if (std::fabs(x - x_) <= 10.0f && std::fabs(y - y_) <= 10.0f) {
            x_ = x, y_ = y;
            positionCorrection_ = false;
        }
    }
    SelectWeapon(c->GetClientIntA());
    const int explosive = c->GetClientIntB();
    // The explosive is accepted only when it is -1 or a weapon the player carries.
    if (explosive == -1 || Carries(explosive))
        currentExplosive_ = explosive;
    float u = 0.0f, v = 0.0f;
    c->GetClientPoint(&u, &v);
    if (Finite(u, v))
        aimX_ = u, aimY_ = v;
}

void Player::UpdateDead(float dt)
{
    throwTimer_ = 0.0f;
    velocityX_ = velocityY_ = lastMoveX_ = lastMoveY_ = 0.0f;
    // LookingAround is set while the key is held; ApplyServerRules clears it once the player is
    // alive again.
    if (inputFlags_ & PlayerInputFlags::LookAround)
        stateFlags_ |= LookingAround;
    deathTimer_ += dt;
    GameMod* mode = Mode();
    // Respawn needs 5 seconds dead, the key held, a team, and the mode's consent. With no mode,
    // the player is reset but not placed.
    if (deathTimer_ >= kRespawnDelay && (inputFlags_ & PlayerInputFlags::Respawn) && team_ >= 0 &&
        (!mode || mode->CanRespawn(this))) {
        ResetForSpawn();
        if (mode)
            mode->SpawnPlayer(this);
    }
    // A dead player never keeps a reload running or requested.
    reloadTimer_ = 0.0f;
    reloadRequested_ = false;
}

void Player::UpdateClipChange(float dt)
{
    const WeaponTable* table = Services().weapons;
    int ammo = 0, clip = 0;
    // A clip of -1 marks a weapon without a clip. A reload starts when the clip is empty, the key
    // is held or a request is pending, and no reload is already running.
    if (table && inventory_.GetWeaponAmmo(currentWeapon_, &ammo, &clip) && clip != -1 &&
        (clip < 1 || (inputFlags_ & PlayerInputFlags::Reload) || reloadRequested_) && reloadTimer_ <= 0.0f) {
        // The request is used up whether or not stock and clip room allow a reload.
        reloadRequested_ = false;
        if (ammo >= 1 && clip < table->GetClipSize(currentWeapon_)) {
            const float time = table->GetClipChangeTime(currentWeapon_);
            // An instant clip change still completes, in this very update.
            reloadTimer_ = std::max(time, 1e-6f);
            reloadRequested_ = true;
            reloadingWeapon_ = currentWeapon_;
            if (const WeaponDef* def = Weapon(currentWeapon_))
                PlayReloadSound(*def);
            // The owner sees the countdown: locally when this machine plays the player, otherwise
            // by message over its connection.
            IGameState* game = Services().game;
            if (IsLocal() && game)
                game->StartCountdown(time);
            else if (connection_ && ActiveHandler()) {
                GamePacket& p = ActiveHandler()->Outgoing();
                GameMessages::WriteCountdown(p, time);
                p.Send(connection_);
            }
        }
    }
    // An empty explosive reloads by itself, with no sound and no countdown.
    if (table && inventory_.GetWeaponAmmo(currentExplosive_, &ammo, &clip) && clip != -1 && clip < 1 &&
        reloadTimer_ <= 0.0f && ammo >= 1 && clip < table->GetClipSize(currentExplosive_)) {
        reloadTimer_ = std::max(table->GetClipChangeTime(currentExplosive_), 1e-6f);
        reloadRequested_ = false;
        reloadingWeapon_ = currentExplosive_;
    }
    if (reloadTimer_ <= 0.0f)
        return;
    // reloadingWeapon_ names the weapon that started the reload, so switching weapons during it
    // still fills that weapon.
    reloadTimer_ -= dt;
    if (reloadTimer_ > 0.0f)
        return;
    reloadTimer_ = 0.0f;
    Inventory::WeaponEntry* entry = inventory_.FindWeapon(reloadingWeapon_, false);
    const WeaponDef* def = Weapon(reloadingWeapon_);
    if (!entry || !def)
        return;
    // missing is how far the clip falls short of the definition's clip, for example 30 less 12
    // gives 18.
    int missing = def->clip - entry->clip;
    if (def->clipChangeMode == 1) {
        // Round by round, so that a held request keeps loading.
        if (missing < 2)
            reloadRequested_ = false;
        missing = std::min(missing, 1);
    }
    Inventory::AmmoEntry* stock = inventory_.FindAmmo(entry->ammoType);
    // No more than the stock holds is moved: 18 missing with 10 in stock moves 10. Without a stock
    // entry, nothing moves.
    const int moved = stock ? std::min(missing, stock->amount) : 0;
    if (moved >= 1) {
        entry->clip += moved;
        stock->amount -= moved;
        SendWeaponUpdate(reloadingWeapon_);
    }
}

void Player::UpdateShooting()
{
    // Releasing the trigger clears Firing and rearms the empty-click sound.
    if (!(inputFlags_ & PlayerInputFlags::Shoot)) {
        stateFlags_ &= uint16_t(~Firing);
        dryFireLatch_ = false;
        return;
    }
    float aimDistance = 0.0f;
    // The aim distance reaches FireWeapon only while aiming; otherwise it is 0.
    if (inputFlags_ & PlayerInputFlags::Aiming)
        aimDistance = std::hypot(aimX_ - x_, aimY_ - y_);
    const WeaponDef* def = Weapon(currentWeapon_);
    int shots = 1;
    // A type 8 weapon does not fire: it is removed and the remote charges go off.
    if (def && def->type == 8) {
        RemoveDetonator();
        DetonateRemoteCharges(this);
    } else if (def && CanFire(&shots, currentWeapon_)) {
        FireWeapon(this, currentWeapon_, 0, aimDistance);
        stateFlags_ |= Firing;
        const WeaponTable* table = Services().weapons;
        // After a type 3 weapon fires, the player is given the table's first type 8 weapon, empty,
        // unless it is already carried. The loop stops at that first one either way.
        if (def->type == 3 && table) {
            for (int i = 0; i < table->GetWeaponCount(); ++i) {
                const WeaponDef* detonator = table->GetWeaponAt(i);
                if (detonator->type != 8)
                    continue;
                if (!Carries(detonator->id)) {
                    inventory_.SetWeapon(detonator->id, 0, 0);
                    SendWeaponUpdate(detonator->id);
                }
                break;
            }
        }
    } else {
        stateFlags_ &= uint16_t(~Firing);
    }
    int ammo = 0, clip = 0;
    // The empty click plays once per trigger press when both the clip and the reserve are empty;
    // types 2 and 3 never click.
    if (!dryFireLatch_ && def && def->type != 2 && def->type != 3 &&
        inventory_.GetWeaponAmmo(currentWeapon_, &ammo, &clip) && clip < 1 && ammo < 1) {
        if (IObjectOutput* out = Services().output)
            out->PlayNamed(u"weapons/empty_shot.ogg", x_, y_, 20.0f);
        dryFireLatch_ = true;
    }
}

void Player::UpdateDispersion(float dt)
{
    // Turning spreads the aim. Standing, a 2 degree turn over 0.05 s gives rate 201, capped at 60,
    // which adds 3, and the total is capped at 5.
    const float turned = std::fabs(previousAngle_ - angle_);
    if (turned > 0.0f && std::isfinite(turned)) {
        float rate = 100.0f * turned * (IsCrouching() ? 0.6f : 1.0f) + 20.0f * dt;
        rate = std::min(rate, 60.0f);
        dispersion_ = std::min(dispersion_ + dt * rate, 5.0f);
    }
    previousAngle_ = angle_;
    float factor;
    const bool lowWater = GetWater(&factor) && factor <= 0.6f;
    const WeaponDef* def = Weapon(currentWeapon_);
    // For weapons that define dispersion[3] or [4], a living player who is standing and out of low
    // water is set straight to [4] when moving or [0] when still, replacing the turn spread.
    if (IsAlive() && !IsCrouching() && !lowWater && def && (def->dispersion[3] > 0.001f || def->dispersion[4] > 0.001f))
        dispersion_ = (inputFlags_ & PlayerInputFlags::Movement) ? def->dispersion[4] : def->dispersion[0];
    // While firing and not reloading, the spread does not decay and the factor doubles.
    if ((stateFlags_ & Firing) && reloadTimer_ <= 0.0f) {
        dispersionFactor_ = 2.0f;
        return;
    }
    // Otherwise the spread decays by 20 per second toward 0.
    dispersion_ = std::max(dispersion_ - 20.0f * dt, 0.0f);
    dispersionFactor_ = 1.0f;
}

void Player::Breathe(float dt)
{
    // Full breath lasts 10 s under water; once it runs out, drowning damage is applied on each
    // update.
    if (IsUnderWater()) {
        breath_ -= 10.0f * dt;
        if (breath_ <= 0.0f) {
            breath_ = 0.0f;
            TakeDrowningDamage(dt);
        }
    } else {
        // Breath refills from 0 to 100 in 7 s.
        breath_ = std::min(breath_ + 100.0f * dt / 7.0f, 100.0f);
    }
}

void Player::MoveOwnPlayer(float dt, bool serving)
{
    if (team_ < 0 || (!IsAlive() && (stateFlags_ & LookingAround))) {
        // A spectator, or the dead looking around, flies over the map.
        const float step = 500.0f * dt;
        if (inputFlags_ & PlayerInputFlags::Left)
            x_ -= step;
        if (inputFlags_ & PlayerInputFlags::Right)
            x_ += step;
        if (inputFlags_ & PlayerInputFlags::Up)
            y_ -= step;
        if (inputFlags_ & PlayerInputFlags::Down)
            y_ += step;
        // Flight ignores walls and only keeps the player on the map, with no 16-unit margin.
        if (World* world = Services().world) {
            x_ = std::clamp(x_, 0.0f, float(world->GetWidth()) * kTileSize);
            y_ = std::clamp(y_, 0.0f, float(world->GetHeight()) * kTileSize);
        }
    } else if (!serving && IsAlive() && !(stateFlags_ & InVehicle) && !GameOver()) {
        // The client's prediction of its own player.
        float vx, vy;
        // The move is unrecorded, so prediction does not write the velocity the server replicates.
        // On the serving machine, walking runs in ApplyServerRules instead.
        GetMoveVector(&vx, &vy);
        AnimateWalk(vx * dt, vy * dt);
        ApplyMove(vx, vy, dt, false);
    }
}

void Player::CountAliveTime(float dt)
{
    aliveTimer_ += dt;
    // Each full minute alive scores once, if a score record exists.
    while (aliveTimer_ >= 60.0f) {
        aliveTimer_ -= 60.0f;
        if (scores_)
            ScoreAlive();
    }
}

void Player::ApplyActionKeys()
{
    if (inputFlags_ & PlayerInputFlags::Drop) {
        // Drop acts once per press; the latch holds until the key is released.
        if (!dropLatch_)
            DropWeapon(-1);
        dropLatch_ = true;
    } else {
        dropLatch_ = false;
    }
    if (inputFlags_ & PlayerInputFlags::Remote) {
        // Only the press that finds a detonator tells the client anything.
        if (Carries(DetonatorId()))
            RemoveDetonator();
        // Charges are detonated on every update while the key is held.
        DetonateRemoteCharges(this);
    }
    if (inputFlags_ & PlayerInputFlags::Crouch)
        stateFlags_ |= Crouching;
    else
        stateFlags_ &= uint16_t(~Crouching);
    if (inputFlags_ & PlayerInputFlags::Light) {
        // Each press toggles the light once.
        if (!lightLatch_)
            stateFlags_ ^= FlashlightOn;
        lightLatch_ = true;
    } else {
        lightLatch_ = false;
    }
}

void Player::UpdateThrow(float dt)
{
    if (throwTimer_ > 0.0f) {
        throwTimer_ -= dt;
        // The weapon fires once the timer crosses zero, and then the throw state is cleared.
        if (throwTimer_ <= 0.0f) {
            FireWeapon(this, throwWeapon_, throwPower_, 0.0f);
            throwTimer_ = 0.0f;
            throwPower_ = throwWeapon_ = 0;
        }
    }
}

void Player::ApplyServerRules(float dt)
{
    // The walk animates from the velocity recorded on the last update, before this update's move.
    AnimateWalk(velocityX_ * dt, velocityY_ * dt);
    // Client state is read first, so every step below acts on this update's input.
    if (connection_)
        ReadClientState();
    if (vehicle_)
        stateFlags_ |= InVehicle;
    else
        stateFlags_ &= uint16_t(~InVehicle);
    // A dead player only counts toward respawn, and the living rules are skipped.
    if (health_ <= 0.0f) {
        UpdateDead(dt);
        Object::Update(dt);
        return;
    }
    stateFlags_ &= uint16_t(~LookingAround);
    // After the game ends, a living player does nothing more.
    if (GameOver())
        return;
    CountAliveTime(dt);
    // In a vehicle the player stands still, and none of the keys apply.
    if (stateFlags_ & InVehicle) {
        velocityX_ = velocityY_ = lastMoveX_ = lastMoveY_ = 0.0f;
        return;
    }
    ApplyActionKeys();
    UpdateThrow(dt);
    // The clip change runs before shooting, so a reload started in this update blocks CanFire
    // through reloadTimer_.
    UpdateClipChange(dt);
    UpdateShooting();
    // Holding the throw key arms a grenade once the current explosive could fire one round.
    if (inputFlags_ & PlayerInputFlags::Throw) {
        int one = 1;
        if (!grenadeArmed_ && CanFire(&one, currentExplosive_))
            grenadeArmed_ = true;
    }
    float vx, vy;
    GetMoveVector(&vx, &vy);
    ApplyMove(vx, vy, dt, true);
    if (fireCooldown_ > 0.0f)
        fireCooldown_ -= dt;
    // Dispersion is updated after shooting, so this update's Firing bit counts.
    UpdateDispersion(dt);
    Object::Update(dt);
}

void Player::Update(float dt)
{
    // Non-finite or negative steps are ignored entirely.
    if (!std::isfinite(dt) || dt < 0.0f)
        return;
    const bool serving = IsServing();
    if (serving)
        ScoreTicks(dt);
    if (muzzleFlashTimer_ > 0.0f)
        muzzleFlashTimer_ = std::max(muzzleFlashTimer_ - dt, 0.0f);
    Breathe(dt);
    // The locally played player moves itself. On a client, other players only animate from their
    // replicated velocity.
    if (IsLocal())
        MoveOwnPlayer(dt, serving);
    else if (!serving)
        AnimateWalk(velocityX_ * dt, velocityY_ * dt);
    // Only the serving machine applies the rules; clients just advance the base object.
    if (serving)
        ApplyServerRules(dt);
    else
        Object::Update(dt);
}

void Player::ClientUpdate(float dt)
{
    // Runs only for a living player, and only before the game ends.
    if (GameOver() || !IsAlive() || !std::isfinite(dt))
        return;
    if (fireCooldown_ > 0.0f)
        fireCooldown_ -= dt;
    const WeaponDef* def = Weapon(currentWeapon_);
    // The replicated Firing bit paces the local effect at the weapon's interval: 100 ms gives a
    // 0.1 s cooldown.
    if (fireCooldown_ <= 0.0f && (stateFlags_ & Firing) && def) {
        // The server's sounds arrive by replication; only the look is local.
        if (def->type != 1 && def->type != 3 && !def->hasProjectile) {
            fireCooldown_ = float(def->shotInterval) / 1000.0f;
            // Types 2 and 4 keep the cooldown but show no muzzle flash.
            if (def->type != 2 && def->type != 4)
                StartMuzzleFlash();
        }
        // The factor stays doubled while Firing is set, even during the cooldown.
        dispersionFactor_ = 2.0f;
    } else {
        dispersionFactor_ = 1.0f;
    }
}
