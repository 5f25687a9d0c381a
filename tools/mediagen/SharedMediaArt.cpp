/*
 * Draws shared pictures and sounds in code and hands each to a MediaWriter under a relative path.
 * Pictures come from helpers that paint filled circles, ellipses, rectangles and polygons onto
 * Canvas objects. Many are several cells blitted side by side into one strip. Sounds are layered
 * in a SoundSynth and finished into float samples. Every random choice draws from an Rng or
 * SoundSynth seeded with a fixed constant. Write is the one entry point and keeps no state between
 * calls.
 */
#include "SharedMediaArt.h"

#include "Canvas.h"
#include "MediaWriter.h"
#include "SoundSynth.h"

#include <cmath>
#include <string>

namespace {

constexpr Rgb kGold{230, 196, 60};
constexpr Rgb kWhite{240, 240, 236};
constexpr Rgb kBlood{120, 8, 10};
constexpr Rgb kSmoke{150, 150, 146};

// A blob of soft noise: blood, smoke, flames and dust.
Canvas Blob(int size, Rgb colour, float fill, uint32_t seed, int lumps)
{
    Canvas c(size, size);
    Rng rng(seed);
    // r is half of the fill share of the side. For example, size 32 with fill 0.8 gives r = 12.8
    // and a core circle of radius 8.96.
    const float r = size * fill / 2;
    c.FillCircle(size / 2.0f, size / 2.0f, r * 0.7f, colour);
    for (int i = 0; i < lumps; ++i) {
        // rng.Unit() scales a full turn (2π) for the angle and 0.6 r for the distance, so the
        // lumps gather around the core.
        const float a = rng.Unit() * 6.2831853f, d = rng.Unit() * r * 0.6f;
        // Each lump's radius is 0.2 r plus Unit × 0.35 r, and its shade factor is 0.8 plus Unit ×
        // 0.4, so the lumps vary in size and brightness.
        c.FillCircle(size / 2.0f + std::cos(a) * d, size / 2.0f + std::sin(a) * d, r * (0.2f + rng.Unit() * 0.35f),
                     Shade(colour, 0.8f + rng.Unit() * 0.4f));
    }
    // The speckle covers the whole canvas and is applied after every shape.
    c.Speckle(0, 0, size, size, 0.1f, rng);
    return c;
}

// Frames of a growing, fading fireball side by side, as many cells of the
// side as the blast of its size plays.
Canvas ExplosionStrip(uint32_t seed, Rgb core, int frames, int side)
{
    // For example, 8 frames of 128 make a strip of 1024 × 128.
    Canvas strip(frames * side, side);
    for (int f = 0; f < frames; ++f) {
        // t runs from 0 to 1 across the frames; with 8 frames it moves in steps of 1/7.
        const float t = f / float(frames - 1), c = side / 2.0f;
        const Rgb colour = Mix(core, Rgb{70, 66, 62}, t);
        // Each frame uses its own seed, seed + f. Its fill grows from 0.35 to 0.95 while its
        // colour moves from core toward grey.
        Canvas frame = Blob(side, colour, 0.35f + 0.6f * t, seed + uint32_t(f), 8);
        // The pale hot centre appears only in the first half and shrinks as t grows. For example,
        // side 128 at f = 3 (t ≈ 0.43) gives a radius of about 11.7.
        if (t < 0.5f)
            frame.FillCircle(c, c, side * 0.16f * (1 - t), Rgb{255, 250, 200});
        strip.Blit(frame, f * side, 0);
    }
    return strip;
}

// Cells of a picture side by side, each its own turn of the same blob: the
// pieces of a break and the puffs of a trail are drawn a cell at a time.
Canvas BlobStrip(int frames, int side, Rgb colour, float fill, uint32_t seed, int lumps)
{
    Canvas strip(frames * side, side);
    for (int f = 0; f < frames; ++f)
        strip.Blit(Blob(side, colour, fill, seed + uint32_t(f) * 16, lumps), f * side, 0);
    return strip;
}

// Boots under the body, frames of 64 pixels side by side with the body's
// centre at (32, 37): seven running frames, or eight stepping sideways.
Canvas Legs(int side)
{
    // Only side 0 gives the seven running frames; any other value gives eight.
    const int frames = side == 0 ? 7 : 8;
    const Rgb boot{52, 44, 36};
    Canvas c(64 * frames, 64);
    for (int f = 0; f < frames; ++f) {
        // phase traces one full sine cycle over the strip and is 0 at frame 0.
        const float phase = std::sin(f * 6.2832f / frames), x0 = f * 64.0f;
        if (side == 0) {
            // The two boots sit 12 pixels apart and move up to 11 pixels up and down about y 37,
            // in opposite directions.
            c.FillEllipse(x0 + 26, 37 - 11 * phase, 3.0f, 5.0f, boot);
            c.FillEllipse(x0 + 38, 37 + 11 * phase, 3.0f, 5.0f, boot);
        } else {
            // Side 1 sets step to -1 and every other nonzero side sets it to +1, which mirrors the
            // sliding.
            const float step = side == 1 ? -1.0f : 1.0f;
            // The boots sit at x 17 and 47 of the cell and slide up to 4 pixels in opposite
            // directions.
            c.FillEllipse(x0 + 32 - 15 + step * 4 * phase, 38, 4.0f, 3.0f, boot);
            c.FillEllipse(x0 + 32 + 15 - step * 4 * phase, 38, 4.0f, 3.0f, boot);
        }
    }
    return c;
}

// Insignia 11 pixels apart: one to four bars, then gold.
Canvas Ranks(Rgb colour)
{
    // Cells of 11 x 32 as the icons are drawn; the insignia fills the top,
    // the rest stays clear.
    Canvas c(11 * 10, 32);
    for (int rank = 0; rank < 10; ++rank) {
        const Rgb bars = rank >= 5 ? kGold : colour;
        // A dark 9×9 square sits one pixel inside each 11-pixel cell.
        c.FillRect(rank * 11 + 1, 1, 9, 9, Rgb{30, 32, 36});
        // The bar count is rank % 5 + 1, capped at four. For example, rank 7 gives three gold bars
        // at y 2, 4 and 6.
        for (int bar = 0; bar <= rank % 5 && bar < 4; ++bar)
            c.FillRect(rank * 11 + 2, 2 + bar * 2, 7, 1, bars);
        // The fifth rank of each group adds a vertical 3×7 block over its four bars.
        if (rank % 5 == 4)
            c.FillRect(rank * 11 + 4, 2, 3, 7, bars);
    }
    return c;
}

// Four flashes 32 pixels apart; the barrel's tip meets the bottom of the
// frame four pixels from its left edge.
Canvas MuzzleFlashes()
{
    Canvas c(128, 32);
    for (int f = 0; f < 4; ++f) {
        // Flash f is centred at x = 32f + 4 and reaches 16, 20, 24 or 28 pixels up. Its half-width
        // alternates between 3 and 4.
        const float x = f * 32 + 4.0f, reach = 16.0f + 4 * f, width = 3.0f + (f % 2);
        // The coordinates run as x, y pairs. The base sits on row 31 and rises to the tip, and the
        // fourth point at (x, 29) pulls the middle of the base in.
        c.FillPolygon({x - width, 31, x, 31 - reach, x + width, 31, x, 29}, Rgb{255, 200, 90});
        c.FillEllipse(x, 27, 2.0f, 4.0f, Rgb{255, 250, 220});
    }
    return c;
}

// Eight 64-pixel cells: the body sinks and the blood spreads frame by frame.
Canvas Fallen(Rgb uniform)
{
    Canvas c(512, 64);
    for (int f = 0; f < 8; ++f) {
        const float x = float(f * 64 + 32);
        // sink grows by 1 per frame. At f = 7 the body's half-width is 13.5, the head sits at y
        // 17.5 and the blood's radius is 10.
        const float sink = float(f);
        c.FillEllipse(x, 34, 10 + sink * 0.5f, 20, uniform);
        c.FillCircle(x, 14 + sink * 0.5f, 7, Rgb{214, 170, 140});
        c.FillEllipse(x - 12 - sink * 0.5f, 40, 4, 10, Shade(uniform, 0.8f));
        c.FillEllipse(x + 12 + sink * 0.5f, 40, 4, 10, Shade(uniform, 0.8f));
        c.FillCircle(x + 6, 46, 3 + sink, kBlood);
    }
    // The outline is drawn once, after all eight frames.
    c.Outline(0.5f);
    return c;
}

Canvas Shadow()
{
    Canvas c(64, 64);
    // Radii run from 30 down to 2 in steps of 2, and each grey value is 90 - 2r: 30 at the rim and
    // 86 at r = 2. Each smaller circle is painted over the larger one.
    for (int r = 30; r > 0; r -= 2)
        c.FillCircle(32, 32, float(r), Rgb{uint8_t(90 - r * 2), uint8_t(90 - r * 2), uint8_t(90 - r * 2)});
    return c;
}

Canvas JeepBody()
{
    Canvas c(64, 96);
    const Rgb olive{88, 98, 56};
    c.FillRect(8, 6, 48, 84, olive);
    c.FillRect(12, 10, 40, 22, Shade(olive, 0.8f)); // bonnet
    c.FillRect(12, 34, 40, 4, Rgb{150, 190, 210});  // windscreen
    c.FillRect(14, 44, 14, 14, Rgb{50, 44, 40});    // seats
    c.FillRect(36, 44, 14, 14, Rgb{50, 44, 40});
    c.FillRect(14, 64, 36, 20, Shade(olive, 0.7f)); // load bed
    c.FillCircle(16, 8, 3, Rgb{250, 240, 180});     // lights
    c.FillCircle(48, 8, 3, Rgb{250, 240, 180});
    c.FillCircle(32, 21, 5, kWhite);
    // The fixed seed 41 drives a speckle limited to the body's rectangle.
    Rng rng(41);
    c.Speckle(8, 6, 48, 84, 0.08f, rng);
    c.Outline(0.5f);
    return c;
}

Canvas Wheel()
{
    Canvas c(12, 20, Rgb{28, 28, 30});
    // The lighter lines fall on rows 1, 4, … 19, seven in all.
    for (int y = 1; y < 20; y += 3)
        c.FillRect(1, y, 10, 1, Rgb{60, 60, 62});
    return c;
}

std::vector<float> Burst(uint32_t seed, float length, float cutoff, float pitch)
{
    // A noise layer with the given cutoff lies under a Tone given pitch and 0.6 × pitch, both
    // spanning the whole length.
    SoundSynth s(length, seed);
    s.Noise(0.0f, length, 1.0f, cutoff, 0.001f, length * 0.25f);
    s.Tone(0.0f, length, 0.6f, pitch, pitch * 0.6f, length * 0.3f);
    return s.Finish(0.7f);
}

std::vector<float> Pickup(uint32_t seed, float from, float to)
{
    // A click at twice from is followed, 0.02 in, by a Tone given from and to.
    SoundSynth s(0.35f, seed);
    s.Click(0.0f, 0.8f, from * 2);
    s.Tone(0.02f, 0.3f, 0.6f, from, to, 0.12f);
    return s.Finish(0.5f);
}

} // namespace

namespace SharedMediaArt {

void Write(MediaWriter& out)
{
    // A 4×4 grid of rubble: cell i sits at ((i % 4) × 32, (i / 4) × 32), so i = 6 lands at (64,
    // 32), with seeds 100 to 115.
    Canvas wreck(128, 128);
    for (int i = 0; i < 16; ++i)
        wreck.Blit(Blob(32, Rgb{110, 100, 90}, 0.8f, 100 + uint32_t(i), 6), (i % 4) * 32, (i / 4) * 32);
    out.Picture("effects/wall_wreck.png", wreck);

    out.Picture("player_foot_run.png", Legs(0));
    out.Picture("player_foot_left.png", Legs(1));
    out.Picture("player_foot_right.png", Legs(2));
    // The shade factor 0.9 + 0.1i runs from 1.0 to 1.5 across the six gibs.
    for (int i = 1; i <= 6; ++i)
        out.Picture("effects/gib0" + std::to_string(i) + ".png",
                    Blob(16, Shade(kBlood, 0.9f + i * 0.1f), 0.8f, 200 + uint32_t(i), 3));
    out.Picture("player/ranks_fin.png", Ranks(Rgb{120, 160, 230}));
    out.Picture("player/ranks_rus.png", Ranks(Rgb{230, 120, 110}));
    // Both explosion strips are 1024 pixels wide: 8 cells of 128, or 16 cells of 64.
    out.Picture("effects/explosion02_ani.png", ExplosionStrip(300, Rgb{255, 200, 80}, 8, 128));
    out.Picture("effects/explosion03_ani.png", ExplosionStrip(320, Rgb{255, 150, 60}, 16, 64));
    // Small and large blood each get three variants, seeded 401 to 403 and 411 to 413.
    for (int i = 1; i <= 3; ++i) {
        out.Picture("effects/blood_small0" + std::to_string(i) + ".png", Blob(16, kBlood, 0.7f, 400 + uint32_t(i), 3));
        out.Picture("effects/blood0" + std::to_string(i) + ".png", Blob(64, kBlood, 0.8f, 410 + uint32_t(i), 9));
    }
    out.Picture("effects/bloodparticle1.png", Blob(8, kBlood, 0.9f, 420, 1));
    out.Picture("effects/smoketest2.png", Blob(64, kSmoke, 0.95f, 430, 10));
    out.Picture("effects/bazookasmoke.png", BlobStrip(8, 32, Shade(kSmoke, 1.1f), 0.9f, 431, 6));
    out.Picture("effects/bazookasmoke_c.png", Blob(32, Shade(kSmoke, 0.8f), 0.9f, 432, 6));
    out.Picture("effects/flame_yellow.png", Blob(32, Rgb{250, 220, 80}, 0.8f, 440, 5));
    out.Picture("effects/flame_orange.png", Blob(32, Rgb{240, 130, 40}, 0.85f, 441, 5));
    out.Picture("effects/flame_black.png", Blob(32, Rgb{40, 34, 30}, 0.9f, 442, 5));
    out.Picture("effects/grenade_hole.png", Blob(32, Rgb{36, 32, 28}, 0.7f, 450, 6));
    out.Picture("effects/particle_wood.png", BlobStrip(6, 8, Rgb{130, 90, 50}, 0.9f, 460, 1));
    out.Picture("effects/particle_metal.png", BlobStrip(6, 8, Rgb{120, 124, 130}, 0.9f, 461, 1));
    out.Picture("effects/particle_wall.png", BlobStrip(6, 8, Rgb{140, 120, 100}, 0.9f, 462, 1));
    out.Picture("effects/particle_glass.png", BlobStrip(6, 8, Rgb{170, 210, 230}, 0.9f, 463, 1));
    out.Picture("effects/bullet_impact_smoke.png", Blob(16, kSmoke, 0.9f, 470, 3));
    out.Picture("effects/bullet_impact_spark1.png", Blob(16, Rgb{255, 230, 120}, 0.4f, 471, 2));
    out.Picture("effects/bullet_impact_spark2.png", Blob(16, Rgb{255, 250, 200}, 0.3f, 472, 2));

    // The standing body is two stacked circles, outlined.
    Canvas stand(64, 64);
    stand.FillCircle(32, 32, 12, Rgb{80, 86, 60});
    stand.FillCircle(32, 30, 6, Rgb{60, 64, 44});
    stand.Outline(0.5f);
    out.Picture("player_stand_c.png", stand);
    out.Picture("muzzle_rifle.png", MuzzleFlashes());
    out.Picture("shadow.png", Shadow());
    out.Picture("player/player_fin_die01.png", Fallen(Rgb{200, 200, 196}));
    out.Picture("player/player_rus_die01.png", Fallen(Rgb{96, 90, 60}));
    out.Picture("vehicles/jeep_body.png", JeepBody());
    out.Picture("vehicles/jeep_wheel.png", Wheel());

    // Sounds used only once are built in immediately invoked lambdas, so each synth stays local to
    // its file.
    out.Sound("weapons/hit_glass.ogg", [] {
        SoundSynth s(0.6f, 500);
        s.Ping(0.0f, 0.8f, 2400.0f, 0.15f);
        s.Hiss(0.0f, 0.5f, 0.7f, 3000.0f, 0.001f, 0.12f);
        return s.Finish(0.6f);
    }());
    out.Sound("weapons/hit_wood.ogg", Burst(501, 0.3f, 900.0f, 220.0f));
    // The three break sounds get cutoffs of 650, 800 and 950.
    for (int i = 1; i <= 3; ++i)
        out.Sound("weapons/break_player_" + std::to_string(i) + ".ogg",
                  Burst(510 + uint32_t(i), 0.5f, 500.0f + i * 150, 90.0f));
    out.Sound("weapons/explosive2.ogg", Burst(520, 1.6f, 350.0f, 60.0f));
    out.Sound("weapons/empty_shot.ogg", [] {
        SoundSynth s(0.2f, 530);
        s.Click(0.0f, 1.0f, 1200.0f);
        return s.Finish(0.5f);
    }());
    out.Sound("weapons/pick_ammo.ogg", Pickup(540, 500.0f, 700.0f));
    out.Sound("weapons/pick_armor.ogg", Pickup(541, 300.0f, 420.0f));
    out.Sound("weapons/pick_weapon.ogg", Pickup(542, 600.0f, 900.0f));
    out.Sound("vehicles/jeep_hit.ogg", Burst(550, 0.4f, 1400.0f, 180.0f));
}

} // namespace SharedMediaArt
