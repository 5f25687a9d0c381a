/*
 * Compares the shipped game data and the shared media loader with stored golden text. The first
 * test loads the four data scripts from the source tree into one RecordingManager that supplies
 * fake media for any file. It then builds the index, applies item definitions to a WeaponTable,
 * and prints resources, requests, ammo, pick-ups, weapons and how a full inventory cycles through
 * them. The second test runs CommonMedia::Load twice against an engine that hands out one named
 * fake per path. It prints every picture requested and what each slot, view and sound ends up
 * holding.
 */
#include "ScriptFixture.h"
#include "WeaponTestSupport.h"

#include "game/world/resources/CommonMedia.h"
#include "game/world/resources/Inventory.h"
#include "support/Golden.h"

using namespace ScriptTest;

namespace {

const char kGolden[] = "game/world/resources/golden";

// What a player carrying every weapon of the table cycles through in each
// category, and the explosives he holds.
std::string Cycles(const WeaponTable& table, IResourceManager& names)
{
    // Every weapon of the table is handed to the inventory with its clip values before any
    // cycling.
    Inventory inventory(&table);
    for (int i = 0; const WeaponDef* w = table.GetWeaponAt(i); ++i)
        inventory.SetWeapon(w->id, w->clip, w->pickClip);
    std::string out;
    for (int category = 0; category <= 5; ++category) {
        out += "category " + std::to_string(category) + ":";
        // first starts at -2 and takes the first id returned. The loop stops when that id comes
        // back, so a cycle A, B, A prints "A B", and a category that only gives -1 prints "none"
        // once.
        for (int first = -2, id; (id = inventory.CycleWeapon(category)) != first; inventory.ResetRepeatTimer()) {
            // Any id other than -1 must name a resource in the manager, because its name is
            // printed.
            out += " " + (id == -1 ? std::string("none") : Narrow(names.GetById(id)->GetName()));
            first = first == -2 ? id : first;
        }
        out += "\n";
    }
    return out + "explosives " + std::to_string(inventory.CountExplosives()) + "\n";
}

class ShippedData : public ScriptFixture {};

// The four scripts as the manager holds them after loading: every resource,
// every picture and sound asked for, the weapon table and the categories.
TEST_F(ShippedData, TheScriptsAsTheManagerHoldsThem)
{
    RecordingManager media;
    media.anyMedia = true;
    std::set<std::u16string> keys;
    // All four scripts load into the same manager in this order, and the parameter names of all of
    // them go into one key set.
    for (const char* name : {"blocks.cfg", "objects.cfg", "items.cfg", "weapons_fin_vs_rus.cfg"}) {
        const std::string text = ReadText(std::string(VORNHAL_SOURCE_DIR) + "/data/" + name);
        EXPECT_TRUE(Load(text, false, name, &media)) << name;
        CollectKeys(text, &keys);
    }
    EXPECT_TRUE(Messages().empty());
    // Held lists resources by position, and positions come from the index built here.
    media.Real().BuildIndex();
    std::string text = Held(media, keys);
    WeaponTable table(nullptr, &media);
    EXPECT_TRUE(media.ApplyItemDefinitions(&table));
    for (int i = 0; const AmmoTypeDef* type = table.GetAmmoTypeAt(i); ++i)
        text += "ammo type " + std::to_string(type->id) + " most " + std::to_string(type->maxAmmo) + "\n";
    for (int i = 0; const AmmoPickupDef* p = table.GetAmmoPickupAt(i); ++i)
        text += "pick-up " + std::to_string(p->id) + " of " + std::to_string(p->ammoType) + " adds " +
                std::to_string(p->amount) + "\n";
    for (int i = 0; i < table.GetWeaponCount(); ++i)
        text += weapontest::Fields(*table.GetWeaponAt(i)) + "\n";
    TestSupport::ExpectMatchesGoldenText(kGolden, "shipped_scripts", text + Cycles(table, media));
}

// The shared media: every picture asked of the engine, what each slot and
// named view holds, and the sounds with their samples after a second load.
TEST_F(ShippedData, CommonMediaLoadsItsTable)
{
    // Each path gets its own fake, kept in a std::map whose entries never move. A pointer can
    // therefore be traced back to its path, and asking for a path again returns the same fake.
    struct NamingEngine : RecordingEngine {
        ITexture* LoadTexture(const char16_t* path, bool pack, int group) override
        {
            RecordingEngine::LoadTexture(path, pack, group);
            return &made[path];
        }
        std::map<std::u16string, FakeTexture> made;
    } engine;
    RecordingManager media;
    media.anyMedia = true;
    CommonMedia m(&engine, &media);
    m.Load();
    // engine.loads keeps the pictures requested by both runs, while the slots and views show what
    // the second run left.
    m.Load();
    std::ostringstream o;
    for (const RecordingEngine::Load& load : engine.loads)
        o << "picture " << Narrow(load.path) << " " << load.packIntoAtlas << " " << load.atlasGroup << "\n";
    // A null texture prints "-", and a texture this engine did not make prints "?".
    auto file = [&](ITexture* t) {
        for (auto& made : engine.made)
            if (&made.second == t)
                return Narrow(made.first);
        return std::string(t ? "?" : "-");
    };
    for (int i = 0; i < CommonMedia::kTextureSlots; ++i)
        o << "slot " << i << " " << file(m.textures[i]) << "\n";
    // The named views: ranks, blasts, blood, smoke, flames, fragments, dust,
    // flags, legs, bodies, overlay, muzzle flash and the dead.
    for (ITexture* t : {m.teamIcons[0],    m.teamIcons[1],    m.explosionLarge,  m.explosionSmall,  m.bloodPools[0],
                        m.bloodPools[1],   m.bloodPools[2],   m.bloodDrop,       m.smokePuff,       m.smokeTrails[0],
                        m.smokeTrails[1],  m.flames[0],       m.flames[1],       m.flames[2],       m.fragmentWood,
                        m.fragmentMetal,   m.fragmentWall,    m.fragmentGlass,   m.dust[0],         m.dust[1],
                        m.missionItemBase, m.carriedFlags[0], m.carriedFlags[1], m.droppedFlags[0], m.droppedFlags[1],
                        m.playerLegs[0],   m.playerLegs[1],   m.playerLegs[2],   m.playerBodies[0], m.playerBodies[1],
                        m.playerBodies[2], m.playerBodies[3], m.playerOverlay,   m.muzzleFlash,     m.deadBodies[0],
                        m.deadBodies[1]})
        o << "view " << file(t) << "\n";
    // Finds the requested file whose fake sample is b. With anyMedia set, Sample returns the fake
    // already stored for that file.
    auto sample = [&](IAudioBuffer* b) {
        for (const LoadCall& load : media.loads)
            if (b && media.Sample(load.file) == b)
                return load.file;
        return std::string("-");
    };
    for (int i = 0; i < CommonMedia::kSoundSlots; ++i) {
        // An empty sound slot prints -1 samples and "-".
        ISoundResource* s = m.sounds[i] ? m.sounds[i]->GetSoundInterface() : nullptr;
        o << "sound " << i << " " << IdOf(m.sounds[i]) << " " << (s ? s->GetSampleCount() : -1) << " "
          << sample(s ? s->GetSample(0) : nullptr) << "\n";
    }
    o << "door " << sample(m.doorHit) << "\ngibs " << sample(m.gibs[0]) << " " << sample(m.gibs[1]) << " "
      << sample(m.gibs[2]) << "\nammo " << sample(m.ammoPickup) << "\n";
    // Finding a sound by its file and by its sample must give the same resource.
    EXPECT_EQ(m.FindSoundByFile(u"weapons/pick_ammo.ogg"), m.FindSoundBySample(m.ammoPickup));
    TestSupport::ExpectMatchesGoldenText(kGolden, "common_media", o.str());
}

} // namespace
