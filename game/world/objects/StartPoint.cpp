/*
 * Defines two kinds of map object. StartPoint reads its team from the definition's team_id
 * parameter, and PickStartPoint chooses a random start point of a given team from all world
 * objects. Weapon is a pickup that is either placed in the map (hidden after pickup and respawned
 * by timer) or thrown. A thrown weapon gets a physics body from LoadProperties and deletes itself
 * in Update once picked up. Both types replicate position and angle through their field tables.
 */
#include "game/world/objects/StartPoint.h"

#include "engine/core/Random.h"
#include "engine/render/ITexture.h"
#include "game/world/geometry/Quad.h"
#include "game/world/objects/ObjectContacts.h"
#include "game/world/objects/ObjectKind.h"
#include "game/world/objects/ObjectView.h"
#include "game/world/phys/MovingObject.h"
#include "game/world/phys/PhysicsEngine.h"
#include "game/world/phys/SphereHull.h"
#include "game/world/resources/IResource.h"
#include "game/world/resources/ParameterRecord.h"
#include "game/world/resources/WeaponTable.h"
#include "game/world/state/ObjectManager.h"
#include "game/world/state/WorldQueries.h"
#include "game/world/state/WorldServices.h"

#include <cmath>
#include <vector>

StartPoint::StartPoint(int definitionId) : Object(ObjectKind::StartPoint, definitionId)
{
    const ParameterRecord* record = definition_ ? definition_->FindItem(u"team_id") : nullptr;
    const ParameterValue* v = record ? record->Value(0) : nullptr;
    double team = -1.0;
    if (v && v->type == ParameterValue::Integer)
        team = double(v->integer);
    else if (v && v->type == ParameterValue::Real && std::isfinite(v->real))
        team = std::trunc(double(v->real));
    // team_id is one-based in the definition and stored zero-based; reals are truncated toward
    // zero. A missing or non-numeric value, or one that falls outside 0..7 after the shift (for
    // example team_id 0 or 9), gives team 0.
    team -= 1.0;
    team_ = team < 0.0 || team > 7.0 ? 0 : int(team);
}

const MPAPI::FieldRecord* StartPoint::GetFieldTable()
{
    static const MPAPI::FieldRecord table[] = {
        {MPAPI::kFieldFloat, OffsetOf(&x_), 0, 0, 0},
        {MPAPI::kFieldFloat, OffsetOf(&y_), 0, 0, 0},
        {MPAPI::kFieldWord, OffsetOf(&angle_), 0, 0, 0},
        {MPAPI::kFieldEnd},
    };
    return table;
}

StartPoint* PickStartPoint(int team)
{
    ObjectManager* objects = Services().objects;
    if (!objects)
        return nullptr;
    std::vector<StartPoint*> found;
    objects->ForEachObject([&](Object* object) {
        StartPoint* point = dynamic_cast<StartPoint*>(object);
        if (point && point->GetTeam() == team)
            found.push_back(point);
    });
    // Returns null when no start point has that team; otherwise one of the matches is chosen at
    // random.
    return found.empty() ? nullptr : found[size_t(Util::Random()) % found.size()];
}

Weapon::Weapon(int definitionId) : Object(ObjectKind::Weapon, definitionId) {}

const MPAPI::FieldRecord* Weapon::GetFieldTable()
{
    static const MPAPI::FieldRecord table[] = {
        {MPAPI::kFieldFloat, OffsetOf(&x_), 0, 0, 0},
        {MPAPI::kFieldFloat, OffsetOf(&y_), 0, 0, 0},
        {MPAPI::kFieldWord, OffsetOf(&angle_), 0, 0, 0},
        {MPAPI::kFieldBool, OffsetOf(&taken_), 0, 0, 0},
        {MPAPI::kFieldEnd},
    };
    return table;
}

void Weapon::SetThrown(int clip, int detonatorTag)
{
    dropped_ = 1;
    // The thrown weapon cannot be picked up until no player stands near it, so the thrower does
    // not catch it immediately.
    waitUntilClear_ = 1;
    clip_ = clip;
    detonatorTag_ = detonatorTag;
}

void Weapon::LoadProperties()
{
    Object::LoadProperties();
    if (!image_ && definition_)
        image_ = definition_->GetImage();
    ObjectView::MakeSprite(&sprite_, height_);
    PhysEng::PhysicsEngine* physics = Services().physics;
    // Only a thrown weapon without a body is launched, and only once, because body_ is set below.
    // Placed weapons stop here.
    if (!dropped_ || body_ || !std::isfinite(angle_))
        return;
    // Angles are in degrees with 0 pointing up, hence the -90. For example, 90 degrees gives the
    // direction (1, 0), and the weapon starts 25 units ahead.
    float r = (angle_ - 90.0f) / 180.0f * 3.1415927f;
    float fx = std::cos(r), fy = std::sin(r);
    x_ += fx * 25.0f;
    y_ += fy * 25.0f;
    if (physics) {
        PhysEng::MovingObject* body = physics->NewMovingObject();
        body->SetOwner(this);
        body->Attach(new PhysEng::SphereHull(10.0f));
        body->ResetPose(0.0f, 0.0f);
        body->SetAngle(angle_);
        body->MoveBy(x_, y_);
        const float point[2] = {x_ - fx * 5.0f, y_ - fy * 5.0f};
        // An impulse of 2000 along the throw direction is applied 5 units behind the centre.
        const float impulse[2] = {fx * 2000.0f, fy * 2000.0f};
        body->ApplyImpulse(point, impulse);
        body_ = body;
    }
    if (image_) {
        // x_ and y_ become the image's top-left corner while the body keeps the centre; Update
        // converts back using the same half size.
        x_ -= image_->GetWidth() / 2.0f;
        y_ -= image_->GetHeight() / 2.0f;
    }
}

void Weapon::ApplyFriction()
{
    if (body_)
        body_->ApplyFriction(500.0f);
}

void Weapon::Update(float dt)
{
    if (!IsServing())
        return;
    float hw = image_ ? image_->GetWidth() / 2.0f : 0.0f, hh = image_ ? image_->GetHeight() / 2.0f : 0.0f;
    if (dropped_ && body_) {
        const Position& pose = body_->GetPose();
        if (std::isfinite(pose.x) && std::isfinite(pose.y)) {
            angle_ = pose.angle;
            x_ = pose.x - hw;
            y_ = pose.y - hh;
        }
    }
    // A taken or image-less weapon only runs down its respawn timer. Once the timer reaches zero,
    // taken_ is cleared and pickup resumes on the next update.
    if (taken_ || !image_) {
        respawn_ -= dt;
        if (respawn_ <= 0.0f)
            taken_ = 0;
        return;
    }
    IPlayerContacts* players = Services().contacts;
    if (!players)
        return;
    if (waitUntilClear_) {
        if (!players->FindPlayerInSquare(x_, y_, 15.0f))
            waitUntilClear_ = 0;
        return;
    }
    Object* player = players->FindPlayerInSquare(x_ + hw, y_ + hh, 15.0f);
    // A placed weapon passes -1 as its clip and a thrown one passes its remaining clip. If
    // PickUpWeapon refuses, the weapon stays where it is.
    if (!player || !players->PickUpWeapon(player, definitionId_, dropped_ ? clip_ : -1))
        return;
    if (IObjectOutput* out = Services().output)
        out->PlayNamed(u"weapons/pick_weapon.ogg", x_ + hw, y_ + hh, 10.0f);
    if (!dropped_) {
        respawn_ = kRespawnSeconds;
        taken_ = 1;
        return;
    }
    const WeaponDef* def = Services().weapons ? Services().weapons->FindWeapon(definitionId_) : nullptr;
    // Picking up a thrown detonator with a nonzero tag hands the traps tied to that tag to the new
    // holder.
    if (def && def->type == kDetonatorType && detonatorTag_ != 0)
        players->ClaimParkedTraps(player, detonatorTag_);
    // A thrown weapon is removed rather than respawned; no member may be touched after this line.
    delete this;
}

Weapon* CreateThrownWeapon(int weaponId, float x, float y, float angle, int clip, int detonatorTag)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(angle))
        return nullptr;
    Weapon* weapon = new Weapon(weaponId);
    weapon->SetThrown(clip, detonatorTag);
    weapon->SetPositionAngle(x, y, angle);
    weapon->LoadProperties();
    AddToWorld(weapon);
    return weapon;
}
