/*
 * Holds a player's rules outside the per-frame update: construction and teardown, the replicated
 * field table, damage through armour, death with its corpse or gibs, the three replayed sound
 * sources, score ticks and the messages sent to the owning connection. Bullet and blast damage go
 * through ApplyArmour and then call Kill when health reaches zero or below; drowning calls Kill
 * directly. Kill acts only on the serving machine. Health is left below zero while Kill runs,
 * because Kill reads it to choose gibs and their force, and it is set to zero only afterwards.
 */
#include "game/world/player/Player.h"

#include "engine/core/Random.h"
#include "engine/web/IPlayerScores.h"
#include "game/world/arms/Vehicle.h"
#include "game/world/arms/WeaponFire.h"
#include "game/world/map/Light.h"
#include "game/world/map/World.h"
#include "game/world/modes/GameMod.h"
#include "game/world/net/GameMessage.h"
#include "game/world/net/IMultiplayerHandler.h"
#include "game/world/objects/ObjectContacts.h"
#include "game/world/objects/ObjectKind.h"
#include "game/world/objects/WorldEffects.h"
#include "game/world/resources/CommonMedia.h"
#include "game/world/resources/IResource.h"
#include "game/world/resources/WeaponTable.h"
#include "game/world/state/IGameState.h"
#include "game/world/state/ObjectManager.h"
#include "game/world/state/WorldQueries.h"
#include "game/world/state/WorldServices.h"

#include <algorithm>
#include <cmath>

namespace {

// Yields null when no game state is registered; callers then skip the mode's checks.
GameMod* Mode()
{
    IGameState* game = Services().game;
    return game ? game->GetGameMode() : nullptr;
}

// False when there is no mode, so damage and death still proceed without one.
bool GameOver()
{
    GameMod* mode = Mode();
    return mode && mode->IsGameOver();
}

} // namespace

// Health starts full here; the flashlight and the drawing come later, from LoadProperties.
Player::Player() : Object(ObjectKind::Player, -1), inventory_(Services().weapons, Services().engine)
{
    health_ = 100.0f;
}

Player::~Player()
{
    // While the registry clears it deletes every light itself, this one too.
    ObjectManager* objects = Services().objects;
    // Outside a registry clear, the player deletes its own flashlight here.
    if (flashlight_ && !(objects && objects->IsClearing()))
        delete flashlight_;
    FreeDrawing();
    inventory_.Clear();
    // A vehicle still holding this player is told to release it before the player goes away.
    if (vehicle_)
        vehicle_->ReleaseOccupant(this);
    missionItems_.Clear();
}

const MPAPI::FieldRecord* Player::GetFieldTable()
{
    // Every instance has the same layout, so the first one gives the offsets.
    static const MPAPI::FieldRecord table[] = {
        {MPAPI::kFieldVector, OffsetOf(&x_), 0, 0, OffsetOf(&positionCorrection_)},
        {MPAPI::kFieldVector, OffsetOf(&y_), 0, 0, 0},
        {MPAPI::kFieldVector, OffsetOf(&velocityX_), 0, 0, 0},
        {MPAPI::kFieldVector, OffsetOf(&velocityY_), 0, 0, 0},
        {MPAPI::kFieldWord, OffsetOf(&angle_), 0, 0, 0},
        {MPAPI::kFieldInt32, OffsetOf(&team_), 0, 0, 0},
        {MPAPI::kFieldInt16, OffsetOf(&stateFlags_), 0, 0, 0},
        {MPAPI::kFieldWord, OffsetOf(&health_), 0, 0, 0},
        {MPAPI::kFieldWord, OffsetOf(&armour_), 0, 0, 0},
        {MPAPI::kFieldInt32, OffsetOf(&currentWeapon_), 0, 0, 0},
        {MPAPI::kFieldWord, OffsetOf(&dispersion_), 0, 0, 0},
        {MPAPI::kFieldInt16, OffsetOf(&frags_), 0, 0, 0},
        {MPAPI::kFieldInt16, OffsetOf(&deaths_), 0, 0, 0},
        {MPAPI::kFieldByte, OffsetOf(&rank_), 0, 0, 0},
        {MPAPI::kFieldEnd},
    };
    return table;
}

void Player::LoadProperties()
{
    Object::LoadProperties();
    // A client makes its players on the receive thread; the weapon table
    // is the one the game thread holds now.
    inventory_.SetWeaponTable(Services().weapons);
    height_ = 10;
    // The light is made only once, so a second LoadProperties keeps the existing one. It starts
    // switched off, at the player's current facing.
    if (!flashlight_) {
        flashlight_ = static_cast<Light*>(CreateLight(x_, y_));
        if (flashlight_) {
            flashlight_->SetAngle(angle_);
            flashlight_->SetSize(500.0f);
            flashlight_->SetPower(1.4f);
            flashlight_->SetType(1);
            flashlight_->SetEnabled(false);
        }
    }
    MakeDrawing();
}

void Player::SetPosition(float x, float y)
{
    Object::SetPosition(x, y);
    // Marks a server placement as pending. ReadClientState then ignores the client's reported
    // position until that position lands within 10 units of this one on both axes.
    positionCorrection_ = true;
}

// Only the flags are kept; the value, weapon, explosive and charge arguments are ignored.
void Player::SetInputState(uint32_t flags, float, int, int, float) { inputFlags_ = flags; }

void Player::SetNetPosition(float x, float y, float dx, float dy)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(dx) || !std::isfinite(dy))
        return;
    // Smoothed toward the replicated place through the sweep, not jumped.
    float mx = x + dx - x_, my = y + dy - y_;
    Sweep(&mx, &my);
}

void Player::SetJoinFlag(int value)
{
    // Any value other than 1 clears relative movement.
    if (value == 1)
        stateFlags_ |= RelativeMoving;
    else
        stateFlags_ &= uint16_t(~RelativeMoving);
}

void Player::ResetForSpawn()
{
    // Armour does not carry over a respawn: it returns to zero, with full health and breath.
    deathTimer_ = 0.0f;
    health_ = 100.0f;
    breath_ = 100.0f;
    armour_ = 0.0f;
    drowningTimer_ = 0.0f;
}

void Player::GiveAllAmmo()
{
    // Each entry is looked up again by id to get a writable one; every clip and every stock
    // becomes 999.
    for (const Inventory::WeaponEntry& w : inventory_.GetWeapons())
        if (Inventory::WeaponEntry* entry = inventory_.FindWeapon(w.id, false))
            entry->clip = 999;
    for (const Inventory::AmmoEntry& a : inventory_.GetAmmo())
        if (Inventory::AmmoEntry* entry = inventory_.FindAmmo(a.ammoType))
            entry->amount = 999;
}

// Out-of-range values are clamped, so 150 becomes 100.
void Player::SetArmour(float armour) { armour_ = std::clamp(armour, 0.0f, 100.0f); }

bool Player::IsLocal()
{
    IMultiplayerHandler* handler = ActiveHandler();
    // False with no handler or with a zero local id, so a player is never local before the handler
    // has assigned an id.
    return handler && handler->GetLocalPlayerId() != 0 && handler->GetLocalPlayerId() == GetNetworkId();
}

// share is the fraction of the damage that the armour absorbs while it lasts; the rest reaches
// health. With share 0.8 and damage 40, armour 50 takes 32 and health loses 8, while armour 10 is
// emptied and health loses 30. Health is capped at 100 but has no floor, so Kill can read how far
// below zero the blow went.
void Player::ApplyArmour(float damage, float share)
{
    if (armour_ > 0.0f) {
        float taken = share * damage;
        if (armour_ >= taken) {
            armour_ -= taken;
            health_ -= damage - taken;
        } else {
            health_ -= damage - armour_;
            armour_ = 0.0f;
        }
    } else {
        health_ -= damage;
    }
    health_ = std::min(health_, 100.0f);
}

void Player::TakeBulletDamage(float damage, float direction, Object* attacker, float hitX, float hitY, bool headShot,
                              int weaponId)
{
    // Ignored off the server, on the dead, after the game ends, and for non-finite damage.
    if (!IsServing() || !IsAlive() || GameOver() || !std::isfinite(damage))
        return;
    ApplyArmour(damage, 0.8f);
    // Kill runs before health is zeroed, so it sees the negative value.
    if (health_ <= 0.0f) {
        Kill(attacker, headShot, weaponId, false);
        health_ = 0.0f;
    }
    // The blood effect is broadcast on every accepted hit, lethal or not, carrying the hit point
    // and the direction.
    if (IMultiplayerHandler* handler = ActiveHandler()) {
        GamePacket& p = handler->Outgoing();
        const float v[3] = {hitX, hitY, direction};
        GameMessages::WriteFloats(p, GameMessage::Blood, v, 3);
        handler->Broadcast(&p, nullptr);
    }
}

void Player::TakeBlastDamage(float blastX, float blastY, float amount, int32_t ownerId, int32_t weaponId)
{
    // Ids come whole: a server's ids reach past what a float holds exactly.
    ObjectManager* objects = Services().objects;
    // An owner id of 0 resolves to no attacker.
    Object* attacker = objects && ownerId != 0 ? objects->FindObject(ownerId) : nullptr;
    TakeBlastDamageFrom(blastX, blastY, amount, attacker, weaponId);
}

void Player::TakeBlastDamageFrom(float blastX, float blastY, float amount, Object* attacker, int weaponId)
{
    if (!IsServing() || !IsAlive() || GameOver() || !std::isfinite(amount))
        return;
    // Armour absorbs half of a blast, against 0.8 of a bullet.
    ApplyArmour(amount, 0.5f);
    if (health_ <= 0.0f) {
        // The gib force grows with the blast: amount 10 gives 220.
        Kill(attacker, false, weaponId, true, blastX, blastY, 20.0f * amount + 20.0f);
        health_ = 0.0f;
    }
}

void Player::TakeDrowningDamage(float dt)
{
    if (!IsServing() || !IsAlive() || GameOver())
        return;
    // When the timer is out, the hit lands at once and the timer restarts at 1 s, so drowning
    // costs 12 health per second.
    if (drowningTimer_ <= 0.0f) {
        health_ -= 12.0f;
        if (health_ <= 0.0f) {
            // The player counts as its own attacker, with weapon id -1.
            Kill(this, false, -1, false);
            health_ = 0.0f;
        }
        drowningTimer_ = 1.0f;
    } else {
        drowningTimer_ -= dt;
    }
}

void Player::Kill(Object* attacker, bool headShot, int weaponId, bool blast, float blastX, float blastY, float force)
{
    // Only the server decides deaths; a client hears of them by replication.
    if (!IsServing())
        return;
    // Everything carried is let go before the inventory is cleared below.
    DropWeapon(-1);
    DropWeapon(8);
    ReleaseHeldExplosive();
    SwitchOffLight();
    DropMissionItems(true);
    float factor;
    // In water, no corpse or gibs are left at all.
    if (!GetWater(&factor)) {
        const WeaponTable* table = Services().weapons;
        const WeaponDef* weapon = table ? table->FindWeapon(weaponId) : nullptr;
        // Gibs come from a blast that left health under -40, or from any exploding weapon. Every
        // other death leaves a corpse.
        if ((blast && health_ < -40.0f) || (weapon && weapon->exploding)) {
            // A bullet kill, or a blast point that is not finite, centres the gibs on the player.
            if (!blast || !std::isfinite(blastX) || !std::isfinite(blastY))
                blastX = x_, blastY = y_;
            // The default force of -1, or a non-finite force, is derived from the overkill: health
            // -50 gives 1020.
            if (!(force >= 0.0f) || !std::isfinite(force))
                force = -health_ * 20.0f + 20.0f;
            SpawnDebris(x_, y_, blastX, blastY, force);
            CommonMedia* media = Services().media;
            // One of three gib sounds, picked at random, plays at the body.
            if (IAudioBuffer* gib = media ? media->gibs[Util::Random() % 3] : nullptr; gib && Services().output)
                Services().output->PlayAt(gib, x_, y_, 0.3f);
        } else {
            CreateCorpse(this);
        }
    }
    currentWeapon_ = -1;
    inventory_.Clear();
    // Clients learn by message that the server has emptied the inventory.
    if (IMultiplayerHandler* handler = ActiveHandler())
        handler->SendInventoryClear(this);
    // The mode receives the head shot as 1 or 0.
    if (GameMod* mode = Mode())
        mode->OnKill(this, attacker, headShot ? 1 : 0, weaponId);
}

namespace {

// Replays the holder's source at (x, y), made anew for another sound.
void Replay(SoundSourcePtr& holder, IResource* sound, int ownerId, float x, float y)
{
    SoundSystem* sounds = Services().sounds;
    // Sources are the server's: clients hear them by replication.
    if (!sound || !sounds || !IsServing() || !std::isfinite(x) || !std::isfinite(y))
        return;
    // The holder is rebuilt only when it is empty or holds another sound, so repeated shots of one
    // weapon reuse the same source.
    if (!holder || holder->soundId != sound->GetId())
        holder.Reset(sounds->CreateAttached(sound->GetId(), ownerId));
    if (!holder)
        return;
    holder->x = x;
    holder->y = y;
    holder->Trigger(0, 0.0f);
}

} // namespace

void Player::PlayShotSound(const WeaponDef& weapon)
{
    Replay(shotSound_, weapon.shotSound, GetNetworkId(), x_, y_);
    // A shell sound plays only alongside a shot sound, and only on the server.
    if (weapon.shotSound && weapon.shellSound && Services().sounds && IsServing())
        Services().sounds->PlayAt(weapon.shellSound->GetId(), x_, y_, 10.0f);
}

void Player::PlayReloadSound(const WeaponDef& weapon)
{
    // Weapons loaded round by round (clipChangeMode 1) use their parts sound when they have one.
    IResource* sound =
        weapon.clipChangeMode == 1 && weapon.reloadPartsSound ? weapon.reloadPartsSound : weapon.reloadSound;
    Replay(reloadSound_, sound, GetNetworkId(), x_, y_);
}

void Player::PlayHitSound(IResource* sound, float x, float y) { Replay(hitSound_, sound, GetNetworkId(), x, y); }

void Player::ScoreTicks(float dt)
{
    // A player without a score record (a bot, a test) simply keeps no score.
    if (scores_)
        rank_ = uint8_t(scores_->GetRank());
    presenceTimer_ += dt;
    // One stat tick is added per full minute, and a long dt still counts every minute: 130 s gives
    // two ticks and leaves 10.
    while (presenceTimer_ >= 60.0f) {
        presenceTimer_ -= 60.0f;
        if (scores_)
            scores_->AddRoundStats(1, 0, 0);
    }
}

void Player::SendToOwner(int type, int32_t value)
{
    IMultiplayerHandler* handler = ActiveHandler();
    // Both a connection and a handler are needed; otherwise nothing is sent.
    if (!connection_ || !handler)
        return;
    GamePacket& p = handler->Outgoing();
    GameMessages::WriteValue(p, GameMessage(type), uint32_t(value));
    p.Send(connection_);
}

void Player::SendWeaponUpdate(int weaponId)
{
    IMultiplayerHandler* handler = ActiveHandler();
    if (!connection_ || !handler)
        return;
    int ammo = 0, clip = 0;
    inventory_.GetWeaponAmmo(weaponId, &ammo, &clip);
    GamePacket& p = handler->Outgoing();
    // Counts are clamped to 16 bits, so 40000 rounds are sent as 32767.
    GameMessages::WriteWeaponUpdate(p, uint32_t(weaponId), int16_t(std::clamp(ammo, -32768, 32767)),
                                    int16_t(std::clamp(clip, -32768, 32767)));
    p.Send(connection_);
}

float AngleBetweenPoints(float x1, float y1, float x2, float y2)
{
    const float dx = x1 - x2, dy = y1 - y2;
    // Points within 0.01 of each other on both axes give 0.
    if (std::fabs(dx) < 0.01f && std::fabs(dy) < 0.01f)
        return 0.0f;
    float t;
    if (dx == 0.0f)
        t = dy > 0.0f ? 90.0f : -90.0f;
    else
        t = std::atan(dy / dx) * 180.0f / 3.1416f;
    // atan gives t in -90..90 degrees, and the sign of dx shifts it by 270 or 90 into 0..360.
    // Example: from (0, 0) toward (10, 0), dx = -10 and t = 0, which gives 90.
    float angle = dx >= 0.0f ? t + 270.0f : t + 90.0f;
    if (angle < 0.0f)
        angle += 360.0f;
    else if (angle > 360.0f)
        angle -= 360.0f;
    return angle;
}

Player* CreatePlayer()
{
    Player* player = new Player();
    // Properties come first, making the flashlight and the drawing; then the pose is set at the
    // origin, then the player is registered.
    player->LoadProperties();
    player->SetPositionAngle(0.0f, 0.0f, 0.0f);
    AddToWorld(player);
    return player;
}
