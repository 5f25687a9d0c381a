/*
 * Implements the editor's tools: which one is chosen, and how each one reacts to pointer moves,
 * presses and keys. The input handlers in EditorUI.cpp hand events to the Tool* methods, which
 * switch on tool_ and share state: the hover cell, the drag corners, the previews, the held
 * modifier keys and the last painted tile. Block edits all go through PutTile, so the level's edit
 * flag stays accurate. Light areas live in World's light box list, whose cell marks are rebuilt
 * after any deletion.
 */
#include "game/shell/editor/EditorUI.h"

#include "game/shell/client/Game.h"
#include "game/shell/editor/EditorKeys.h"
#include "game/shell/editor/EditorPlacement.h"
#include "game/shell/editor/IEditorView.h"
#include "game/world/map/Light.h"
#include "game/world/map/World.h"
#include "game/world/resources/IResource.h"
#include "game/world/resources/ResourceClass.h"

#include <algorithm>
#include <cmath>

namespace {

// Distance in world units the cursor must travel, with the button held, before the scatter brush
// commits another batch.
constexpr float kScatterStep = 32.0f;
// Change in light size for each press of plus or minus; new lights are held between kMinNewLight
// and kMaxLight.
constexpr float kLightSizeStep = 10.0f;
constexpr float kMinNewLight = 16.0f;
constexpr float kMaxLight = 1024.0f;

// Floors and walls are painted into cells; every other resource class is placed as an object.
bool IsBlockClass(IResource* resource)
{
    const int cls = resource->GetClassId();
    return cls == ResourceClass::Floor || cls == ResourceClass::Wall;
}

// Floor division, so a negative coordinate goes to the tile start below it: -1 gives -kTileSize,
// not 0.
int FloorToTile(float v) { return int(std::floor(v / kTileSize)) * kTileSize; }

// The nearest multiple of the tile size; more than half a tile rounds up.
int RoundToTile(float v)
{
    const int whole = int(std::floor(v));
    // C++ integer division truncates toward zero, so negatives round down by hand: whole = -1
    // gives (1 + kTileSize - 1) / kTileSize = 1, hence q = -1.
    int q = whole >= 0 ? whole / kTileSize : -((-whole + kTileSize - 1) / kTileSize);
    // The remainder is in 0 .. kTileSize-1; only a remainder above half a tile moves to the next
    // line, so exactly half rounds down.
    if (whole - q * kTileSize > kTileSize / 2)
        ++q;
    return q * kTileSize;
}

} // namespace

// ---- tool selection ------------------------------------------------------------

void EditorUI::ChangeTool(int tool)
{
    const int previous = tool_;
    tool_ = tool;
    if (tool != ObjectTool)
        objectBrush_.Clear();
    if (tool != ScatterBrush)
        scatter_.Clear();
    previewX_ = previewY_ = -1.0f;
    // The hover cell survives a switch to the block brush, and a switch to pan unless it comes
    // from the block brush; every other switch resets it to -1.
    const bool keepsHover = tool == BlockBrush || (tool == PanTool && previous != BlockBrush);
    if (!keepsHover)
        hoverX_ = hoverY_ = -1;
    // Tools that drag out an area start with no start corner.
    if (tool == LightAreaTool || tool == ScatterBrush || tool == FillTool)
        areaStartX_ = areaStartY_ = -1;
}

// The comma operator runs ChangeTool and then yields true.
bool EditorUI::SelectPanTool() { return ChangeTool(PanTool), true; }
bool EditorUI::SelectBlockBrush() { return ChangeTool(BlockBrush), true; }

bool EditorUI::SelectBlockTool()
{
    // A palette pick keeps the fill tool, which paints with the pick too.
    if (tool_ != FillTool)
        return SelectBlockBrush();
    // Under the fill tool only the object previews are dropped; the tool, the hover cell and the
    // area start stay.
    objectBrush_.Clear();
    scatter_.Clear();
    return true;
}

bool EditorUI::SelectObjectTool() { return ChangeTool(ObjectTool), true; }
bool EditorUI::SelectMoveTool() { return ChangeTool(MoveTool), true; }
bool EditorUI::SelectLightAreaTool() { return ChangeTool(LightAreaTool), true; }
bool EditorUI::SelectScatterBrush() { return ChangeTool(ScatterBrush), true; }
bool EditorUI::SelectFillTool() { return ChangeTool(FillTool), true; }
bool EditorUI::SelectLightTool() { return ChangeTool(LightTool), true; }

void EditorUI::SetScatterOptions(bool angleJitter, int radius, int count, int range)
{
    scatter_.SetOptions(angleJitter, radius, count, range);
}

// ---- the palette's pick ----------------------------------------------------------

bool EditorUI::SelectedIsBlock()
{
    IResource* resource = game_->GetCurrentResource();
    // The position also has to be non-negative, because SelectedBlock passes it on as the block
    // index.
    return resource && game_->GetCurrentPosition() >= 0 && IsBlockClass(resource);
}

bool EditorUI::SelectedIsNonBlock()
{
    IResource* resource = game_->GetCurrentResource();
    // This and SelectedIsBlock can both be false: with no pick, or with a block pick at a negative
    // position.
    return resource && !IsBlockClass(resource);
}

int EditorUI::SelectedBlock() { return SelectedIsBlock() ? game_->GetCurrentPosition() : -1; }

// floor keeps the tile of a negative hover at -1, so a hover of -1 maps to tile -1.
int EditorUI::HoverTileX() const { return int(std::floor(float(hoverX_) / kTileSize)); }
int EditorUI::HoverTileY() const { return int(std::floor(float(hoverY_) / kTileSize)); }

void EditorUI::UpdateHoverCell()
{
    hoverX_ = FloorToTile(CursorX());
    hoverY_ = FloorToTile(CursorY());
}

bool EditorUI::FollowHoverCell()
{
    // An object picked in the palette is nothing the block tools paint.
    if ((tool_ != BlockBrush && tool_ != FillTool) || SelectedIsNonBlock())
        return false;
    UpdateHoverCell();
    return true;
}

// ---- blocks ------------------------------------------------------------------------

bool EditorUI::PaintAt(int tileX, int tileY, int variant)
{
    World* world = game_->GetWorld();
    // Skipping the last painted tile stops a held drag from repainting the same square on every
    // move inside it; LeftButtonUp and the digit keys reset it to kNoTile.
    if (!world || (tileX == lastPaintedX_ && tileY == lastPaintedY_) || !SelectedIsBlock())
        return false;
    const int block = SelectedBlock();
    // The square runs right and down from the given tile, brushSize_ tiles per side: size 2 at
    // (5,7) paints x 5..6 and y 7..8.
    for (int y = tileY; y < tileY + brushSize_; ++y)
        for (int x = tileX; x < tileX + brushSize_; ++x)
            PutTile(world, x, y, block, variant);
    lastPaintedX_ = tileX;
    lastPaintedY_ = tileY;
    return true;
}

void EditorUI::EraseBrushSquare()
{
    World* world = game_->GetWorld();
    const int tileX = HoverTileX(), tileY = HoverTileY();
    // The world test sits in the loop condition, so a missing world paints nothing.
    for (int y = tileY; world && y < tileY + brushSize_; ++y)
        for (int x = tileX; x < tileX + brushSize_; ++x)
            PutTile(world, x, y, -1, -1);
}

void EditorUI::ApplyLineOrRect()
{
    World* world = game_->GetWorld();
    // Both flags are copied and cleared first, so every return path ends the drag.
    const bool line = lineDrag_, rect = rectDrag_;
    lineDrag_ = rectDrag_ = false;
    // An object picked in the palette is no block: painting its index
    // would turn the cells into walls of a picture that is none.
    if (!world || SelectedIsNonBlock())
        return;
    // This can still be -1 (no pick, or a block at a negative position); the line or rectangle is
    // then written with -1, the value the eraser writes.
    const int block = SelectedBlock();
    const int x0 = std::min(dragStartX_, dragEndX_), x1 = std::max(dragStartX_, dragEndX_);
    const int y0 = std::min(dragStartY_, dragEndY_), y1 = std::max(dragStartY_, dragEndY_);
    if (line) {
        // The line runs along the longer side of the drag, from its lower corner, and ties go
        // vertical: a drag from (2,3) to (9,5) has width 7 against height 2, so it paints x 2..9
        // on row 3.
        const bool horizontal = x1 - x0 > y1 - y0;
        const int from = horizontal ? x0 : y0, to = horizontal ? x1 : y1;
        for (int i = 0; i <= to - from; ++i)
            if (!rHeld_ || i % 3 == 0)
                PutTile(world, horizontal ? from + i : x0, horizontal ? y0 : from + i, block, -1);
    }
    // The rectangle is filled inclusively; a drag with both Shift and Ctrl paints the line and the
    // rectangle.
    if (rect)
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                PutTile(world, x, y, block, -1);
}

// ---- objects and lights ----------------------------------------------------------

bool EditorUI::ObjectToolMove()
{
    // Holding Y freezes the preview's x so it moves only vertically; holding X freezes y.
    if (!yHeld_)
        previewX_ = CursorX();
    if (!xHeld_)
        previewY_ = CursorY();
    IResource* resource = game_->GetCurrentResource();
    if (resource && !IsBlockClass(resource)) {
        // The preview is rebuilt only when the pick changes; otherwise it is just moved and
        // turned.
        if (resource->GetId() != objectBrush_.GetCurrentId())
            objectBrush_.ShowSingle(resource->GetId(), previewX_, previewY_);
        objectBrush_.MoveTo(previewX_, previewY_);
        objectBrush_.Turn(float(objectAngle_));
    }
    return true;
}

bool EditorUI::ScatterMove()
{
    scatterX_ = CursorX();
    scatterY_ = CursorY();
    // While the button is held, a move farther than kScatterStep from the last commit point
    // commits the current batch and makes this spot the new reference.
    if (leftDown_ && std::hypot(scatterX_ - lastScatterX_, scatterY_ - lastScatterY_) > kScatterStep) {
        scatter_.Commit(objects_);
        lastScatterX_ = scatterX_;
        lastScatterY_ = scatterY_;
    }
    // The preview is regenerated on every move, committed or not.
    scatter_.Generate(scatterX_, scatterY_);
    scatter_.MoveTo(scatterX_, scatterY_);
    return true;
}

void EditorUI::PlaceNewLight()
{
    auto* light = static_cast<Light*>(CreateLight(CursorX(), CursorY()));
    if (!light)
        return;
    light->SetSize(newLightSize_);
    // The new light is snapped through Snap8 after it is made, and enters the list unselected.
    light->SetPosition(EditorPlacement::Snap8(light->GetX()), EditorPlacement::Snap8(light->GetY()));
    lights_.push_back({light, false});
}

// ---- light areas -------------------------------------------------------------------

bool EditorUI::LightAreaMove()
{
    // Corners snap to the nearest tile line; before a drag the start corner follows the cursor,
    // during one the end corner does.
    const int x = RoundToTile(CursorX()), y = RoundToTile(CursorY());
    if (lightAreaDrag_)
        areaEndX_ = x, areaEndY_ = y;
    else
        areaStartX_ = x, areaStartY_ = y;
    return true;
}

bool EditorUI::LightAreaRelease()
{
    World* world = game_->GetWorld();
    if (!lightAreaDrag_ || !world)
        return false;
    // An area with zero width or height is not added, but the release still ends the drag.
    if (areaStartX_ != areaEndX_ && areaStartY_ != areaEndY_) {
        auto* box =
            new World::LightBox(float(std::min(areaStartX_, areaEndX_)), float(std::min(areaStartY_, areaEndY_)),
                                float(std::max(areaStartX_, areaEndX_)), float(std::max(areaStartY_, areaEndY_)));
        world->AddLightBox(box);
        // The box's cells are marked after it joins the world's list.
        world->SetLightBoxBits(box);
    }
    // The start corner moves to the release point, where GetLightBoxAtCursor and Delete look until
    // the next move sets it again.
    areaStartX_ = areaEndX_;
    areaStartY_ = areaEndY_;
    lightAreaDrag_ = false;
    return true;
}

void EditorUI::DeleteLightAreasAtStart()
{
    World* world = game_->GetWorld();
    if (!world)
        return;
    // Walks from the last index down, so deleting a box leaves the indices still to visit
    // unchanged; every box holding the start corner goes.
    for (int i = world->GetLightBoxCount() - 1; i >= 0; --i) {
        World::LightBox* box = world->GetLightBox(i);
        if (box->Contains(float(areaStartX_), float(areaStartY_))) {
            world->ClearLightBoxBits(box);
            world->DeleteLightBox(box);
        }
    }
    // Cells shared with a box that stays keep its mark.
    for (int i = 0; i < world->GetLightBoxCount(); ++i)
        world->SetLightBoxBits(world->GetLightBox(i));
}

// ---- per-tool input ------------------------------------------------------------------

bool EditorUI::ToolMove(IEditorView* view)
{
    switch (tool_) {
    case BlockBrush:
        if (!FollowHoverCell())
            return false;
        // A held digit paints with its variant even with no button down.
        if (leftDown_ || heldVariant_ >= 0)
            return PaintAt(HoverTileX(), HoverTileY(), heldVariant_);
        if (rightDown_)
            EraseBrushSquare();
        return true;
    case FillTool:
        return FollowHoverCell();
    case ObjectTool:
        return ObjectToolMove();
    case MoveTool:
        // With a button down the move tool drags; otherwise it only tracks hovering.
        return (leftDown_ || rightDown_) ? MoveToolDrag(view) : MoveToolHover();
    case LightAreaTool:
        return LightAreaMove();
    case ScatterBrush:
        return ScatterMove();
    case LightTool:
        previewX_ = CursorX();
        previewY_ = CursorY();
        return true;
    default:
        return false;
    }
}

bool EditorUI::ToolLeftDown(IEditorView* view)
{
    World* world = game_->GetWorld();
    switch (tool_) {
    case BlockBrush:
        // Nothing painted (no world, same tile, or no block pick) means no mouse capture.
        if (!PaintAt(HoverTileX(), HoverTileY(), -1))
            return false;
        view->CaptureMouse();
        return true;
    case FillTool:
        if (!world || !SelectedIsBlock())
            return false;
        // A click fills from the hover tile; releasing E draws the outline form instead.
        FillWorld(world, HoverTileX(), HoverTileY(), SelectedBlock(), false);
        return true;
    case ObjectTool:
        objectBrush_.Commit(objects_);
        return true;
    case MoveTool:
        return MoveToolPress();
    case LightAreaTool:
        // A click that drags nothing makes no area.
        lightAreaDrag_ = true;
        // The end starts at the start, so a click without a move gives a zero-size area that
        // LightAreaRelease refuses.
        areaEndX_ = areaStartX_, areaEndY_ = areaStartY_;
        return false;
    case ScatterBrush:
        // A press commits the current preview at once, generates the next one on the same spot and
        // makes it the reference point for kScatterStep.
        scatter_.Commit(objects_);
        scatter_.Generate(scatterX_, scatterY_);
        scatter_.MoveTo(scatterX_, scatterY_);
        lastScatterX_ = scatterX_;
        lastScatterY_ = scatterY_;
        view->CaptureMouse();
        return true;
    case LightTool:
        PlaceNewLight();
        return true;
    default:
        return false;
    }
}

bool EditorUI::ToolLeftUp(IEditorView* view)
{
    switch (tool_) {
    case BlockBrush:
    case ScatterBrush:
        view->ReleaseMouse();
        return false;
    case LightAreaTool:
        return LightAreaRelease();
    default:
        return false;
    }
}

bool EditorUI::ToolRightDown(IEditorView* view)
{
    switch (tool_) {
    case BlockBrush:
        if (SelectedIsNonBlock())
            return false;
        EraseBrushSquare();
        view->CaptureMouse();
        return true;
    case MoveTool:
        return MoveToolRightPress(view);
    case LightAreaTool:
        // rightDown_ is reset at once, so later moves do not see the button as held while the menu
        // is up.
        rightDown_ = false;
        view->ShowLightAreaMenu(mouseX_, mouseY_);
        return false;
    default:
        return false;
    }
}

bool EditorUI::ToolKeyDown(IEditorView* view, unsigned key)
{
    using namespace EditorKeys;
    (void)view;
    if (key == Shift) {
        shiftHeld_ = true;
        return false;
    }
    // X and Y are axis locks read by ObjectToolMove.
    if (key == Letter('X') || key == Letter('Y')) {
        (key == Letter('X') ? xHeld_ : yHeld_) = true;
        return false;
    }
    // R spaces out lines in ApplyLineOrRect; under the scatter brush it also rerolls the preview.
    if (key == Letter('R')) {
        rHeld_ = true;
        if (tool_ != ScatterBrush)
            return false;
        scatter_.Clear();
        scatter_.Generate(scatterX_, scatterY_);
        scatter_.MoveTo(scatterX_, scatterY_);
        return true;
    }
    // Tool letters count only without Ctrl, so Ctrl with a letter falls through to the checks
    // below.
    if (!ctrlHeld_) {
        static const struct {
            char letter;
            int tool;
        } kToolKeys[] = {{'P', PanTool},       {'B', BlockBrush},   {'O', ObjectTool}, {'V', MoveTool},
                         {'A', LightAreaTool}, {'S', ScatterBrush}, {'F', FillTool},   {'L', LightTool}};
        for (const auto& k : kToolKeys)
            if (key == Letter(k.letter)) {
                ChangeTool(k.tool);
                return true;
            }
    }
    // Digits 1 to 4 hold variants 0 to 3 while the key is down; they are refused during a pan,
    // line or rectangle drag, or while another digit is held.
    if (key >= Digit(1) && key <= Digit(4)) {
        if (tool_ != BlockBrush || panDrag_ || lineDrag_ || rectDrag_ || heldVariant_ >= 0)
            return false;
        heldVariant_ = int(key - Digit(1));
        heldVariantKey_ = key;
        // Clearing the last painted tile makes the tile under the cursor repaint at once with the
        // new variant.
        lastPaintedX_ = lastPaintedY_ = kNoTile;
        return PaintAt(HoverTileX(), HoverTileY(), heldVariant_);
    }
    if (key == Left || key == Right) {
        const int step = key == Left ? -45 : 45;
        bool changed = false;
        if (tool_ == ObjectTool) {
            // Adding 360 before the second modulo keeps the angle in 0..359: 0 - 45 gives -45 %
            // 360 = -45, then 315.
            objectAngle_ = ((objectAngle_ + step) % 360 + 360) % 360;
            objectBrush_.Turn(float(objectAngle_));
            changed = true;
        }
        // Selected items are turned under every tool; the brush turn only adds to the result.
        return RotateSelected(step) || changed;
    }
    if (key == Delete) {
        // In the light area tool Delete removes the areas under the start corner, but not during a
        // drag.
        if (tool_ == LightAreaTool && !lightAreaDrag_) {
            DeleteLightAreasAtStart();
            return true;
        }
        return tool_ == MoveTool && DeleteSelected();
    }
    if (key == Clone)
        return tool_ == MoveTool && CloneSelectedLight();
    if (IsPlus(key) || IsMinus(key)) {
        const int sign = IsPlus(key) ? 1 : -1;
        switch (tool_) {
        case MoveTool:
            return ResizeSelectedLights(float(sign) * kLightSizeStep);
        case LightTool:
            newLightSize_ = std::clamp(newLightSize_ + float(sign) * kLightSizeStep, kMinNewLight, kMaxLight);
            return true;
        case BlockBrush:
            brushSize_ = std::clamp(brushSize_ + sign, 1, kMaxBrushSize);
            return true;
        default:
            return false;
        }
    }
    return false;
}

bool EditorUI::ToolKeyUp(unsigned key)
{
    using namespace EditorKeys;
    if (key == Shift) {
        shiftHeld_ = false;
        // Releasing Shift during a line drag applies it then; ApplyLineOrRect clears both drag
        // flags, so the later button release paints nothing more.
        if (!lineDrag_)
            return false;
        ApplyLineOrRect();
        return true;
    }
    if (key == Letter('R'))
        rHeld_ = false;
    else if (key == Letter('X'))
        xHeld_ = false;
    else if (key == Letter('Y'))
        yHeld_ = false;
    // Only the digit that began the hold ends it.
    if (heldVariant_ >= 0 && key == heldVariantKey_) {
        heldVariant_ = -1;
        heldVariantKey_ = 0;
        return false;
    }
    World* world = game_->GetWorld();
    // Releasing E under the fill tool paints the outline of the region instead of filling it.
    if (key == Letter('E') && tool_ == FillTool && world && SelectedIsBlock()) {
        FillWorld(world, HoverTileX(), HoverTileY(), SelectedBlock(), true);
        return true;
    }
    return false;
}
