#pragma once

#include "engine/core/StringKit.h"
#include "game/shell/menu/IMenuHost.h"
#include "game/shell/menu/IMenuListData.h"
#include "game/shell/menu/MenuControl.h"
#include "game/shell/menu/MenuSystem.h"
#include "game/world/resources/RecordingRenderer.h"
#include "support/EngineFakes.h"

#include <string>
#include <vector>

// A renderer with an 8-pixel fixed-width font whose height, mouse and typed
// text the test sets.
class MenuRenderer : public RecordingRenderer {
public:
    int mouseX = 0, mouseY = 0;
    std::u16string typed;

    void GetMousePosition(int* x, int* y) override { *x = mouseX, *y = mouseY; }
    const char16_t* GetTypedChars() override { return typed.c_str(); }
    int GetTypedCharCount() override { return int(typed.size()); }
    void ClearTypedChars() override { typed.clear(); }
    bool PrepareTextures() override { return true; }
    int GetTextWidth(const char16_t* text) override { return 8 * int(std::u16string(text).size()); }
    int textHeight = 13;
    int GetTextHeight() override { return textHeight; }
    // Kept whole: where and in which colour each line, text and picture is drawn.
    void DrawLine(float x0, float y0, float x1, float y1, int r, int g, int b) override
    {
        calls.push_back({"DrawLine", {r, g, b}, {x0, y0, x1, y1}, {}});
    }
    void DrawText(int x, int y, const char16_t* text, int r, int g, int b) override
    {
        calls.push_back({"DrawText " + Util::Narrow(text), {x, y, r, g, b}, {}, {}});
    }
    void DrawTextAligned(int x, int y, const char16_t* text, bool right) override
    {
        calls.push_back({"DrawTextAligned " + Util::Narrow(text), {x, y, right}, {}, {}});
    }
    void DrawScreenQuad(const Quad* q, bool, float alpha) override
    {
        calls.push_back({"DrawScreenQuad",
                         {},
                         {alpha, q->topLeft.x, q->topLeft.y, q->bottomRight.x, q->bottomRight.y, q->texLeft, q->texTop,
                          q->texRight, q->texBottom},
                         {}});
    }
};

// A fixed frame time, so the caret blinks and the lists scroll alike on any
// machine, and the run mode a screen leaves; the fakes unless a real
// window's renderer is given.
class MenuHost : public IMenuHost {
public:
    MenuRenderer renderer;
    FakeInput input;
    IRenderer* r = &renderer;
    IInput* in = &input;
    ITexture* arrows = nullptr;
    float dt = 0.01f;
    int runMode = -1, clockReads = 0;

    IRenderer* GetMenuRenderer() override { return r; }
    IInput* GetMenuInput() override { return in; }
    float GetMenuFrameTime() override { return dt; }
    void UpdateMenuFrameTime() override { ++clockReads; }
    void SetRunMode(int mode) override { runMode = mode; }
    ITexture* GetMenuArrows() override { return arrows; }
};

// Rows of texts; a column sorts as numbers, then as texts.
struct TableData : IMenuListData {
    std::vector<std::vector<std::u16string>> rows;
    int selected = -1;
    const char16_t* GetCellText(int row, int column) override { return rows[size_t(row)][size_t(column)].c_str(); }
    int GetRowCount() override { return int(rows.size()); }
    int CompareRows(int a, int b, int column) override
    {
        const std::u16string &x = rows[size_t(a)][size_t(column)], &y = rows[size_t(b)][size_t(column)];
        const int nx = Util::AtoI(x.c_str()), ny = Util::AtoI(y.c_str());
        return nx != ny ? nx - ny : x.compare(y);
    }
    void OnRowSelected(int row) override { selected = row; }
};

// Every control's place and size, a line each: where the pointer takes it.
inline std::string Places(const MenuSystem& menu)
{
    std::string text;
    for (const MenuControl* c : menu.controls)
        text += Util::Format("%d %d %d %d\n", c->x, c->y, c->width, c->height);
    return text;
}
