#pragma once

#include "game/world/objects/ObjectContacts.h"

#include <string>
#include <vector>

// Keeps where the pooled sounds were set off (x, y, variant, hold), the named
// and the one-off ones (x, y, volume) and where the puffs of dust went off and the way they blew (x, y, angle).
struct RecordingOutput : IObjectOutput {
    void PlayAt(IAudioBuffer*, float x, float y, float v) override { played.push_back({x, y, v}); }
    void TriggerShared(IAudioBuffer*, float x, float y, int variant, float hold) override
    {
        heard.push_back({x, y, float(variant), hold});
    }
    void PlayNamed(const char16_t* file, float x, float y, float v) override { named.push_back({file, {x, y, v}}); }
    void SpawnFireParticle(float, float, float, float, float, float) override {}
    void SpawnDust(float x, float y, float angle, int) override { puffs.push_back({x, y, angle}); }
    std::vector<std::vector<float>> heard, puffs, played;
    std::vector<std::pair<std::u16string, std::vector<float>>> named;
};
