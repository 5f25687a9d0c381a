/*
 * Tests the texture layer in three groups. The first uses bare Texture objects with no display to
 * check atlas bookkeeping: free-area splitting, best-fit choice, texture coordinates, clipped
 * pixel loading and the release rules. The second checks GL behaviour through a live Renderer_SDL.
 * The third checks the engine's name-keyed texture cache and its shutdown. The GL tests write
 * solid PNGs into a temporary game folder with Make, load them either on bind or in bulk through
 * PrepareTextures, and read the pixels back with glGetTexImage.
 */
#include "RenderTestSupport.h"

#include "engine/core/Engine.h"
#include "engine/core/StringKit.h"
#include "engine/render/GlFunctions.h"
#include "engine/render/Texture_SDL.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <tuple>
#include <vector>

namespace {

// Builds a w-by-h image, row-major, filled with one value; the size is computed in size_t rather
// than int.
std::vector<uint32_t> Solid(int w, int h, uint32_t rgba) { return std::vector<uint32_t>(size_t(w) * h, rgba); }

std::u16string U16(const std::string& s) { return Util::FromOs(s); }

} // namespace

TEST(TextureAtlas, BestFitSplitsAsSpecified)
{
    Texture atlas(nullptr);
    // A Texture with no file source serves here only as an allocator; ResetFreeAreas makes the
    // whole surface one free area.
    atlas.ResetFreeAreas(1024, 1024);
    int x = -1, y = -1;
    // Corners are inclusive. Placing 64x32 at the origin splits the single area into the part
    // below the image, (0,32)-(1023,1023), and the strip to its right, (64,0)-(1023,31), in that
    // order.
    ASSERT_TRUE(atlas.AllocateArea(64, 32, &x, &y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 0));
    ASSERT_EQ(atlas.GetFreeAreaCount(), 2);
    const Texture::FreeArea_t* a = atlas.GetFreeArea(0);
    const Texture::FreeArea_t* b = atlas.GetFreeArea(1);
    EXPECT_EQ((std::vector<int>{a->x0, a->y0, a->x1, a->y1}), (std::vector<int>{0, 32, 1023, 1023}));
    EXPECT_EQ((std::vector<int>{b->x0, b->y0, b->x1, b->y1}), (std::vector<int>{64, 0, 1023, 31}));
    // The strip right of the first image is the smaller fit.
    ASSERT_TRUE(atlas.AllocateArea(32, 32, &x, &y));
    // The strip holds 960x32 = 30720 pixels, against 1024x992 below. The 32x32 image uses the
    // strip's full height, so only (96,0)-(1023,31) is left of it and the count stays at 2.
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(64, 0));
    // An exact fit removes its area.
    ASSERT_TRUE(atlas.AllocateArea(1024 - 96, 32, &x, &y));
    // 1024 - 96 = 928 is exactly the leftover strip's width and 32 its height, so the strip
    // disappears and only the area below remains.
    EXPECT_EQ(x, 96);
    EXPECT_EQ(atlas.GetFreeAreaCount(), 1);
    // Too wide for every area fails; nothing changes.
    for (auto [w, h] : {std::pair{1025, 1}, {0, 10}, {10, -1}})
        EXPECT_FALSE(atlas.AllocateArea(w, h, &x, &y)) << w << " x " << h;
    // The failures are a width one past the atlas, a zero width and a negative height; none of
    // them may touch the remaining area.
    EXPECT_EQ(atlas.GetFreeAreaCount(), 1);
    // A reset gives the whole atlas back.
    atlas.ResetFreeAreas(1024, 1024);
    EXPECT_EQ(atlas.GetFreeAreaCount(), 1);
}

TEST(TextureAtlas, EqualAreasGoToTheEarlierOne)
{
    Texture atlas(nullptr);
    atlas.ResetFreeAreas(100, 60);
    int x, y;
    // Leaves (0,40)-(99,59) and then (50,0)-(99,39): 2000 pixels each.
    ASSERT_TRUE(atlas.AllocateArea(50, 40, &x, &y));
    ASSERT_EQ(atlas.GetFreeAreaCount(), 2);
    // With both areas at 2000 pixels, the one first in the list (the area below the image) wins,
    // so the 10x10 lands at (0,40).
    ASSERT_TRUE(atlas.AllocateArea(10, 10, &x, &y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 40));
}

TEST(TextureAtlas, RandomPackingNeverOverlapsOrLeavesTheAtlas)
{
    const int size = 512;
    Texture atlas(nullptr);
    atlas.ResetFreeAreas(size, size);
    // The fixed seed gives the same 400 sizes, 1 to 64 on each side, on every run.
    std::mt19937 rng(7);
    struct Rect {
        int x, y, w, h;
    };
    std::vector<Rect> placed;
    for (int i = 0; i < 400; ++i) {
        int w = 1 + int(rng() % 64), h = 1 + int(rng() % 64), x, y;
        if (!atlas.AllocateArea(w, h, &x, &y))
            continue;
        ASSERT_GE(x, 0);
        ASSERT_GE(y, 0);
        ASSERT_LE(x + w, size);
        ASSERT_LE(y + h, size);
        // Two half-open rectangles overlap when, on both axes, each starts before the other ends;
        // each new placement is checked against all earlier ones.
        for (const Rect& r : placed)
            ASSERT_FALSE(x < r.x + r.w && r.x < x + w && y < r.y + r.h && r.y < y + h) << i;
        placed.push_back({x, y, w, h});
    }
    // Without this floor, an allocator that refused nearly every request would still pass the
    // checks above.
    EXPECT_GT(placed.size(), 100u);
}

TEST(TextureAtlas, CoordinatesInsideAnAtlas)
{
    Texture_SDL atlas(nullptr, nullptr);
    atlas.SetSize(1024, 1024);
    Texture_SDL t(nullptr, nullptr);
    t.SetSize(32, 32);
    float u0, v0, u1, v1;
    // Unpacked, coordinates are the rectangle divided by the texture's own size: 16 / 32 gives u1
    // = 0.5.
    t.GetTexCoords(0, 0, 16, 32, &u0, &v0, &u1, &v1);
    EXPECT_FLOAT_EQ(u1, 0.5f);
    t.GetFullTexCoords(&u0, &v0, &u1, &v1);
    EXPECT_EQ((std::vector<float>{u0, v0, u1, v1}), (std::vector<float>{0, 0, 1, 1}));
    t.PlaceInAtlas(&atlas, 64, 0);
    EXPECT_EQ(t.GetAtlas(), &atlas);
    // Once placed at (64,0) in the 1024-wide atlas, the rectangle is offset and divided by the
    // atlas size: 64/1024 = 0.0625, 96/1024 = 0.09375, 32/1024 = 0.03125.
    t.GetTexCoords(0, 0, 32, 32, &u0, &v0, &u1, &v1);
    EXPECT_EQ((std::vector<float>{u0, v0, u1, v1}), (std::vector<float>{0.0625f, 0.0f, 0.09375f, 0.03125f}));
    // Full-texture coordinates are pulled half a texel inward on every side (64.5 to 95.5 rather
    // than 64 to 96), unlike GetTexCoords above.
    t.GetFullTexCoords(&u0, &v0, &u1, &v1);
    EXPECT_EQ((std::vector<float>{u0, v0, u1, v1}),
              (std::vector<float>{64.5f / 1024, 0.5f / 1024, 95.5f / 1024, 31.5f / 1024}));
}

TEST(TextureAtlas, LoadPixelsKeepsTheRectangleAndZeroesOutside)
{
    RenderTest::GameDir game(false);
    std::vector<uint32_t> px(4 * 3);
    for (int i = 0; i < 12; ++i)
        px[i] = 0xFF000000u | uint32_t(i + 1); // red = i + 1
    TestSupport::WritePng(game.File("p.png"), 4, 3, px);
    Texture t(game.Files());
    t.SetImagePath(u"p.png");
    // The rectangle runs from x 1 up to 3 and y 1 up to 3, ends excluded. That is the 2x2 block of
    // pixels 5, 6, 9 and 10, holding 6, 7, 10 and 11.
    const uint32_t* kept = t.LoadPixels(1, 1, 3, 3);
    ASSERT_NE(kept, nullptr);
    // The reader's order: 0xAARRGGBB.
    EXPECT_EQ(std::vector<uint32_t>(kept, kept + 4),
              (std::vector<uint32_t>{0xFF060000u, 0xFF070000u, 0xFF0A0000u, 0xFF0B0000u}));
    // From (3,2) to (6,5) is a 3x3 block. Only its first cell, pixel 11 holding 12, lies inside
    // the 4x3 image, and the others must read zero.
    kept = t.LoadPixels(3, 2, 6, 5); // mostly outside the image
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept[0], 0xFF0C0000u);
    EXPECT_EQ(kept[1], 0u);
    EXPECT_EQ(kept[8], 0u);
    // Equal x bounds give an empty rectangle, which yields null, as does an unreadable file.
    EXPECT_EQ(t.LoadPixels(2, 2, 2, 3), nullptr);
    t.SetImagePath(u"missing.png");
    EXPECT_EQ(t.LoadPixels(0, 0, 1, 1), nullptr);
    t.FreePixels();
}

TEST(TextureAtlas, ReleaseOfACachedTextureLeavesItToTheCache)
{
    // A texture not owned by a cache deletes itself on Release, so no delete follows.
    Texture* own = new Texture(nullptr);
    own->Release(); // deletes itself (the sanitizer build would see a leak otherwise)
    Texture cached(nullptr);
    // A cache-owned texture lives on the stack here. It must survive both Release calls, and its
    // count reads zero afterwards.
    cached.SetOwnedByCache(true), cached.Release();
    cached.Release();
    EXPECT_EQ(cached.GetReferenceCount(), 0);
}

class TextureGlTest : public testing::Test {
protected:
    // The renderer is built on the engine and the test game folder. Fonts are switched off before
    // Init, which is called for a 128x128, 32-bit surface.
    void SetUp() override
    {
        REQUIRE_DISPLAY();
        renderer_.reset(new Renderer_SDL(GetEngine(), game_.Files()));
        renderer_->SetUseFonts(false);
        ASSERT_TRUE(renderer_->Init(128, 128, 32, false, false));
    }
    void TearDown() override
    {
        // Textures are deleted first, while the renderer that made them still exists.
        for (Texture_SDL* t : made_)
            delete t;
        renderer_.reset();
    }
    // Writes a solid PNG, makes a texture for it through the renderer with size, atlas flag and
    // kind set, and records it for TearDown; nothing is loaded yet.
    Texture_SDL* Make(const std::string& file, int w, int h, uint32_t rgba, bool pack, int kind)
    {
        TestSupport::WritePng(game_.File(file), w, h, Solid(w, h, rgba));
        Texture_SDL* t = renderer_->NewTexture();
        t->SetImagePath(U16(file).c_str()), t->SetSize(w, h);
        t->SetPackIntoAtlas(pack), t->SetKind(kind);
        made_.push_back(t);
        return t;
    }
    static uint32_t AtlasPixel(Texture_SDL* atlas, int x, int y)
    {
        // Reads level 0 of the atlas as RGBA bytes, four per uint32, and returns the cell at row
        // y, column x of a GetWidth-wide image.
        std::vector<uint32_t> all(size_t(atlas->GetWidth()) * atlas->GetHeight());
        glBindTexture(GL_TEXTURE_2D, atlas->GetGlName());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, all.data());
        return all[size_t(y) * atlas->GetWidth() + x];
    }

    RenderTest::GameDir game_{false};
    std::unique_ptr<Renderer_SDL> renderer_;
    std::vector<Texture_SDL*> made_;
};

TEST_F(TextureGlTest, OwnTextureLoadsOnFirstBindWithRedFirst)
{
    Texture_SDL* t = Make("own.png", 8, 4, 0xFF302010u, false, 0); // bytes 10 20 30
    // Neither the file nor GL is touched until the texture is first bound.
    EXPECT_FALSE(t->IsLoaded());
    EXPECT_EQ(t->GetGlName(), 0u);
    renderer_->SetTexture(1, t);
    EXPECT_TRUE(t->IsLoaded());
    ASSERT_NE(t->GetGlName(), 0u);
    EXPECT_EQ(renderer_->GetBoundTexture(1), t);
    // The texture sits on unit 1, so the query and the read-back switch to that unit and then
    // return to unit 0.
    g_gl.ActiveTexture(GL_TEXTURE1);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), t->GetGlName());
    uint8_t px[8 * 4 * 4];
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px), g_gl.ActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(std::vector<uint8_t>(px, px + 3), (std::vector<uint8_t>{0x10, 0x20, 0x30}));
    // Already bound: nothing happens, even if GL's binding was changed behind it.
    g_gl.ActiveTexture(GL_TEXTURE1), glBindTexture(GL_TEXTURE_2D, 0);
    // The renderer checks its own record for unit 1, finds t there and skips the GL call, so GL's
    // binding stays 0.
    g_gl.ActiveTexture(GL_TEXTURE0), renderer_->SetTexture(1, t);
    g_gl.ActiveTexture(GL_TEXTURE1), glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    g_gl.ActiveTexture(GL_TEXTURE0);
    // Binding null clears the renderer's record for that unit.
    renderer_->BindTexture(1, nullptr);
    EXPECT_EQ(renderer_->GetBoundTexture(1), nullptr);
    renderer_->SetTexture(7, t); // no such unit: ignored
    GLint active = 0;
    // The ignored call must also leave unit 0 as the active unit.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
}

TEST_F(TextureGlTest, BadFilesLeaveTheTextureEmpty)
{
    // Three broken sources: a file removed after writing, one cut to 60 bytes, and a packed kind-3
    // texture whose file is plain text.
    Texture_SDL* missing = Make("m.png", 4, 4, 0xFF0000FFu, false, 0);
    std::filesystem::remove(game_.File("m.png"));
    Texture_SDL* truncated = Make("t.png", 64, 64, 0xFF00FF00u, false, 0);
    std::filesystem::resize_file(game_.File("t.png"), 60);
    Texture_SDL* garbage = Make("g.png", 4, 4, 0xFF00FF00u, true, 3);
    std::ofstream(game_.File("g.png"), std::ios::binary | std::ios::trunc) << "not a picture at all";
    renderer_->CreateAtlas(3, 0);
    // The two unpacked textures load on bind; the packed one is handled by PrepareTextures with
    // the kind-3 atlas made above.
    for (Texture_SDL* t : {missing, truncated})
        renderer_->BindTexture(0, t);
    EXPECT_TRUE(renderer_->PrepareTextures());
    for (Texture_SDL* t : {missing, truncated, garbage})
        EXPECT_EQ(std::make_tuple(t->IsLoaded(), t->GetGlName(), t->GetAtlas()), std::make_tuple(true, 0u, nullptr));
}

TEST_F(TextureGlTest, PrepareTexturesPacksByKindAndAFullAtlasStartsTheNext)
{
    const int W = renderer_->GetAtlasWidth();
    renderer_->CreateAtlas(1, 0);
    renderer_->CreateAtlas(2, 0);
    // Atlases are indexed in creation order: 0 is kind 1, 1 is kind 2, 2 is kind 1. The v checks
    // below also divide by W.
    renderer_->CreateAtlas(1, 0);
    // At three quarters of W, a at the origin leaves a strip to its right and a band below, each
    // only W/4 across. So b cannot fit and goes to the next kind-1 atlas.
    const int big = W * 3 / 4;
    Texture_SDL* a = Make("a.png", big, big, 0xFF0000FFu, true, 1);  // red
    Texture_SDL* b = Make("b.png", big, big, 0xFF00FF00u, true, 1);  // green: no room left in the first
    Texture_SDL* c = Make("c.png", 16, 16, 0xFFFF0000u, true, 2);    // blue, the other kind
    // The strip right of a has (W/4)*big pixels, fewer than the W*(W/4) below, so d lands at (big,
    // 0).
    Texture_SDL* d = Make("d.png", 16, 8, 0xFF00FFFFu, true, 1);     // yellow, into the first's strip
    Texture_SDL* none = Make("n.png", 16, 16, 0xFF808080u, true, 9); // no atlas of its kind
    ASSERT_TRUE(renderer_->PrepareTextures());
    Texture_SDL* first = renderer_->GetAtlasAt(0);
    Texture_SDL* other = renderer_->GetAtlasAt(1);
    Texture_SDL* second = renderer_->GetAtlasAt(2);
    EXPECT_EQ((std::vector<const void*>{a->GetAtlas(), b->GetAtlas(), c->GetAtlas(), d->GetAtlas(), none->GetAtlas()}),
              (std::vector<const void*>{first, second, other, first, nullptr}));
    // d takes the strip right of the first image.
    EXPECT_EQ((std::vector<int>{a->GetAtlasX(), d->GetAtlasX(), d->GetAtlasY()}), (std::vector<int>{0, big, 0}));
    EXPECT_FALSE(first->HasStagingPixels());
    // The atlases hold the pixels, red first, at the places recorded.
    auto rgb = [](Texture_SDL* atlas, int x, int y) { return AtlasPixel(atlas, x, y) & 0xFFFFFFu; };
    // The sample points lie inside each image: (5,5) in a, three texels into d, (1,1) in b and
    // (15,15) in c.
    EXPECT_EQ((std::vector<uint32_t>{rgb(first, 5, 5), rgb(first, d->GetAtlasX() + 3, d->GetAtlasY() + 3),
                                     rgb(second, 1, 1), rgb(other, 15, 15)}),
              (std::vector<uint32_t>{0x0000FFu, 0x00FFFFu, 0x00FF00u, 0xFF0000u}));
    float u0, v0, u1, v1;
    d->GetFullTexCoords(&u0, &v0, &u1, &v1);
    // d's full coordinates sit half a texel inside its rectangle: (big + 0.5)/W on the left and (8
    // - 0.5)/W at the bottom.
    EXPECT_FLOAT_EQ(u0, (big + 0.5f) / W);
    EXPECT_FLOAT_EQ(v1, 7.5f / W);
    // A packed texture binds its atlas; BindAtlas forgets the cache entry.
    renderer_->SetTexture(0, d);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), first->GetGlName());
    // BindAtlas puts `other`, the only atlas made for kind 2, on unit 0 and empties that unit's
    // record. That is why the next SetTexture(0, d) rebinds the first atlas instead of being
    // skipped.
    renderer_->BindAtlas(0, 2);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), other->GetGlName());
    EXPECT_EQ(renderer_->GetBoundTexture(0), nullptr);
    renderer_->SetTexture(0, d);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), first->GetGlName());
    // Once per renderer; a packed texture made later stays unloaded.
    Texture_SDL* late = Make("late.png", 8, 8, 0xFFFFFFFFu, true, 1);
    EXPECT_TRUE(renderer_->PrepareTextures());
    renderer_->SetTexture(0, late);
    EXPECT_FALSE(late->IsLoaded());
}

TEST(EngineTextures, CacheByNameAndShutdown)
{
    REQUIRE_DISPLAY();
    IEngine* e = GetEngine();
    // The engine's files live under the game folder it was started in.
    const std::string folder = "render-test-gfx-" + std::to_string(getpid());
    const std::string disk = Util::ToOs(e->GetFileManager()->GetGameDir()) + "/" + folder;
    TestSupport::MakeDirs(disk);
    TestSupport::WritePng(disk + "/ok.png", 6, 5, Solid(6, 5, 0xFF112233u));
    TestSupport::WritePng(disk + "/cut.png", 64, 64, Solid(64, 64, 0xFF112233u));
    std::filesystem::resize_file(disk + "/cut.png", 70);
    {
        // A header claiming an absurd size.
        std::vector<uint8_t> bytes = TestSupport::ReadAll(disk + "/ok.png");
        bytes[16] = 0x7F; // width's high byte
        TestSupport::WriteAll(disk + "/huge.png", bytes);
    }
    const std::u16string ok = U16(folder + "/ok.png"), cut = U16(folder + "/cut.png"), huge = U16(folder + "/huge.png");

    ASSERT_TRUE(e->Init());
    // Loading needs a renderer, so it returns null before CreateRenderer.
    EXPECT_EQ(e->LoadTexture(ok.c_str(), false, 0), nullptr); // no renderer yet
    IRenderer* r = e->CreateRenderer(2);
    ASSERT_NE(r, nullptr);
    // Once created, the same renderer is returned whatever number is passed, and it also serves as
    // the engine's input object.
    EXPECT_EQ(e->CreateRenderer(2), r);
    EXPECT_EQ(e->CreateRenderer(1), r);
    EXPECT_EQ(e->GetInput(), static_cast<IInput*>(static_cast<Renderer_SDL*>(r)));
    r->SetUseFonts(false);
    ASSERT_TRUE(r->Init(64, 64, 32, false, false));
    ITexture* t = e->LoadTexture(ok.c_str(), false, 0);
    ASSERT_NE(t, nullptr);
    // The cache is keyed by name: other flags and kind still return the same object, which keeps
    // the image's 6x5 size.
    EXPECT_EQ(e->LoadTextureEx(ok.c_str(), true, 4), t);
    EXPECT_EQ(std::make_tuple(std::u16string(t->GetName()), t->GetWidth(), t->GetHeight()), std::make_tuple(ok, 6, 5));
    // A missing file and a header with an absurd width both give null.
    EXPECT_EQ(e->LoadTexture(U16(folder + "/none.png").c_str(), false, 0), nullptr);
    EXPECT_EQ(e->LoadTexture(huge.c_str(), false, 0), nullptr);
    ITexture* c = e->LoadTexture(cut.c_str(), false, 0); // the header is whole, the pixels are not
    ASSERT_NE(c, nullptr);
    r->BindTexture(0, t);
    r->BindTexture(0, c);
    // Binding loads the pixels: the whole file gets a GL name, while the cut one stays at 0.
    EXPECT_NE(static_cast<Texture_SDL*>(t)->GetGlName(), 0u);
    EXPECT_EQ(static_cast<Texture_SDL*>(c)->GetGlName(), 0u);
    t->Release(); // the cache keeps it
    EXPECT_EQ(e->LoadTexture(ok.c_str(), false, 0), t);

    int w = 0, h = 0;
    uint32_t* pixels = nullptr;
    // The pixels come back in a new[] array that the caller frees with delete[]. Pixel 29, the
    // last of 30, reads 0xFF332211 for a written 0xFF112233.
    ASSERT_TRUE(e->LoadImagePixels(ok.c_str(), &w, &h, &pixels));
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(6, 5));
    EXPECT_EQ(pixels[29], 0xFF332211u);
    delete[] pixels;
    pixels = nullptr;
    // For the cut file the call fails and the out pointer stays null.
    EXPECT_FALSE(e->LoadImagePixels(cut.c_str(), &w, &h, &pixels));
    EXPECT_EQ(pixels, nullptr);

    // After Shutdown the input is gone and no renderer can be created; a second Shutdown must be
    // harmless.
    e->Shutdown();
    EXPECT_EQ(e->GetInput(), nullptr);
    EXPECT_EQ(e->CreateRenderer(1), nullptr);
    e->Shutdown();
    std::filesystem::remove_all(disk);
}
