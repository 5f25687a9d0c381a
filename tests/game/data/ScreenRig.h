#pragma once

// A 1024 x 768 window over the build tree's game folder with the shipped
// scripts loaded, for the tests that look at drawn frames.
#include "DataSetChecks.h"
#include "support-game/RendererRig.h"
#include "support/DisplayCheck.h"

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/render/IRenderer.h"
#include "game/world/system/StateFixture.h"

#include "support/Golden.h"

#include <GL/gl.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Draws the world and its lights, then what overlay draws over them, and
// gives the rectangle of the frame at (x, y) as TestSupport::ReadFrame does.
inline std::vector<uint32_t> DrawFrame(IRenderer* renderer, GameSystem& game, int x, int y, int w, int h,
                                       const std::function<void()>& overlay = {})
{
    while (glGetError() != GL_NO_ERROR) {
    }
    renderer->BeginScene();
    game.DrawWorld();
    game.DrawLightsAndOverlays();
    if (overlay)
        overlay();
    renderer->EndScene();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    std::vector<uint32_t> pixels = TestSupport::ReadFrame(x, y, w, h);
    renderer->Present();
    return pixels;
}

struct ScreenRig : RendererRig {
    // Fails the test when anything does not start; call with ASSERT_NO_FATAL_FAILURE.
    void Open()
    {
        ASSERT_TRUE(std::filesystem::exists(DataSet::GameDir() + "/game.data"));
        ASSERT_NO_FATAL_FAILURE(RendererRig::Open(DataSet::GameDir()));
        Util::SeedRandom(1); // the engine seeds from the clock; trees sway from a random phase
        resources = std::make_unique<ResourceManager>(&host, engine.get(), nullptr);
        for (const std::string& name : DataSet::ScriptNames()) {
            std::string message;
            ASSERT_TRUE(DataSet::LoadScript(*resources, engine->GetFileManager(), name, &message)) << message;
        }
        resources->BuildIndex();
    }

    // The resources go before the renderer that holds their pictures.
    ~ScreenRig() { resources.reset(); }

    std::unique_ptr<ResourceManager> resources;
};
