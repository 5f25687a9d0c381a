/*
 * Once per suite, builds an Engine from the build directory, opens its audio through OpenAL Soft's
 * null driver, and registers three sound resources under fixed ids for the tests to play. The
 * engine, audio and resources are static and shared by every test in the suite. When there is no
 * display, the engine is never built and each test skips itself in SetUp. HeldStill pauses the
 * current device for as long as it lives.
 */
#pragma once

// The engine over the build tree's data set with a silent OpenAL device and
// a resource manager holding two sounds of our own.

#include "engine/audio/IAudio.h"
#include "engine/core/Engine.h"
#include "game/world/resources/ResourceManager.h"
#include "game/world/resources/SoundResource.h"
#include "support/DisplayCheck.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#define AL_ALEXT_PROTOTYPES
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdlib>

namespace EffectsTest {

// Ids the sounds are registered under; kEither's resource holds two sounds, where the other two
// hold one each.
constexpr int kGlass = 0x4000001;
constexpr int kWood = 0x4000002;
constexpr int kEither = 0x4000003; // glass or wood, drawn at random

// Returns the new resource so that the caller can chain further AddSound calls onto it, as is done
// for kEither.
inline SoundResource* AddSound(ResourceManager* resources, int id, const char16_t* file)
{
    SoundResource* sound = resources->CreateSoundResource();
    sound->SetId(id);
    sound->AddSound(resources->LoadSound(file));
    return sound;
}

// The device held still while it lives, so that no voice ends meanwhile.
struct HeldStill {
    // Read from the current context when the member is initialised, so a context must already be
    // current, that is, after audio_->Init. The pause and resume calls come from OpenAL Soft's
    // extension prototypes, enabled by defining AL_ALEXT_PROTOTYPES before alext.h.
    ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
    HeldStill() { alcDevicePauseSOFT(device); }
    ~HeldStill() { alcDeviceResumeSOFT(device); }
};

class Effects : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Leaving engine_ null is what makes SetUp skip every test.
        if (!HaveDisplay())
            return;
        // These must be set before any device is opened, or OpenAL Soft would pick a real driver.
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("ALSOFT_LOGLEVEL", "0", 1);
        {
            // The directory change lasts only for this block, so only the Engine's construction
            // runs inside the build tree.
            TestSupport::ScopedChdir in(VORNHAL_BUILD_DIR);
            engine_ = new Engine();
        }
        // An ASSERT in a static setup only returns from this function, so the later pointers stay
        // null.
        ASSERT_TRUE(engine_->Init());
        audio_ = engine_->CreateAudio();
        ASSERT_NE(audio_, nullptr);
        ASSERT_TRUE(audio_->Init()) << "the silent OpenAL device did not open";
        resources_ = new ResourceManager(nullptr, engine_, audio_);
        AddSound(resources_, kGlass, u"weapons/hit_glass.ogg");
        AddSound(resources_, kWood, u"weapons/hit_wood.ogg");
        AddSound(resources_, kEither, u"weapons/hit_glass.ogg")
            ->AddSound(resources_->LoadSound(u"weapons/hit_wood.ogg"));
    }
    static void TearDownTestSuite()
    {
        // Deletes in the reverse order of creation, because the resource manager was built over
        // the audio and the engine. Deleting null pointers after a skipped setup does nothing.
        delete resources_;
        delete audio_;
        if (engine_) {
            engine_->Shutdown();
            delete engine_;
        }
        resources_ = nullptr, audio_ = nullptr, engine_ = nullptr;
    }
    void SetUp() override
    {
        if (!engine_)
            GTEST_SKIP() << "no X display: run under xvfb-run -a -s \"-screen 0 1280x1024x24\"";
    }

    static inline Engine* engine_ = nullptr;
    static inline IAudio* audio_ = nullptr;
    static inline ResourceManager* resources_ = nullptr;
};

} // namespace EffectsTest
