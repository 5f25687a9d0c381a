#pragma once

#include "engine/render/ISprite.h"
#include "engine/render/ISpritePainter.h"
#include "engine/render/Quad.h"

#include <memory>
#include <set>
#include <vector>

// A sprite painter that draws nothing and keeps each sprite's last quad and
// visibility, so a test can see where an object put its picture.
struct KeptSprite : ISprite {
    void Set(const Quad* q, float d) override { quad = *q, depth = d; }
    void SetCorners(const Quad* q) override { quad = *q; }
    void SetParams(float x, float y, float size) override { params = {x, y, size}; }
    void SetVisible(bool v) override { visible = v; }
    bool IsVisible() override { return visible; }
    Quad quad;
    float depth = 0.0f;
    std::vector<float> params;
    bool visible = false;
};

struct KeptPainter : ISpritePainter {
    bool Init(int) override { return true; }
    void Clear() override {}
    ISprite* CreateSprite(int) override { return sprites.emplace_back(new KeptSprite()).get(); }
    void DestroySprite(ISprite* s) override { destroyed.insert(s); }
    void Draw(int, int, int, int, bool) override {}
    std::vector<std::unique_ptr<KeptSprite>> sprites;
    std::set<ISprite*> destroyed;
};
