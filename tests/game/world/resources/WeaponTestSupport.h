#pragma once

#include "engine/core/StringKit.h"
#include "game/world/resources/IResource.h"
#include "game/world/resources/ObjectResource.h"
#include "game/world/resources/ParameterRecord.h"
#include "game/world/resources/ResourceManager.h"
#include "game/world/resources/WeaponTable.h"
#include "support/EngineFakes.h"

#include <initializer_list>
#include <iomanip>
#include <sstream>
#include <string>
#include <utility>

namespace weapontest {

// Values as the script parser stores them.
inline ParameterValue Int(int v) { return {ParameterValue::Integer, v, 0, 0, 0, u""}; }
inline ParameterValue Real(float v) { return {ParameterValue::Real, 0, v, 0, 0, u""}; }
inline ParameterValue Word(const char16_t* w) { return {ParameterValue::Word, 0, 0, 0, 0, w}; }
inline ParameterValue Str(const char16_t* s) { return {ParameterValue::String, 0, 0, 0, 0, s}; }
inline ParameterValue Colour() { return {ParameterValue::Color, 0, 0, 0, 0, u"", 1}; }

// A number as a block's text gives it: an integer where whole.
inline ParameterValue Number(float v) { return float(int(v)) == v ? Int(int(v)) : Real(v); }

inline ParameterRecord* Record(const char16_t* name, std::initializer_list<ParameterValue> values)
{
    ParameterRecord* record = new ParameterRecord();
    record->name = name;
    for (const ParameterValue& v : values)
        if (record->valueCount < ParameterRecord::kMaxValues)
            record->values[record->valueCount++] = v;
    return record;
}

inline ParameterRecord* Numbers(const char16_t* name, std::initializer_list<float> values)
{
    ParameterRecord* record = Record(name, {});
    for (float v : values)
        record->values[record->valueCount++] = Number(v);
    return record;
}

inline void AddParam(IResource* block, const char16_t* name, std::initializer_list<ParameterValue> values)
{
    block->AddItem(Record(name, values));
}

// Every field of a weapon record in one line, floats exact and the linked
// pictures and sounds as set or not: one comparison pins the whole record.
inline std::string Fields(const WeaponDef& w)
{
    std::ostringstream o;
    o << std::setprecision(9) << "id " << w.id << " type " << w.type << " category " << w.category << " ammo "
      << w.ammoType << " clip " << w.clip << "/" << w.pickClip << " shots " << w.shots << " change " << w.clipChange
      << "/" << w.clipChangeMode << " damage " << w.damage << " dispersion";
    for (int i = 0; i < 5; ++i)
        o << (i ? "," : " ") << w.dispersion[i];
    o << " behaviour " << w.behaviour << "/" << w.behaviourRadius << "/" << w.behaviourTime << " detonation "
      << w.detonation << "/" << w.detonationTime << " range " << w.range << " interval " << w.shotInterval << " speed "
      << w.speed << " effect " << w.effect << " spawn " << w.addOnSpawn << " exploding " << w.exploding << " pick "
      << w.hasPickMessage << "'" << Util::Narrow(w.pickMessage) << "' name " << w.hasDisplayName << "'"
      << Util::Narrow(w.displayName) << "' images " << !!w.slotImage << !!w.characterImage << w.characterRow
      << w.hasProjectile << " sounds " << !!w.shotSound << !!w.reloadSound << !!w.reloadPartsSound << !!w.shellSound;
    return o.str();
}

// One field of that line: "behaviour" gives "behaviour/radius/time".
inline std::string Field(const WeaponDef& w, const std::string& name)
{
    const std::string all = Fields(w) + " ";
    const size_t at = all.find(name + " ") + name.size() + 1;
    return all.substr(at, all.find(' ', at) - at);
}

// A resource's pivot, or its offset, as one pair.
inline std::pair<float, float> Pivot(IResource* r, bool offset = false)
{
    float x = -1, y = -1;
    offset ? r->GetOffset(&x, &y) : r->GetPivot(&x, &y);
    return {x, y};
}

// A resource manager without host, engine or audio, for building blocks by
// hand.
class Blocks {
public:
    Blocks() : manager(nullptr, nullptr, nullptr) {}

    ObjectResource* Make(int classId, int id, const char* name = nullptr)
    {
        ObjectResource* block = manager.CreateObjectResource(classId);
        block->SetId(id);
        if (name)
            block->SetNameA(name);
        return block;
    }

    ResourceManager manager;
};

} // namespace weapontest
