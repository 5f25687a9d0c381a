/*
 * Drives a swinging door. A static physics body shaped from the door image blocks passage. On the
 * serving side, a player pressing use near the door toggles closing_, and opening_ turns the leaf
 * up to 90 degrees from closedAngle_ in the direction read from d_opendir. Clients receive angle,
 * closed angle, broken and solid through replication, and every side switches the engine body when
 * solid_ changes. A breakable door whose health runs out breaks and stops blocking, and
 * GetVisibility lets sight through a broken or mostly open door.
 */
#include "game/world/objects/Door.h"

#include "engine/physics/IPhysObject.h"
#include "engine/render/ISpritePainter.h"
#include "engine/render/ITexture.h"
#include "game/world/geometry/Quad.h"
#include "game/world/map/World.h"
#include "game/world/objects/ObjectContacts.h"
#include "game/world/objects/ObjectView.h"
#include "game/world/phys/PhysicsEngine.h"
#include "game/world/phys/PolygonHull.h"
#include "game/world/phys/StaticObject.h"
#include "game/world/resources/CommonMedia.h"
#include "game/world/resources/IResource.h"
#include "game/world/resources/ParameterRecord.h"
#include "game/world/resources/Resource.h"
#include "game/world/state/WorldServices.h"

#include <cmath>

namespace {

// Segments a-b and c-d cross (touching counts).
bool SegmentsCross(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy)
{
    // Twice the signed area of triangle p, q, r; its sign tells which side of the line p-q the
    // point r lies on.
    auto side = [](float px, float py, float qx, float qy, float rx, float ry) {
        return (qx - px) * (ry - py) - (qy - py) * (rx - px);
    };
    float d1 = side(cx, cy, dx, dy, ax, ay), d2 = side(cx, cy, dx, dy, bx, by);
    float d3 = side(ax, ay, bx, by, cx, cy), d4 = side(ax, ay, bx, by, dx, dy);
    // An endpoint lying on the other line counts as crossing, but two collinear segments (d1 and
    // d2 both zero) never do.
    return ((d1 >= 0.0f) != (d2 >= 0.0f) || d1 == 0.0f || d2 == 0.0f) &&
           ((d3 >= 0.0f) != (d4 >= 0.0f) || d3 == 0.0f || d4 == 0.0f) && !(d1 == 0.0f && d2 == 0.0f);
}

} // namespace

Door::Door(int definitionId) : Object(14, definitionId)
{
    if (!definition_)
        return;
    const ParameterRecord* dir = definition_->FindItem(u"d_opendir");
    const ParameterValue* v = dir ? dir->Value(0) : nullptr;
    // Only a word or string value of exactly cw makes the door open clockwise; any other value, or
    // none, gives the other direction.
    clockwise_ = v && (v->type == ParameterValue::Word || v->type == ParameterValue::String) && v->text == u"cw";
    doorstep_ = definition_->FindGraphicsByName(u"doorstep");
}

Door::~Door()
{
    if (doorstepSprite_ && Services().spritePainter)
        Services().spritePainter->DestroySprite(doorstepSprite_);
}

const MPAPI::FieldRecord* Door::GetFieldTable()
{
    static const MPAPI::FieldRecord table[] = {
        {MPAPI::kHeaderReplicated},
        {MPAPI::kFieldFloat, OffsetOf(&angle_), 0, 0, 0},
        {MPAPI::kFieldWord, OffsetOf(&closedAngle_), 0, 0, 0},
        {MPAPI::kFieldBool, OffsetOf(&broken_), 0, 0, 0},
        {MPAPI::kFieldBool, OffsetOf(&solid_), 0, 0, 0},
        {MPAPI::kFieldEnd},
    };
    return table;
}

void Door::LoadProperties()
{
    ITexture* image = definition_ ? definition_->GetImage() : nullptr;
    PhysEng::PhysicsEngine* physics = Services().physics;
    // A second load keeps the body and sprites made by the first.
    if (image && physics && !body_) {
        float w = float(image->GetWidth()), h = float(image->GetHeight());
        // The hull is the image's rectangle, extended 2 units past its top and bottom edges.
        const float points[] = {0.0f, -2.0f, w, -2.0f, w, h + 2.0f, 0.0f, h + 2.0f};
        leaf_ = new PhysEng::PolygonHull();
        leaf_->SetPoints(points, 4);
        body_ = physics->NewStaticObject();
        body_->SetOwner(this);
        body_->Attach(leaf_);
    }
    Object::LoadProperties();
    ObjectView::MakeSprite(&sprite_, height_);
    ObjectView::MakeSprite(&doorstepSprite_, height_);
}

void Door::SetAngle(float degrees)
{
    if (!std::isfinite(degrees))
        return;
    angle_ = degrees;
    // Without an active handler the given angle is taken as the closed angle outright.
    if (!ActiveHandler()) {
        closedAngle_ = degrees;
        closedKnown_ = true;
        return;
    }
    // Only the first angle set under a handler is split into closed angle and opening; later ones
    // set angle_ alone.
    if (closedKnown_)
        return;
    // Out-of-range angles wrap before the conversion to an integer.
    double wrapped = std::fmod(double(degrees), 360.0);
    // Hundredths of a degree in 0 to 35999. For 100.5 degrees, i is 10050 and f is 10.5, so
    // closedAngle_ is 90 and opening_ is 10.5/90; for -30 degrees, i is 33000, giving a closed
    // angle of 270 and an opening of 60/90.
    long i = long(std::trunc(wrapped * 100.0)) % 36000;
    if (i < 0)
        i += 36000;
    float f = float(i % 9000) / 100.0f;
    // Within 10 degrees of a quarter turn the door counts as closed; past 80 it rounds up to the
    // next quarter, so 355 gives i of 36000 and closedAngle_ of 0.
    if (f < 10.0f) {
        f = 0.0f;
    } else if (f > 80.0f) {
        f = 0.0f;
        i = (i / 9000 + 1) * 9000;
    }
    closedAngle_ = float((i / 9000) % 4 * 90);
    closedKnown_ = true;
    opening_ = f / 90.0f;
}

void Door::TakeHit(float damage, bool playSounds, int soundVariant, float hitX, float hitY, float direction)
{
    Object::TakeHit(damage, playSounds, soundVariant, hitX, hitY, direction);
    CommonMedia* media = Services().media;
    if (playSounds && media && media->doorHit && !broken_ && Services().output)
        Services().output->TriggerShared(media->doorHit, x_, y_, soundVariant, 0.1f);
}

void Door::Update(float dt)
{
    Object::Update(dt);
    // The negated test also treats NaN health as run out.
    if (!(health_ > 0.0f) && breakable_ && !broken_) {
        broken_ = 1;
        solid_ = 1;
        if (body_)
            body_->SetEnabled(false);
    }
    // The body is disabled again on every frame while broken, and nothing below runs.
    if (broken_) {
        if (body_)
            body_->SetEnabled(false);
        return;
    }
    if (IsServing() && std::isfinite(dt)) {
        // The angle uses opening_ from before this frame's step, so it trails the opening by one
        // frame.
        angle_ = clockwise_ ? closedAngle_ + opening_ * 90.0f : closedAngle_ - opening_ * 90.0f;
        // At 3 per second a full swing takes a third of a second.
        opening_ += closing_ ? -3.0f * dt : 3.0f * dt;
        opening_ = opening_ < 0.0f ? 0.0f : (opening_ > 1.0f ? 1.0f : opening_);
        IPlayerContacts* players = Services().contacts;
        Object* user = nullptr;
        // While cooldown_ is positive no user is looked up, so a held use key toggles only once.
        if (cooldown_ <= 0.0f && players && body_)
            user = players->FindPlayerInHull(body_, 50.0f);
        if (user && (players->GetInputBits(user) & kUseBit)) {
            closing_ = !closing_;
            cooldown_ = 1.0f;
        } else if (cooldown_ > 0.0f) {
            // The cooldown ends as soon as the leaf reaches either end, otherwise after one second
            // mid-swing.
            if (opening_ <= 0.0f || opening_ >= 1.0f)
                cooldown_ = 0.0f;
            else
                cooldown_ -= dt;
        }
    }
    // A client has no opening of its own: solid arrives from the server.
    if (!IsClient())
        solid_ = opening_ < 0.5f;
    // engineSolid_ remembers the engine body's state so that SetEnabled is called only on a
    // change.
    if (body_ && body_->GetEngineBody() && engineSolid_ != (solid_ != 0)) {
        engineSolid_ = solid_ != 0;
        body_->GetEngineBody()->SetEnabled(solid_ != 0);
    }
}

float Door::GetVisibility(float x0, float y0, float x1, float y1)
{
    // Sight passes freely when there is no hull, the door is broken, the hull has too few
    // vertices, or the opening is past 0.7.
    if (!leaf_ || !body_ || broken_ || leaf_->GetCount() <= 2 || opening_ > 0.7f)
        return 1.0f;
    const Position& pose = body_->GetPose();
    float a[2], b[2];
    leaf_->GetVertex(a, 1, pose.x, pose.y, pose.cos, pose.sin);
    leaf_->GetVertex(b, 2, pose.x, pose.y, pose.cos, pose.sin);
    // Takes the hull edge from vertex 1 to vertex 2 in world pose and lengthens it 10 units at
    // each end before testing it against the sight line.
    float dx = b[0] - a[0], dy = b[1] - a[1];
    float length = std::sqrt(dx * dx + dy * dy);
    if (length > 0.0f) {
        dx = dx / length * 10.0f;
        dy = dy / length * 10.0f;
    }
    return SegmentsCross(a[0] - dx, a[1] - dy, b[0] + dx, b[1] + dy, x0, y0, x1, y1) ? 0.0f : 1.0f;
}
