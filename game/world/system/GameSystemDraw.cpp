// How the game state draws a client's frame: the world, its objects in
// layers, particles, lights and shadows. The dedicated server leaves this
// file out (GameSystemDedicated.cpp).
#include "game/world/system/GameSystem.h"

#include "engine/core/IEngine.h"
#include "engine/render/IParticlePainter.h"
#include "engine/render/IRenderer.h"
#include "engine/render/ISpritePainter.h"
#include "game/world/geometry/Quad.h"
#include "game/world/map/ILight.h"
#include "game/world/map/World.h"
#include "game/world/objects/MissionItem.h"
#include "game/world/objects/Object.h"
#include "game/world/objects/ObjectKind.h"
#include "game/world/objects/ParticleSystem.h"
#include "game/world/player/Player.h"
#include "game/world/resources/CommonMedia.h"
#include "game/world/state/ObjectManager.h"
#include "game/world/state/WorldServices.h"

#include <cmath>

namespace {
// The visible screen area in pixels. It bounds every cull test and every full-screen alpha clear
// below.
constexpr int kViewWidth = 1024;
constexpr int kViewHeight = 768;
// These surface ids are passed to BeginAmbientPass to say which layer the ambient tint is for.
constexpr int kSurfaceFloor = 0;
constexpr int kSurfaceObjects = 1;
constexpr int kSurfaceWalls = 2;
// The light pass turns degrees with this factor.
constexpr float kLightRadians = 3.1516f / 180.0f;
} // namespace

// If a world already exists, it is given the same renderer, so the world and the game draw through
// one renderer.
void GameSystem::SetRenderer(IRenderer* renderer)
{
    Services().renderer = renderer;
    if (World* world = Services().world)
        world->SetRenderer(renderer);
}

// Each painter is created only once; later calls keep the ones that exist. Without a renderer
// nothing is created. If creation or Init fails, the engine's FatalError is called.
void GameSystem::InitObjectRenderBuffers()
{
    WorldServices& services = Services();
    if (!services.renderer)
        return;
    if (!services.spritePainter) {
        services.spritePainter = services.renderer->CreateSpritePainter();
        if (!services.spritePainter || !services.spritePainter->Init(65000))
            services.engine->FatalError("Failed to initialize vertex buffers for object rendering");
    }
    if (!services.particlePainter) {
        services.particlePainter = services.renderer->CreateParticlePainter();
        if (!services.particlePainter || !services.particlePainter->Init(64, 64, 512, 512, 10000))
            services.engine->FatalError("Failed to initialize vertex buffers for particle rendering");
    }
}

// Stale objects are never in view. The margin is pad when usePad is set, otherwise the object's
// radius, and the bounds are strict. With the camera at x=100 and a radius of 10, x must lie
// strictly between 90 and 1134.
bool GameSystem::InView(Object* object, float pad, bool usePad)
{
    if (object->IsStale())
        return false;
    float r = usePad ? pad : object->GetRadius();
    float x = object->GetX(), y = object->GetY();
    return camera_.x - r < x && x < camera_.x + kViewWidth + r && camera_.y - r < y && y < camera_.y + kViewHeight + r;
}

// Lighting 0 is neutral: 0.7 grey when environment shadows are on, 1.0 otherwise. Lighting 1 is
// 0.5 grey and lighting 2 is a bluish 0.2/0.2/0.3. Any other value returns before a pass is opened
// and leaves colour untouched, so a caller's preset colour stays. The last argument is true when
// floor blending is off.
void GameSystem::ApplyAmbient(int surface, float* colour)
{
    World* world = Services().world;
    IRenderer* renderer = Services().renderer;
    if (!world || !renderer)
        return;
    float r, g, b;
    switch (world->GetLighting()) {
    case 0:
        r = g = b = options_.GetRenderEnvShadow() ? 0.7f : 1.0f;
        break;
    case 1:
        r = g = b = 0.5f;
        break;
    case 2:
        r = 0.2f, g = 0.2f, b = 0.3f;
        break;
    default:
        return;
    }
    renderer->BeginAmbientPass(r, g, b, surface, !options_.GetFloorBlending());
    if (colour)
        colour[0] = r, colour[1] = g, colour[2] = b;
}

void GameSystem::PlaceBodies()
{
    objects_->ForEach([](Object* object) { object->PlaceBody(); });
}

// Order of the base frame: each object's Draw (its drawn flag is cleared), the object layers under
// the object ambient, rubble, then floor tiles tinted with the floor ambient. The floor ambient
// starts as white, so an unknown lighting mode leaves the tiles untinted.
void GameSystem::DrawWorld()
{
    WorldServices& services = Services();
    IRenderer* renderer = services.renderer;
    World* world = services.world;
    if (!renderer || !world)
        return;
    world->SetCamera(camera_.x, camera_.y);
    objects_->ForEach([](Object* object) {
        object->Draw();
        object->drawn = false;
    });
    ApplyAmbient(kSurfaceObjects);
    renderer->BindAtlas(0, 2);
    DrawObjectLayers();
    renderer->BindAtlas(0, 2);
    renderer->SetLightBlend();
    renderer->BindAtlas(0, 1);
    world->DrawRubble(services.media ? services.media->fragmentWall : nullptr);
    float ambient[3] = {1.0f, 1.0f, 1.0f};
    ApplyAmbient(kSurfaceFloor, ambient);
    renderer->BindAtlas(0, 1);
    world->DrawTiles(false, ambient);
    renderer->EndAmbientPass();
}

// No null check on the renderer is needed here: every caller is reached only after DrawWorld or
// DrawLightsAndOverlays has checked it. The translation by minus the camera maps world coordinates
// to the screen, and the cull rectangle is the camera plus the view size.
void GameSystem::DrawParticleBatch()
{
    IRenderer* renderer = Services().renderer;
    IParticlePainter* particles = Services().particlePainter;
    if (!particles)
        return;
    renderer->SetTranslation(-camera_.x, -camera_.y, 0.0f);
    particles->Draw(int(camera_.x), int(camera_.y), int(camera_.x) + kViewWidth, int(camera_.y) + kViewHeight,
                    objects_->batchedDrawing);
    renderer->ResetTranslation();
}

// Sprites are drawn first and particles second, so particles land on top. Both use the same camera
// rectangle.
void GameSystem::DrawSpriteBatch()
{
    IRenderer* renderer = Services().renderer;
    if (ISpritePainter* sprites = Services().spritePainter) {
        renderer->SetTranslation(-camera_.x, -camera_.y, 0.0f);
        sprites->Draw(int(camera_.x), int(camera_.y), int(camera_.x) + kViewWidth, int(camera_.y) + kViewHeight, false);
        renderer->ResetTranslation();
    }
    DrawParticleBatch();
}

// Only batched drawing adds the first block: vehicles, then the sprite batch, then dead players,
// then mess and break particles, each walked in reverse. Without batching, extras of those kinds
// are not drawn here at all. Trees and windows are left to DrawLightsAndOverlays, and players come
// last so they sit above everything drawn here.
void GameSystem::DrawObjectLayers()
{
    IRenderer* renderer = Services().renderer;
    // Builds one filter per kind; each filter draws an object's extra only when the object has
    // that kind and is on screen.
    auto extraOfKind = [this](int kind) {
        return [this, kind](Object* object) {
            if (object->GetKind() == kind && InView(object, 0.0f, false))
                object->DrawExtra();
        };
    };
    if (objects_->batchedDrawing) {
        renderer->SetLightBlend();
        objects_->ForEachObjectReversed(extraOfKind(ObjectKind::Vehicle));
        renderer->BindAtlas(0, 2);
        DrawSpriteBatch();
        objects_->ForEachObjectReversed(extraOfKind(ObjectKind::DeadPlayer));
        objects_->ForEachObjectReversed([this](Object* object) {
            int kind = object->GetKind();
            if ((kind == ObjectKind::Mess || kind == ObjectKind::BreakParticle) && InView(object, 0.0f, false))
                object->DrawExtra();
        });
    }
    // Draws every kind not listed here, in forward order; the listed kinds are drawn elsewhere in
    // this file.
    objects_->ForEachObject([this](Object* object) {
        switch (object->GetKind()) {
        case ObjectKind::Vehicle:
        case ObjectKind::Player:
        case ObjectKind::Tree:
        case ObjectKind::Window:
        case ObjectKind::DeadPlayer:
        case ObjectKind::Mess:
        case ObjectKind::BreakParticle:
            return;
        default:
            if (InView(object, 0.0f, false))
                object->DrawExtra();
        }
    });
    objects_->ForEachPlayer([this](Object* player) {
        if (InView(player, 0.0f, false))
            player->DrawExtra();
    });
}

// Runs after DrawWorld. First the light map: if lights are off, the whole alpha is cleared
// instead. Then the wall alpha, windows and trees, ground and air particles, and last the bullets,
// name tags and mission indicators, which are drawn after the ambient pass has ended.
void GameSystem::DrawLightsAndOverlays()
{
    WorldServices& services = Services();
    IRenderer* renderer = services.renderer;
    World* world = services.world;
    if (!renderer || !world)
        return;
    world->SetCamera(camera_.x, camera_.y);
    if (options_.GetRenderLights())
        DrawLights();
    else
        renderer->FillAlphaRect(0, 0, kViewWidth, kViewHeight, 0);
    ApplyAmbient(kSurfaceWalls);
    renderer->BindAtlas(0, 1);
    world->DrawWallAlpha();
    ApplyAmbient(kSurfaceObjects);
    renderer->BindAtlas(0, 1);
    renderer->SetAlphaBlend();
    // Two full walks, so every window is drawn before any tree. These are filtered only by
    // staleness, not by InView.
    for (int kind : {int(ObjectKind::Window), int(ObjectKind::Tree)}) {
        objects_->ForEachObject([kind](Object* object) {
            if (object->GetKind() == kind && !object->IsStale())
                object->DrawExtra();
        });
    }
    renderer->SetAlphaBlend();
    particles_->DrawGround();
    particles_->Draw();
    renderer->EndAmbientPass();
    // The 200-pixel pad keeps bullets, name tags and indicators drawn while their object is just
    // off screen.
    objects_->ForEachObjectReversed([this](Object* object) {
        if (object->GetKind() == ObjectKind::Bullet && InView(object, 200.0f, true))
            object->DrawExtra();
    });
    objects_->ForEachPlayer([this](Object* object) {
        if (object->GetKind() == ObjectKind::Player && InView(object, 200.0f, true))
            static_cast<Player*>(object)->DrawNameTag();
    });
    objects_->ForEachObject([this](Object* object) {
        if (object->GetKind() == ObjectKind::MissionItem && InView(object, 200.0f, true))
            if (auto* item = dynamic_cast<MissionItem*>(object))
                item->DrawIndicator();
    });
}

// Sun shadows come first, only under lighting 0 with environment shadows on. For each enabled
// light on screen: clip to its square and clear the alpha there, draw the occluders, then draw its
// shape twice. The first shape call (floor false) feeds the light pass together with the sprite
// batch; the second (floor true) feeds the lit floor. The alpha is cleared once more at the end.
void GameSystem::DrawLights()
{
    IRenderer* renderer = Services().renderer;
    World* world = Services().world;
    if (options_.GetRenderEnvShadow() && world->GetLighting() == 0)
        DrawSunShadows();
    bool flat = !options_.GetFloorBlending();
    objects_->ForEachLight([&](ILight* light) {
        if (!light->IsEnabled())
            return;
        int type = light->GetType();
        float size = light->GetSize();
        float h = size * 0.5f;
        float radians = light->GetAngle() * kLightRadians;
        // The direction vector is used by the spot, tube and sign shapes; point lights ignore it.
        float dirX = std::cos(radians), dirY = std::sin(radians);
        float sx = light->GetX() - camera_.x, sy = light->GetY() - camera_.y;
        float testX = sx, testY = sy;
        // For a sign light, the cull test uses a point 20 units along its direction rather than
        // its centre.
        if (type == 3)
            testX += 20.0f * dirX, testY += 20.0f * dirY;
        // The light is skipped when its test point lies beyond the view by half its size or more.
        // With size 200, the x test passes for screen x from -99 to 1123.
        if (!(testX > -h && testX < kViewWidth + h && testY > -h && testY < kViewHeight + h))
            return;
        // The light's square in screen space. At screen position (500,400) with size 200, it spans
        // 400..600 by 300..500. The int conversions truncate.
        int x0 = int(sx - h), y0 = int(sy - h), x1 = int(sx + h), y1 = int(sy + h);
        renderer->SetClipRect(x0, y0, x1, y1);
        renderer->FillAlphaRect(x0, y0, x1, y1, 0);
        DrawLightOccluders(light->GetX(), light->GetY(), size);
        renderer->EndOccluderPass();
        float r, g, b;
        light->GetColor(&r, &g, &b);
        float power = light->GetPower();
        // Power scales the colour linearly: red 0.5 at power 2 becomes 1.0.
        r *= power, g *= power, b *= power;
        auto shape = [&](bool floor) {
            switch (type) {
            case 0:
                renderer->BeginPointLight(sx, sy, h, r, g, b, floor, floor && flat);
                break;
            case 1:
                renderer->BeginSpotLight(sx, sy, dirX, dirY, h, r, g, b, floor, floor && flat);
                break;
            case 2:
                renderer->BeginTubeLight(sx, sy, dirX, dirY, h, r, g, b, 0.0f);
                break;
            case 3:
                renderer->BeginSignLight(sx, sy, dirX, dirY, h, r, g, b);
                break;
            default:
                break;
            }
        };
        // A kind the passes do not know adds no light: its square is cleared
        // and shadowed, but no light pass is opened that would stay open.
        if (type >= 0 && type <= 3) {
            shape(false);
            renderer->BeginLightPass();
            if (objects_->batchedDrawing)
                DrawSpriteBatch();
            shape(true);
            renderer->BindAtlas(0, 1);
            world->DrawLitFloor(light->GetX(), light->GetY(), size);
            renderer->EndLightPass();
        }
        renderer->ResetClipRect();
    });
    renderer->FillAlphaRect(0, 0, kViewWidth, kViewHeight, 0);
}

// An object casts a shadow for this light when it lies within reach of the light on both axes,
// measured in world coordinates. Reach is height plus half the light size plus radius: height 30,
// size 200 and radius 10 give 140. The caster is then drawn from the light's screen position,
// followed by the wall shadows.
void GameSystem::DrawLightOccluders(float lx, float ly, float size)
{
    IRenderer* renderer = Services().renderer;
    renderer->BeginOccluderPass(false);
    renderer->BindAtlas(0, 2);
    if (options_.GetRenderObjShadow()) {
        objects_->ForEach([&](Object* object) {
            if (object->IsStale())
                return;
            float reach = float(object->GetHeight()) + size * 0.5f + object->GetRadius();
            // The light as the view sees it, and its reach.
            if (std::fabs(lx - object->GetX()) <= reach && std::fabs(ly - object->GetY()) <= reach)
                object->DrawUpperLayer(lx - camera_.x, ly - camera_.y, size, true);
        });
    }
    renderer->BindAtlas(0, 2);
    Services().world->DrawWallShadows(lx, ly, size);
}

// The sun pass. It clears the alpha, draws the upper layers of on-screen objects with a zero light
// position and size, and draws the light boxes as occluders. It then lights the sprite batch (only
// when batched) and the shadowed tiles at a fixed 0.3 grey, and clears the alpha again.
void GameSystem::DrawSunShadows()
{
    IRenderer* renderer = Services().renderer;
    World* world = Services().world;
    bool flat = !options_.GetFloorBlending();
    renderer->ResetClipRect();
    renderer->FillAlphaRect(0, 0, kViewWidth, kViewHeight, 0);
    renderer->BeginOccluderPass(false);
    if (options_.GetRenderObjShadow()) {
        objects_->ForEach([this](Object* object) {
            if (InView(object, 0.0f, false))
                object->DrawUpperLayer(0.0f, 0.0f, 0.0f, true);
        });
    }
    renderer->BindAtlas(0, 2);
    world->DrawLightBoxes();
    renderer->EndOccluderPass();
    renderer->BeginLightPass();
    if (objects_->batchedDrawing) {
        renderer->BeginAmbientPass(0.3f, 0.3f, 0.3f, kSurfaceObjects, false);
        DrawSpriteBatch();
    }
    renderer->BindAtlas(0, 1);
    renderer->SetShadowCaster(0);
    renderer->BeginWallAlpha();
    renderer->BeginAmbientPass(0.3f, 0.3f, 0.3f, kSurfaceFloor, flat);
    world->DrawTiles(true);
    renderer->EndAmbientPass();
    renderer->SetBumpTexture(nullptr);
    renderer->EndWallAlpha();
    renderer->EndLightPass();
    renderer->ResetClipRect();
    renderer->FillAlphaRect(0, 0, kViewWidth, kViewHeight, 0);
}

// The flag is set when the picture is empty, there is no renderer, or decoding fails. Because of
// short-circuiting, decoding is never tried on empty data or without a renderer.
void GameSystem::ReadMapPicture(const std::vector<uint8_t>& picture)
{
    IRenderer* renderer = Services().renderer;
    mapPictureMissing =
        !(!picture.empty() && renderer && renderer->DecodeGameMapImage(picture.data(), int(picture.size())));
}
