#pragma once

#include "engine/render/IRenderer.h"
#include "engine/render/IVertexBuffer.h"
#include "engine/render/Quad.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// A renderer that draws nothing and remembers every call in order. The
// texture, tile-drawing, quad, line and shape calls keep their arguments as
// well; every other call keeps only its name, so a test can still see
// that it happened.
class RecordingRenderer : public IRenderer {
public:
    // ints, floats and pointers keep the kept arguments in the order the method receives them,
    // except that DrawQuad and FillQuad put the colour values first.
    struct Call {
        std::string name;
        std::vector<int> ints;
        std::vector<float> floats;
        std::vector<const void*> pointers;
    };

    std::vector<Call> calls;

    void Clear() { calls.clear(); }
    // Calls of that name, in order.
    std::vector<Call> Named(const std::string& name) const
    {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.name == name)
                out.push_back(c);
        return out;
    }

    // A line a call: its name and the numbers kept.
    std::string Text() const
    {
        std::string text;
        char number[32];
        for (const Call& c : calls) {
            text += c.name;
            for (int i : c.ints)
                text += ' ' + std::to_string(i);
            for (float f : c.floats)
                text += (std::snprintf(number, sizeof number, " %g", f), number);
            text += '\n';
        }
        return text;
    }

    // Recorded with their arguments.
    void BindTexture(int unit, ITexture* texture) override { calls.push_back({"BindTexture", {unit}, {}, {texture}}); }
    void SetTexture(int unit, ITexture* texture) override { calls.push_back({"SetTexture", {unit}, {}, {texture}}); }
    void SetTexture2(int unit, ITexture* texture) override { calls.push_back({"SetTexture2", {unit}, {}, {texture}}); }
    void SetBumpTexture(const void* bump) override { calls.push_back({"SetBumpTexture", {}, {}, {bump}}); }
    void DrawTileLit(float x, float y, int tx, int ty, float ox, float oy, float scale) override
    {
        calls.push_back({"DrawTileLit", {tx, ty}, {x, y, ox, oy, scale}, {}});
    }
    void DrawFloorTile(float x, float y, int tx, int ty, int layer1y, int layer2y, int layer3y, bool big,
                       int blendFlags) override
    {
        // big is stored as 1 or 0 among the ints.
        calls.push_back({"DrawFloorTile", {tx, ty, layer1y, layer2y, layer3y, big ? 1 : 0, blendFlags}, {x, y}, {}});
    }
    void DrawFloorTileDetail(float x, float y, int tx, int ty, int dx, int dy) override
    {
        calls.push_back({"DrawFloorTileDetail", {tx, ty, dx, dy}, {x, y}, {}});
    }

    // Everything else.
    void SetUseFonts(bool) override { Note("SetUseFonts"); }
    // Each query reports failure (false, nullptr or 0) so code under test takes its no-resource
    // path while the call is still recorded.
    bool MakeWindowCurrent(NativeWindow, int, int) override { return Note("MakeWindowCurrent", false); }
    void ReleaseWindow(NativeWindow) override { Note("ReleaseWindow"); }
    bool Init(int, int, int, bool, bool) override { return Note("Init", false); }
    bool InitForWindow(int, int, NativeWindow) override { return Note("InitForWindow", false); }
    bool LoadShaders() override { return Note("LoadShaders", false); }
    bool IsReady() override { return Note("IsReady", false); }
    bool PrepareMiniMapTarget() override { return Note("PrepareMiniMapTarget", false); }
    void CreateAtlas(int, int) override { Note("CreateAtlas"); }
    void Shutdown() override { Note("Shutdown"); }
    void SaveScreenshot(const char16_t*) override { Note("SaveScreenshot"); }
    void SetBrightness(float) override { Note("SetBrightness"); }
    IVertexBuffer* CreateVertexBuffer(int) override { return Note("CreateVertexBuffer", nullptr); }
    IMesh* CreateMesh(int) override { return Note("CreateMesh", nullptr); }
    IBlockMesh* CreateBlockMesh(int, int, int) override { return Note("CreateBlockMesh", nullptr); }
    ISpritePainter* CreateSpritePainter() override { return Note("CreateSpritePainter", nullptr); }
    IParticlePainter* CreateParticlePainter() override { return Note("CreateParticlePainter", nullptr); }
    void NoOpA(int, int) override { Note("NoOpA"); }
    int GetGameMapWidth() override { return Note("GetGameMapWidth", 0); }
    int GetGameMapHeight() override { return Note("GetGameMapHeight", 0); }
    bool BindMiniMapTexture() override { return Note("BindMiniMapTexture", false); }
    void BindGameMapTexture() override { Note("BindGameMapTexture"); }
    bool BeginMiniMapRender() override { return Note("BeginMiniMapRender", false); }
    void BeginGameMapRender() override { Note("BeginGameMapRender"); }
    void EndTargetRender() override { Note("EndTargetRender"); }
    void CaptureGameMap() override { Note("CaptureGameMap"); }
    bool SaveGameMapImage(const char16_t*) override { return Note("SaveGameMapImage", false); }
    bool LoadGameMapImage(const char16_t*) override { return Note("LoadGameMapImage", false); }
    bool EncodeGameMapImage(void**, int*) override { return Note("EncodeGameMapImage", false); }
    bool DecodeGameMapImage(const void*, int) override { return Note("DecodeGameMapImage", false); }
    void SetCursorVisible(bool) override { Note("SetCursorVisible"); }
    void GetMousePosition(int*, int*) override { Note("GetMousePosition"); }
    int SetViewScale(float) override { return Note("SetViewScale", 0); }
    int GetViewWidth() override { return Note("GetViewWidth", 0); }
    int GetViewHeight() override { return Note("GetViewHeight", 0); }
    void SetTextLine(const char16_t*) override { Note("SetTextLine"); }
    void ClearTextLine() override { Note("ClearTextLine"); }
    bool TakeEnterPressed() override { return Note("TakeEnterPressed", false); }
    const char16_t* GetTextLine() override { return Note("GetTextLine", nullptr); }
    short GetLastKey() override { return Note("GetLastKey", 0); }
    const char16_t* GetTypedChars() override { return Note("GetTypedChars", nullptr); }
    int GetTypedCharCount() override { return Note("GetTypedCharCount", 0); }
    void ClearTypedChars() override { Note("ClearTypedChars"); }
    // Kept with both arguments, unlike its neighbours.
    void BindAtlas(int unit, int kind) override { calls.push_back({"BindAtlas", {unit, kind}, {}, {}}); }
    void SetTranslation(float, float, float) override { Note("SetTranslation"); }
    void SetTextureTransform(int, float, float, float, float) override { Note("SetTextureTransform"); }
    void ResetTranslation() override { Note("ResetTranslation"); }
    void ResetTextureTransform(int) override { Note("ResetTextureTransform"); }
    bool PrepareTextures() override { return Note("PrepareTextures", false); }
    void EndScene() override { Note("EndScene"); }
    void ClearColor(int, int, int, int) override { Note("ClearColor"); }
    void BeginScene() override { Note("BeginScene"); }
    void ClearStencil(int) override { Note("ClearStencil"); }
    // Kept with its arguments through the list form of Note.
    void SetClipRect(int x0, int y0, int x1, int y1) override { Note("SetClipRect", {x0, y0, x1, y1}); }
    void ResetClipRect() override { Note("ResetClipRect"); }
    void SetAmbientColor(float, float, float) override { Note("SetAmbientColor"); }
    void BeginAmbientPass(float, float, float, int, bool) override { Note("BeginAmbientPass"); }
    void EndAmbientPass() override { Note("EndAmbientPass"); }
    void BeginOccluderPass(bool) override { Note("BeginOccluderPass"); }
    void EndOccluderPass() override { Note("EndOccluderPass"); }
    void BeginLightPass() override { Note("BeginLightPass"); }
    void EndLightPass() override { Note("EndLightPass"); }
    void BeginPointLight(float, float, float, float, float, float, bool, bool) override { Note("BeginPointLight"); }
    void BeginSpotLight(float, float, float, float, float, float, float, float, bool, bool) override
    {
        Note("BeginSpotLight");
    }
    void BeginSignLight(float, float, float, float, float, float, float, float) override { Note("BeginSignLight"); }
    void BeginTubeLight(float, float, float, float, float, float, float, float, float) override
    {
        Note("BeginTubeLight");
    }
    void SetShadowCaster(int) override { Note("SetShadowCaster"); }
    void BeginWallAlpha() override { Note("BeginWallAlpha"); }
    void EndWallAlpha() override { Note("EndWallAlpha"); }
    void DrawPlayerExtra(float, float, float, float) override { Note("DrawPlayerExtra"); }
    void SetStencilRef(int) override { Note("SetStencilRef"); }
    void EnableAlphaTest() override { Note("EnableAlphaTest"); }
    void DrawQuadShape(const Quad* q) override
    {
        // All four corners are kept, as x,y pairs in the order top-left, top-right, bottom-left,
        // bottom-right.
        calls.push_back({"DrawQuadShape",
                         {},
                         {q->topLeft.x, q->topLeft.y, q->topRight.x, q->topRight.y, q->bottomLeft.x, q->bottomLeft.y,
                          q->bottomRight.x, q->bottomRight.y},
                         {}});
    }
    void FillAlphaRect(int x0, int y0, int x1, int y1, int alpha) override
    {
        Note("FillAlphaRect", {x0, y0, x1, y1, alpha});
    }
    void DrawObjectShadow(float x, float y, float a, float b, float size, float px, float py, float extent) override
    {
        calls.push_back({"DrawObjectShadow", {}, {x, y, a, b, size, px, py, extent}, {}});
    }
    void NoOpB(float, float, float, float, float, float, float, float, float) override { Note("NoOpB"); }
    void DrawVehicleShadow(const Quad*, float, float, float, float, float) override { Note("DrawVehicleShadow"); }
    void SetLightBlend() override { Note("SetLightBlend"); }
    void SetAlphaBlend() override { Note("SetAlphaBlend"); }
    void SetAdditiveBlend() override { Note("SetAdditiveBlend"); }
    void DrawQuad(const Quad* q, float alpha) override
    {
        // Only the top-left and bottom-right corners are kept, after alpha and followed by the
        // texture rectangle.
        calls.push_back({"DrawQuad",
                         {q->r, q->g, q->b, q->a},
                         {alpha, q->topLeft.x, q->topLeft.y, q->bottomRight.x, q->bottomRight.y, q->texLeft, q->texTop,
                          q->texRight, q->texBottom},
                         {}});
    }
    void DrawScreenQuad(const Quad*, bool, float) override { Note("DrawScreenQuad"); }
    void FillQuad(const Quad* q, int rgb, float alpha) override
    {
        const Vector2 a = q->topLeft, b = q->bottomRight;
        // The colour is split into three values; for example, 0x102030 becomes 16, 32, 48.
        Note("FillQuad", {rgb >> 16, rgb >> 8 & 255, rgb & 255}, {alpha, a.x, a.y, b.x, b.y});
    }
    void DrawImage(int, int, bool) override { Note("DrawImage"); }
    void NoOpC(float, float, float, float) override { Note("NoOpC"); }
    void BeginFloorBlend(bool) override { Note("BeginFloorBlend"); }
    void EndFloorBlend() override { Note("EndFloorBlend"); }
    void NoOpD(float, float, float) override { Note("NoOpD"); }
    void DrawLine(float, float, float, float, int, int, int) override { Note("DrawLine"); }
    void DrawLineAlpha(int x0, int y0, int x1, int y1, int r, int g, int b, float a) override
    {
        calls.push_back({"DrawLineAlpha", {x0, y0, x1, y1, r, g, b}, {a}, {}});
    }
    void DrawRect(int x0, int y0, int x1, int y1, int r, int g, int b) override
    {
        Note("DrawRect", {x0, y0, x1, y1, r, g, b});
    }
    void DrawPoint(int, int, int, int, int, float) override { Note("DrawPoint"); }
    void DrawText(int, int, const char16_t*, int, int, int) override { Note("DrawText"); }
    void DrawTextAligned(int x, int y, const char16_t*, bool centred) override
    {
        // centred is stored as 1 or 0.
        Note("DrawTextAligned", {x, y, centred});
    }
    int GetTextWidth(const char16_t*) override { return Note("GetTextWidth", 0); }
    void DrawSmallText(int, int, const char16_t*) override { Note("DrawSmallText"); }
    // A fixed height, so layouts computed from it are predictable; this call is not recorded.
    int GetTextHeight() override { return 13; }
    void PresentWindow(NativeWindow, int, int, int, int, int, int, int, int) override { Note("PresentWindow"); }
    void SwapWindow(NativeWindow) override { Note("SwapWindow"); }
    bool Present() override { return Note("Present", false); }

private:
    // Records a call with no pointers; ints and floats default to empty.
    void Note(const char* name, std::vector<int> ints = {}, std::vector<float> floats = {})
    {
        calls.push_back({name, std::move(ints), std::move(floats), {}});
    }
    // Records the name and returns the given result. A braced list cannot deduce T, so calls such
    // as Note(name, {x0, y0}) reach the overload above instead.
    template <class T> T Note(const char* name, T result)
    {
        Note(name);
        return result;
    }
};

// A recording renderer whose one vertex buffer keeps the quads last set in it.
class BufferRenderer : public RecordingRenderer, public IVertexBuffer {
public:
    // Only the first request gets a buffer (this object); each later one gets nullptr, because
    // made has already counted past 0.
    IVertexBuffer* CreateVertexBuffer(int) override { return made++ ? nullptr : this; }
    void NoOp() override {}
    void SetLayeredQuads(const Quad*, const float*, const float*, const float*, const int*, int) override {}
    // Keeps a copy of the count quads passed in, replacing any earlier set.
    void SetQuads(const Quad* q, int count) override { quads.assign(q, q + count); }
    void DrawAll() override {}
    void Bind() override { calls.push_back({"Bind", {}, {}, {}}); }
    void Unbind() override { calls.push_back({"Unbind", {}, {}, {}}); }
    // Recorded under the name Draw, with first and count as ints.
    void DrawRange(int first, int count) override { calls.push_back({"Draw", {first, count}, {}, {}}); }
    int made = 0;
    std::vector<Quad> quads;
};
