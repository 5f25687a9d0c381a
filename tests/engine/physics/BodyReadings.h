#pragma once

#include "engine/physics/Physics.h"

// A moving circle: the world keeps the radius's value, not its address.
inline IPhysObject* Circle(PhysicsSW::Physics& world, float radius) { return world.AddCircleBody(&radius); }

// A body's x and its speed along x, as the tests read them.
inline float PositionX(IPhysObject* body)
{
    float x = 0, y = 0;
    body->GetPosition(&x, &y);
    return x;
}

inline float VelocityX(IPhysObject* body)
{
    float vx = 0;
    static_cast<PhysicsSW::Object*>(body)->GetVelocity(&vx, nullptr, nullptr);
    return vx;
}
