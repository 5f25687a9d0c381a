/*
 * Provides the shared helpers for the render tests: reading the window, indexing pixels, making
 * full-texture quads, and comparing golden images under engine/render/golden. DrawFixture creates
 * a 1024 x 768 renderer with shaders loaded and blending off, so drawn colours read back as given.
 * It also owns what the tests make: a 1 x 1 white texture and any Texture_SDL from MakeTexture.
 * TearDown frees these before it shuts the renderer down.
 */
#include "DrawTestSupport.h"

#include "engine/core/IEngine.h"

#include <GL/gl.h>

#include <cstdlib>

namespace DrawTest {

std::vector<uint32_t> ReadWindow(int w, int h) { return TestSupport::ReadFrame(0, 0, w, h, h); }

// Pixels are stored row by row, w to a row.
uint32_t PixelAt(const std::vector<uint32_t>& pixels, int w, int x, int y) { return pixels[size_t(y) * w + x]; }

void ExpectMatchesGolden(const std::string& name, const std::vector<uint32_t>& pixels, int w, int h, int tolerance)
{
    TestSupport::ExpectMatchesGolden("engine/render/golden", name, pixels, w, h, tolerance);
}

Quad Rect(float x0, float y0, float x1, float y1)
{
    Quad q;
    q.topLeft = {x0, y0};
    q.topRight = {x1, y0};
    q.bottomLeft = {x0, y1};
    q.bottomRight = {x1, y1};
    // The right and bottom texture coordinates are 1, so a Rect maps the whole texture.
    q.texRight = q.texBottom = 1.0f;
    return q;
}

void DrawFixture::SetUp()
{
    // Without a display, the test stops here before any renderer exists.
    REQUIRE_DISPLAY();
    renderer_.reset(new Renderer_SDL(GetEngine(), game_.Files()));
    ASSERT_TRUE(renderer_->Init(1024, 768, 32, false, false));
    ASSERT_TRUE(renderer_->LoadShaders());
    glDisable(GL_BLEND), renderer_->BeginScene();
}

void DrawFixture::TearDown()
{
    // The renderer is null when SetUp stopped before creating it, so there is nothing to free.
    if (!renderer_)
        return;
    if (white_ != 0) {
        GLuint t = white_;
        glDeleteTextures(1, &t);
    }
    for (Texture_SDL* t : made_)
        delete t;
    // The textures are deleted before Shutdown, while the renderer still exists.
    made_.clear(), renderer_->Shutdown();
}

void DrawFixture::BindWhite()
{
    // All four bytes are 0xFF, giving a white, opaque pixel with nearest filtering. The light test
    // uses it so the floor's brightness comes from the light alone.
    const uint32_t pixel = 0xFFFFFFFFu;
    GLuint t = 0;
    glGenTextures(1, &t);
    white_ = t;
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
}

Texture_SDL* DrawFixture::MakeTexture(const std::string& file, int w, int h, const std::vector<uint32_t>& pixels)
{
    TestSupport::WritePng(game_.File(file), w, h, pixels);
    Texture_SDL* t = renderer_->NewTexture();
    // Each char of the name is widened to char16_t on its own. The texture is kept in made_ and
    // deleted in TearDown.
    t->SetImagePath(std::u16string(file.begin(), file.end()).c_str());
    t->SetSize(w, h), made_.push_back(t);
    return t;
}

} // namespace DrawTest
