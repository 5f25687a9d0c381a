/*
 * Checks the resource manager as built for the dedicated server. Images and sounds give null,
 * while textures still load through the engine under the graphics folder. Tile drawing and pixel
 * reads do nothing and reach neither the renderer nor the texture, while index lookups still work
 * as in the client.
 */
#include "../../game/world/resources/RecordingRenderer.h"

#include "game/world/geometry/Quad.h"
#include "game/world/resources/BlockResource.h"
#include "game/world/resources/ObjectResource.h"
#include "game/world/resources/ResourceClass.h"
#include "game/world/resources/ResourceManager.h"
#include "support-game/FakeResourceHost.h"
#include "support/EngineFakes.h"

#include <gtest/gtest.h>

#ifndef VORNHAL_DEDICATED
#error "these tests check the dedicated server's compilation"
#endif

// The server keeps textures for their sizes but draws nothing.
TEST(DedicatedResourceManager, ImagesAreNotLoadedButTexturesAre)
{
    RecordingEngine engine;
    FakeTexture tex(32, 32);
    engine.answer = &tex;
    ResourceManager m(nullptr, &engine, nullptr);
    EXPECT_EQ(m.LoadImageA("a.png", true, 1), nullptr);
    EXPECT_EQ(m.LoadImage(u"a.png", true, 1), nullptr);
    EXPECT_EQ(m.LoadTextureA("b.png", true, 2), &tex);
    ASSERT_EQ(engine.loads.size(), 1u);
    // The name is prefixed with the folder: "b.png" is loaded as "gfx\b.png".
    EXPECT_EQ(engine.loads[0].path, u"gfx\\b.png");
    EXPECT_EQ(m.LoadSound(u"c.ogg"), nullptr);
}

TEST(DedicatedResourceManager, TileOperationsDoNothing)
{
    RecordingEngine engine;
    RecordingRenderer renderer;
    FakeHost host;
    host.renderer = &renderer;
    FakeTexture sheet(64, 64);
    ResourceManager m(&host, &engine, nullptr);
    ObjectResource* floor = m.CreateObjectResource(ResourceClass::Floor);
    // BuildIndex has to run before GetAt and GetClassAt can find the floor resource at index 0.
    floor->SetGraphics(m.CreateBlockResource(&sheet, 1)), m.BuildIndex();

    m.DrawTileMasked(0, 0, 0, 0, 0, 0, 1), m.DrawTileQuad(0, 0, 0, 0, 0, 0, 0, 0);
    m.DrawTileAt(0, 0, 0, false), m.DrawTileTinted(0, 0, 0, 0, 0, 0), m.PrepareTileTexture(0, 0);
    Quad q;
    float a[4], b[4], c[4];
    EXPECT_EQ(m.ReadTilePixels(0, 0, &q), nullptr);
    EXPECT_FALSE(m.ReadTilePixelsPart(0, 0, 0, 0, a, b, c));
    // No tile call reached the renderer, and none asked the sheet for texture rectangles.
    EXPECT_TRUE(renderer.calls.empty());
    EXPECT_TRUE(sheet.texCoordRects.empty());

    // Lookups work as in the client.
    EXPECT_EQ(m.GetAt(0), floor);
    EXPECT_EQ(m.GetClassAt(0), ResourceClass::Floor);
}
