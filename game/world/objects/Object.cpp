/*
 * Implements the world object base. It loads settings from the definition resource, takes damage,
 * picks damage looks, decides whether cover stops shots, and releases its body, sprite and manager
 * entry. LoadProperties must run before use: it fills height, cover, health, damage states, the
 * physics body, radius_ and, for translucent objects, a sprite. TakeHit and TakeBlastDamage lower
 * health_. Update then picks looks for the new health, places the body and, while serving, deletes
 * a broken object.
 */
#include "game/world/objects/Object.h"

#include "engine/core/Random.h"
#include "engine/physics/IPhysObject.h"
#include "engine/render/ISprite.h"
#include "engine/render/ISpritePainter.h"
#include "engine/render/ITexture.h"
#include "game/world/geometry/Quad.h"
#include "game/world/objects/ObjectEffects.h"
#include "game/world/objects/ObjectKind.h"
#include "game/world/objects/ObjectView.h"
#include "game/world/phys/BoxHull.h"
#include "game/world/phys/IntersectionPacket.h"
#include "game/world/phys/PhysicsEngine.h"
#include "game/world/phys/PolygonHull.h"
#include "game/world/phys/StaticObject.h"
#include "game/world/resources/IResource.h"
#include "game/world/resources/IResourceManager.h"
#include "game/world/resources/ParameterRecord.h"
#include "game/world/resources/Resource.h"
#include "game/world/state/ObjectManager.h"
#include "game/world/state/WorldServices.h"

#include <cmath>
#include <cstring>

namespace {

// Integer and real values both count as numbers; other kinds do not.
bool NumberAt(const ParameterRecord* record, int i, float* out)
{
    const ParameterValue* v = record ? record->Value(i) : nullptr;
    if (!v)
        return false;
    float value;
    if (v->type == ParameterValue::Integer)
        value = float(v->integer);
    else if (v->type == ParameterValue::Real)
        value = v->real;
    else
        return false;
    // Non-finite numbers count as missing, so out keeps its old value.
    if (!std::isfinite(value))
        return false;
    *out = value;
    return true;
}

uint8_t RoundToByte(float value)
{
    // Rounds half away from zero, then clamps: 12.5 gives 13, 300.4 gives 255 and -3 gives 0.
    float r = std::round(value);
    return uint8_t(r < 0.0f ? 0.0f : (r > 255.0f ? 255.0f : r));
}

} // namespace

Object::Object(int kind, int definitionId) : kind_(kind), definitionId_(definitionId)
{
    // An id of -1 means no definition; definition_ then stays null and every definition-driven
    // step is skipped.
    if (Services().resources && definitionId != -1)
        definition_ = Services().resources->GetById(definitionId);
}

Object::~Object()
{
    delete cover_;
    delete body_;
    // Every delete path, including the self-deletion in Update, drops the object from the manager
    // here.
    if (Services().objects)
        Services().objects->RemoveObject(this);
    delete[] damageStates_;
    if (sprite_ && Services().spritePainter)
        Services().spritePainter->DestroySprite(sprite_);
}

bool Object::IsAlwaysRelevant()
{
    switch (kind_) {
    case 0:
    case 1:
    case 3:
    case 12:
    case 13:
    case 14:
    case 15:
    case 17:
        return true;
    default:
        return false;
    }
}

bool Object::IsNear(float viewerX, float viewerY, bool* far)
{
    float dx = x_ - viewerX, dy = y_ - viewerY;
    // Near means inside a 1424 by 1168 box centred on the viewer. For example, dx 700 and dy 600
    // is far because dy passes 584. NaN coordinates are never near.
    bool near = dx > -712.0f && dx < 712.0f && dy > -584.0f && dy < 584.0f;
    if (far)
        *far = !near;
    return near;
}

void Object::SetNetPosition(float x, float y, float dx, float dy)
{
    float nx = x + dx, ny = y + dy;
    // A non-finite sum leaves the position unchanged.
    if (std::isfinite(nx) && std::isfinite(ny)) {
        x_ = nx;
        y_ = ny;
    }
}

void Object::GetPosition(float* x, float* y)
{
    *x = x_;
    *y = y_;
}

void Object::SetPosition(float x, float y)
{
    x_ = x;
    y_ = y;
}

void Object::SetPositionAngle(float x, float y, float angle)
{
    x_ = x;
    y_ = y;
    angle_ = angle;
}

void Object::SetInputState(uint32_t, float, int, int, float) {}

const DamageState* Object::GetDamageState(int i) const
{
    return i >= 0 && i < damageStateCount_ ? &damageStates_[i] : nullptr;
}

void Object::LoadProperties()
{
    ITexture* image = definition_ ? definition_->GetImage() : nullptr;
    if (definition_) {
        float value;
        if (NumberAt(definition_->FindItem(u"height"), 0, &value))
            height_ = RoundToByte(value);
        const ParameterRecord* cover = definition_->FindItem(u"cover");
        // A second load keeps the record it made first.
        if (cover && cover->valueCount >= 3 && !cover_) {
            cover_ = new CoverRecord();
            if (image) {
                cover_->halfWidth = image->GetWidth() / 2.0f;
                cover_->halfHeight = image->GetHeight() / 2.0f;
            }
            // A value that is not a number leaves its default: radius 16 with square 256, pass and
            // cover 0.
            if (NumberAt(cover, 0, &value)) {
                cover_->radius = value;
                cover_->radiusSquared = value * value;
            }
            if (NumberAt(cover, 1, &value))
                cover_->passPercent = RoundToByte(value);
            if (NumberAt(cover, 2, &value))
                cover_->coverFactor = RoundToByte(value);
            // A fourth value that is any nonzero number sets the flag; 0 or a non-number leaves it
            // at 0.
            if (cover->valueCount >= 4 && NumberAt(cover, 3, &value) && value != 0.0f)
                cover_->extraFlag = 1;
        }
        definition_->FindItem(u"d_opendir");
        // Any numeric health, even 0, makes the object breakable.
        if (NumberAt(definition_->FindItem(u"health"), 0, &value)) {
            health_ = value;
            breakable_ = true;
        }
    }

    // Damage states are rebuilt on every load. damageLookedAt_ goes back to NaN so the next Update
    // looks at them afresh.
    delete[] damageStates_;
    damageStates_ = nullptr;
    damageStateCount_ = 0;
    damageLookedAt_ = std::numeric_limits<float>::quiet_NaN();
    int records = definition_ ? definition_->GetParameterCount() : 0;
    if (records >= 1) {
        damageStates_ = new DamageState[records];
        damageStateCount_ = records;
        for (int i = 0; i < records; ++i) {
            FreeParameter* record = definition_->GetParameter(i);
            damageStates_[i].record = record;
            // Each definition parameter gives one state whose threshold is that parameter's
            // health; a null parameter gives threshold 0.
            damageStates_[i].threshold = record ? float(record->health) : 0.0f;
        }
    } else if (breakable_) {
        damageStates_ = new DamageState[1];
        damageStateCount_ = 1;
        // A breakable object without parameters gets one state at half its health: health 80 gives
        // threshold 40.
        damageStates_[0].threshold = health_ / 2.0f;
    }

    PhysEng::PhysicsEngine* physics = Services().physics;
    // At most one body is made. It is never made for vehicles, and only for breakable definitions,
    // doors and windows.
    if (definition_ && physics && !body_ && kind_ != ObjectKind::Vehicle &&
        (definition_->IsBreakable() || kind_ == ObjectKind::Door || kind_ == ObjectKind::Window)) {
        PhysEng::Hull* hull = nullptr;
        auto* polygon = new PhysEng::PolygonHull();
        if (polygon->SetFromBounding(definition_))
            hull = polygon;
        else
            delete polygon;
        // When the definition's bounding polygon cannot be built, a box of the image size is used;
        // without an image there is no body.
        if (!hull && image)
            hull = new PhysEng::BoxHull(float(image->GetWidth()), float(image->GetHeight()));
        if (hull) {
            body_ = physics->NewStaticObject();
            body_->SetOwner(this);
            body_->Attach(hull);
            if (cover_ && body_->GetEngineBody())
                body_->GetEngineBody()->EnableZoneExclusion();
        }
    }

    if (image)
        radius_ =
            std::sqrt(float(image->GetWidth()) * image->GetWidth() + float(image->GetHeight()) * image->GetHeight());

    if (IsTranslucent() && image && !sprite_) {
        ObjectView::MakeSprite(&sprite_, height_);
        if (sprite_) {
            Quad quad;
            quad.SetFromTexture(image);
            // The sprite height is height_ scaled by 1/256, so 128 gives 0.5.
            sprite_->Set(&quad, height_ / 256.0f);
        }
    }
}

int Object::GetMaterial()
{
    const ParameterRecord* record = definition_ ? definition_->FindItem(u"material") : nullptr;
    const ParameterValue* v = record ? record->Value(0) : nullptr;
    if (!v || (v->type != ParameterValue::Word && v->type != ParameterValue::String))
        return 0;
    static const char16_t* const names[] = {u"wood", u"metal", u"wall", u"glass", u"electronic"};
    // Matching is exact, and the material is the index plus one, so glass gives 4.
    for (int i = 0; i < 5; ++i)
        if (v->text == names[i])
            return i + 1;
    return 0;
}

void Object::TakeHit(float damage, bool playSounds, int soundVariant, float hitX, float hitY, float direction)
{
    // Players are never damaged or given hit sounds through this path.
    if (kind_ == ObjectKind::Player)
        return;
    IObjectEffects* effects = Services().effects;
    // Health drops on every machine; the effects below appear only on the machine that serves.
    if (breakable_ && health_ > 0.0f && std::isfinite(damage)) {
        health_ -= damage;
        if (health_ < 0.0f)
            health_ = 0.0f;
        if (IsServing() && effects) {
            int material = GetMaterial();
            // Electronic material is passed as 1. While the object survives, 20 is added, so metal
            // gives 22.
            int passed = material == 5 ? 1 : material;
            if (health_ > 0.0f) {
                effects->BreakParticles(hitX, hitY, passed + 20, 0.0f, 0.0f, 0.0f);
                if (material == 5) {
                    // Half the time, by the parity of a random number, an electronic hit also
                    // gives dust and a flash.
                    if (Util::Random() % 2 == 1) {
                        effects->Dust(hitX, hitY, direction, 2);
                        effects->Flash(hitX, hitY, 0.05f, 100.0f, 0.8f);
                    }
                } else {
                    effects->Dust(hitX, hitY, direction, 1);
                }
            } else {
                // A breaking hit spawns its particles at the pivot instead of at the hit point.
                float px = 0.0f, py = 0.0f;
                if (definition_)
                    definition_->GetPivot(&px, &py);
                effects->BreakParticles(x_ + px, y_ + py, passed, 0.0f, 0.0f, 0.0f);
            }
        }
    }
    if (definition_ && playSounds && effects) {
        // Link 10 sounds on every hit and link 12 on about one hit in five, even for objects that
        // cannot break.
        if (IResource* sound = definition_->GetIndexedLink(10))
            effects->HitSound(sound, x_, y_, soundVariant);
        if (Util::Random() % 5 == 1)
            if (IResource* sound = definition_->GetIndexedLink(12))
                effects->HitSound(sound, x_, y_, soundVariant);
    }
}

void Object::TakeBlastDamage(float blastX, float blastY, float amount, int32_t, int32_t)
{
    if (!std::isfinite(blastX) || !std::isfinite(blastY) || !std::isfinite(amount))
        return;
    // The negated test also rejects NaN health, so a broken object takes no blast.
    if (!breakable_ || !(health_ > 0.0f))
        return;
    health_ -= amount;
    if (health_ < 0.0f)
        health_ = 0.0f;
    IObjectEffects* effects = Services().effects;
    // Particles appear only on the blast that brings health to zero, and carry the blast point and
    // amount.
    if (health_ == 0.0f && IsServing() && effects) {
        float px = 0.0f, py = 0.0f;
        if (definition_)
            definition_->GetPivot(&px, &py);
        effects->BreakParticles(x_ + px, y_ + py, GetMaterial(), blastX, blastY, amount);
    }
}

bool Object::CoverStopsShot(Object* shooter, float* cover)
{
    // Without a cover record, the hull stops every shot.
    if (!cover_)
        return true;
    // A coverFactor of 150 yields a cover of 1, and 40 yields 0.4.
    float factor = cover_->coverFactor / 100.0f;
    *cover = factor > 1.0f ? 1.0f : factor;
    if (shooter) {
        // A shooter within radius plus 64 (80 with the default radius) is never stopped by this
        // cover.
        float dx = shooter->GetX() - x_, dy = shooter->GetY() - y_;
        // NaN compares false: a shooter nowhere counts as distant.
        if (std::sqrt(dx * dx + dy * dy) < cover_->radius + 64.0f)
            return false;
    }
    // The shot stops when a draw from 0..99 reaches passPercent: with 30, about three shots in ten
    // pass.
    return Util::Random() % 100 >= cover_->passPercent;
}

bool Object::BlocksBullets()
{
    const ParameterRecord* record = definition_ ? definition_->FindItem(u"block_bullet") : nullptr;
    const ParameterValue* v = record ? record->Value(0) : nullptr;
    // Without a value the object blocks. With one, only exactly 1 blocks, so 2 or a word does not.
    if (!v)
        return true;
    if (v->type == ParameterValue::Integer && v->integer == 1)
        return true;
    if (v->type == ParameterValue::Real && v->real == 1.0f)
        return true;
    return false;
}

float Object::GetVisibility(float x0, float y0, float x1, float y1)
{
    // Objects under height 10, or without a body, never hide anything.
    if (height_ < 10 || !body_)
        return 1.0f;
    // Boxes answer only the packet test, polygons both.
    PhysEng::IntersectionPacket packet = PhysEng::IntersectionPacket();
    if (body_->IntersectAt(x0, y0, x1, y1) || body_->IntersectSegment(x0, y0, x1, y1, &packet))
        return 0.0f;
    return 1.0f;
}

ITexture* Object::CurrentImage()
{
    ITexture* image = definition_ ? definition_->GetImage() : nullptr;
    for (int i = 0; i < damageStateCount_; ++i)
        if (damageStates_[i].graphics && damageStates_[i].graphics->GetImage())
            image = damageStates_[i].graphics->GetImage();
    return image;
}

void Object::PrefetchSelf() const
{
    // Four 64-byte lines cover the object's first 256 bytes.
    for (int line = 0; line < 4; ++line)
        __builtin_prefetch(reinterpret_cast<const char*>(this) + 64 * line);
}

void Object::PrefetchParts() const
{
    __builtin_prefetch(damageStates_);
    __builtin_prefetch(definition_);
    if (body_)
        body_->PrefetchPlacement();
}

void Object::PlaceBody()
{
    if (body_ && definition_) {
        float px = 0.0f, py = 0.0f;
        definition_->GetPivot(&px, &py);
        body_->Place(px, py, angle_, x_, y_);
    }
}

void Object::Update(float)
{
    // NaN never equals health, so the first Update after a load always looks. Later updates look
    // only when health has changed.
    if (breakable_ && definition_ && !(health_ == damageLookedAt_)) {
        for (int i = 0; i < damageStateCount_; ++i) {
            DamageState& state = damageStates_[i];
            // A state is filled only once; states from definition parameters, or ones that already
            // have graphics, are skipped.
            if (!state.record && !state.graphics && health_ < state.threshold)
                state.graphics = definition_->FindSound(nullptr);
        }
        damageLookedAt_ = health_;
    }
    // Placed on every update, so the body follows changes of position or angle.
    PlaceBody();
    // The cheap tests first: asking whether this machine serves is not.
    if (breakable_ && health_ <= 0.0f && kind_ != ObjectKind::Window && kind_ != ObjectKind::Door &&
        kind_ != ObjectKind::Player && IsServing())
        delete this;
}
