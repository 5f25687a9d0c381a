/*
 * Builds world objects from definitions the test assembles itself: ProbeObject takes any kind and
 * any definition, and Word and Definition assemble an ObjectResource from parameter records.
 */
#pragma once

#include "game/world/objects/Object.h"
#include "game/world/objects/ObjectKind.h"
#include "game/world/resources/ObjectResource.h"
#include "game/world/resources/WeaponTestSupport.h"

#include <initializer_list>
#include <memory>

// A world object of any kind with a definition the test builds.
class ProbeObject : public Object {
public:
    // The definition is only pointed at, so the caller must keep it alive while the object is in
    // use.
    explicit ProbeObject(int kind = ObjectKind::Prop, IResource* definition = nullptr) : Object(kind, -1)
    {
        definition_ = definition;
    }
    const MPAPI::FieldRecord* GetFieldTable() override
    {
        static const MPAPI::FieldRecord none[1] = {};
        return none;
    }
};

using weapontest::Numbers;

inline ParameterRecord* Word(const char16_t* name, const char16_t* text)
{
    return weapontest::Record(name, {weapontest::Word(text)});
}

inline std::unique_ptr<ObjectResource> Definition(std::initializer_list<ParameterRecord*> items)
{
    auto definition = std::make_unique<ObjectResource>(nullptr, 0);
    for (ParameterRecord* item : items)
        definition->AddItem(item);
    return definition;
}
