/*
 * Records whether the level has been edited and gives a snapshot of everything placed in it, for
 * comparison. PutTile and FillWorld set levelEdited_ only when a cell really changes, and
 * TakeLevelEdit reads and clears that flag, so each edit is reported once. PlacedFields flattens
 * objects, lights and light boxes into one list of 32-bit words, with floats stored by their bits,
 * so two snapshots differ whenever any placed thing differs.
 */
#include "game/shell/editor/EditorUI.h"

#include "game/shell/client/Game.h"
#include "game/world/map/Light.h"
#include "game/world/map/World.h"

#include <cstring>
#include <utility>

namespace {

// Every field in order, by its bits: any move, turn, resize, recolour,
// addition or removal gives another list.
class Fields {
public:
    void Add(float v)
    {
        uint32_t bits;
        // memcpy copies the float's bit pattern; comparing bits rather than values keeps a NaN
        // equal to itself and tells 0.0 from -0.0.
        std::memcpy(&bits, &v, sizeof bits);
        bits_.push_back(bits);
    }
    void Add(uint32_t v) { bits_.push_back(v); }
    std::vector<uint32_t> Take() { return std::move(bits_); }

private:
    std::vector<uint32_t> bits_;
};

} // namespace

bool EditorUI::TakeLevelEdit()
{
    const bool edited = levelEdited_;
    levelEdited_ = false;
    return edited;
}

std::vector<uint32_t> EditorUI::PlacedFields() const
{
    Fields d;
    // Each section starts with its count, so an added or removed entry changes the list even when
    // the following values happen to line up.
    d.Add(uint32_t(objects_.size()));
    for (const EditorObjectEntry& e : objects_) {
        d.Add(uint32_t(e.definitionId));
        d.Add(e.x);
        d.Add(e.y);
        d.Add(e.angle);
    }
    d.Add(uint32_t(lights_.size()));
    for (const EditorLightEntry& e : lights_) {
        Light* l = e.light;
        float r, g, b;
        l->GetColor(&r, &g, &b);
        for (float v : {l->GetX(), l->GetY(), l->GetAngle(), l->GetSize(), l->GetPower(), r, g, b, float(l->GetType())})
            d.Add(v);
    }
    if (const World* world = game_->GetWorld()) {
        d.Add(uint32_t(world->GetLightBoxCount()));
        for (int i = 0; i < world->GetLightBoxCount(); ++i) {
            const World::LightBox* box = world->GetLightBox(i);
            for (float v : {box->x0, box->y0, box->x1, box->y1, box->intensity, box->red, box->green, box->blue})
                d.Add(v);
        }
    }
    return d.Take();
}

void EditorUI::PutTile(World* world, int x, int y, int block, int variant)
{
    const uint32_t before = world->GetCell(x, y);
    world->SetTileVariant(x, y, block, variant);
    // Repainting a cell with what it already holds leaves the cell word unchanged, so it counts as
    // no edit.
    if (world->GetCell(x, y) != before)
        levelEdited_ = true;
}

void EditorUI::FillWorld(World* world, int x, int y, int block, bool outline)
{
    // The world's changed flag belongs to the minimap: it is kept as it was
    // unless this fill sets it.
    const bool wasChanged = world->IsChanged();
    world->SetChanged(false);
    if (outline)
        world->PaintRegionOutline(x, y, block);
    else
        world->FillRegion(x, y, block);
    if (world->IsChanged())
        levelEdited_ = true;
    // The flag is restored from before the fill, or raised if the fill changed anything; it is
    // never cleared here.
    world->SetChanged(wasChanged || world->IsChanged());
}
