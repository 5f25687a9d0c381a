/*
 * Registers flag and start-point resources under fixed ids, then places objects by id and collects
 * live mission items by type. DefineFlagLevel has to run first, since Place builds objects through
 * the factory from these indexed resources.
 */
#pragma once

// Flags and start points of both teams, made through the level factory as
// the level loader makes them.
#include "ModeFixture.h"

#include "game/world/objects/MissionItem.h"
#include "game/world/resources/ObjectResource.h"
#include "game/world/resources/WeaponTestSupport.h"
#include "game/world/state/ObjectManager.h"

namespace modetest {

// The later ids follow kFlagFin one by one, so each definition has its own id.
enum : int { kFlagFin = 40 << 18, kFlagRus, kFlagBlank, kStartFin, kStartRus };

inline void DefineFlagLevel(ModeWorld& w)
{
    // A non-null word becomes a word parameter; otherwise the integer number is stored.
    auto define = [&](int classId, int id, const char16_t* name, const char16_t* word, int number) {
        ObjectResource* block = w.resources.CreateObjectResource(classId);
        block->SetId(id);
        weapontest::AddParam(block, name, {word ? weapontest::Word(word) : weapontest::Int(number)});
    };
    define(ResourceClass::MissionItem, kFlagFin, u"type", u"flag_fin", 0);
    define(ResourceClass::MissionItem, kFlagRus, u"type", u"flag_rus", 0);
    define(ResourceClass::MissionItem, kFlagBlank, u"type", u"flag_blank", 0);
    define(ResourceClass::StartPoint, kStartFin, u"team_id", nullptr, 1);
    define(ResourceClass::StartPoint, kStartRus, u"team_id", nullptr, 8);
    w.resources.BuildIndex();
}

template <class T = MissionItem> T* Place(int definitionId, float x, float y)
{
    // Yields null when the made object is not a T, which callers assert against.
    return dynamic_cast<T*>(CreateObjectByType(definitionId, x, y));
}

inline std::vector<MissionItem*> ItemsOfType(int type)
{
    std::vector<MissionItem*> items;
    Services().objects->ForEachObject([&](Object* o) {
        // Every object the manager holds is visited; non-items fail the cast and are skipped.
        if (auto* item = dynamic_cast<MissionItem*>(o); item && item->GetType() == type)
            items.push_back(item);
    });
    return items;
}

} // namespace modetest
