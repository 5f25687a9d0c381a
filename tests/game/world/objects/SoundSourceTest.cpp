// Sound sources on a silent OpenAL device: one-shots expire on the serving
// side, attached sources go with their holder, and none is ever left behind
// for a holder or the handler to touch.
#include "EffectsFixture.h"

#include "engine/audio/AudioBuffer.h"
#include "engine/audio/AudioEnvironment.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "game/world/objects/ObjectContacts.h"
#include "game/world/objects/SoundSystem.h"
#include "game/world/resources/CommonMedia.h"
#include "game/world/state/WorldServices.h"
#include "game/world/system/GameSystem.h"
#include "game/world/system/StateFixture.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

using namespace EffectsTest;

TEST_F(Effects, OneShotsExpireAfterFourSecondsAndAttachedSourcesGoWithTheirHolder)
{
    RecordingServer server;
    RecordingClient client;
    CommonMedia media; // glass in the ammo pick-up's slot, heard by its sample as a pick-up is
    media.sounds[7] = resources_->GetById(kGlass);
    GameSystem game(engine_, nullptr, resources_, &media, audio_);
    game.SetHandlers(&server, &client);
    game.SetActiveHandler(&server);
    SoundSystem& sounds = *Services().sounds;

    Services().output->PlayAt(static_cast<SoundResource*>(media.sounds[7])->GetSample(0), 100.0f, 200.0f, 10.0f);
    ASSERT_EQ(server.added.size(), 1u);
    auto* shot = static_cast<SoundSource*>(server.added[0]);
    // A sound in the world is nobody's: it never plays at the listener.
    EXPECT_EQ(std::make_tuple(int(shot->volume), int(shot->playCounter), shot->ownerId, shot->x, shot->y),
              std::make_tuple(100, 1, 0, 100.0f, 200.0f));
    sounds.Update(0.01f);
    EXPECT_EQ(shot->CountVoices(), 1) << "the trigger made no voice on the device";
    int atSixTenths = 0; // of the device's sources, whoever made them
    for (ALuint id = 1; id < 256; ++id) {
        ALfloat gain = -1.0f;
        if (alIsSource(id))
            alGetSourcef(id, AL_GAIN, &gain);
        atSixTenths += gain == 0.6f;
    }
    EXPECT_EQ(atSixTenths, 1) << "volume 100 plays at a gain of 0.6";

    sounds.ExpireSources(4.0625f);
    EXPECT_EQ(server.removed, std::vector<MPAPI::Object*>{shot});

    // An attached source outlives any age and goes with its holder.
    {
        SoundSourcePtr held(sounds.CreateAttached(kWood, 7));
        ASSERT_TRUE(held);
        held->x = 50.0f;
        held->Trigger(1, 0.5f);
        held->Trigger(1, 0.5f); // held: ignored
        EXPECT_EQ(held->playCounter, 1);
        for (int i = 0; i < 6; ++i)
            held->Trigger(i % 2, 0.0f);
        sounds.Update(0.01f);
        EXPECT_GE(held->CountVoices(), 1);
        sounds.ExpireSources(100.0f);
        EXPECT_EQ(sounds.Count(), 1);
        server.removed.clear();
    }
    EXPECT_EQ(std::make_pair(sounds.Count(), server.removed.size()), std::make_pair(0, size_t(1)));

    // A level load clears the sources under their holders: the holder is
    // left empty, not dangling (a second delete shows under ASan).
    SoundSourcePtr orphan(sounds.CreateAttached(kWood, 0));
    SoundSource* pooled = sounds.GetShared(kGlass, 0.0f, 0.0f);
    EXPECT_EQ(sounds.GetShared(kGlass, 499.0f, -499.0f), pooled);
    EXPECT_TRUE(sounds.GetShared(kGlass, 500.0f, 0.0f) != pooled && sounds.GetShared(kGlass, 0.0f, -500.0f) != pooled);
    // Volumes go on the wire as a byte: rounded, full at 25.5 and above.
    std::vector<int> bytes;
    for (float volume : {25.43f, 25.46f, 25.55f, 30.0f, -1.0f})
        bytes.push_back(sounds.PlayAt(kGlass, 0.0f, 0.0f, volume)->volume);
    EXPECT_EQ(bytes, (std::vector<int>{254, 255, 255, 255, 0}));
    // Unstarted (a server without audio starts none), they age from their making: one-shots past 4 s, pools 20 s.
    std::vector<int> left;
    for (float dt : {4.0f, 0.0625f, 15.9375f, 0.0625f}) {
        sounds.ExpireSources(dt);
        left.push_back(sounds.Count());
    }
    EXPECT_EQ(left, (std::vector<int>{9, 4, 4, 1}));
    sounds.Clear();
    EXPECT_TRUE(!orphan && sounds.Count() == 0);
    sounds.Update(0.1f);

    // A sound nobody defined makes nothing.
    EXPECT_EQ(sounds.PlayAt(123, 0.0f, 0.0f, 10.0f), nullptr);
    EXPECT_EQ(sounds.Count(), 0);
    MPAPI::Object* copy = game.CreateObject(SoundSource::kTypeId, kGlass);
    ASSERT_NE(copy, nullptr);
    copy->SetNetPosition(std::nanf(""), 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(std::isfinite(copy->GetX()));
    delete copy;
    EXPECT_EQ(sounds.Count(), 0);

    // A sound with a delay starts that long after its trigger; one triggered
    // while another waits waits its whole delay after that one starts.
    auto* wood = static_cast<SoundResource*>(resources_->GetById(kWood));
    wood->SetVolume(0.25f);
    SoundSourcePtr late(sounds.CreateAttached(kWood, 0));
    HeldStill still;
    std::vector<int> voices;
    for (float dt : {0.0f, 0.125f, 0.0625f, 0.125f, 0.125f, 0.125f, 0.125f, 0.125f}) {
        if (voices.size() % 2 == 0 && voices.size() < 4)
            late->Trigger(int(voices.size()), 0.0f);
        sounds.Update(dt);
        voices.push_back(late->CountVoices());
    }
    EXPECT_EQ(voices, (std::vector<int>{0, 0, 0, 1, 1, 2, 2, 2}));
    wood->SetVolume(0.0f);
}

TEST_F(Effects, ReverbsPlayCountersAndTheFarSide)
{
    GameSystem game(engine_, nullptr, resources_, nullptr, audio_);
    // The reverbs a player moves between: under water and the forest.
    auto preset = [](IAudioEnvironment* e) { return dynamic_cast<AudioEnvironment&>(*e).GetParameters().environment; };
    EXPECT_EQ(std::make_pair(preset(Services().environments[0]), preset(Services().environments[1])),
              std::pair(22, 15));
    SoundSourcePtr source(Services().sounds->CreateAttached(kGlass, 0));
    ASSERT_TRUE(source);
    for (int i = 0; i < 254; ++i)
        source->Trigger(i, 0.0f);
    EXPECT_EQ(source->playCounter, 254);
    source->Trigger(-1, 0.0f);
    EXPECT_EQ(source->playCounter, 1);
    // Near, far, a bad viewpoint (far), and near once the trigger is stale.
    bool far[3] = {};
    std::vector<bool> near = {source->IsNear(999.0f, 0.0f, &far[0]), source->IsNear(1001.0f, 0.0f, &far[1]),
                              source->IsNear(std::nanf(""), 0.0f, &far[2])};
    Services().sounds->ExpireSources(1.0f);
    near.insert(near.end(), {source->IsNear(0.0f, 0.0f, nullptr), far[0], far[1], far[2]});
    EXPECT_EQ(near, (std::vector<bool>{true, false, false, false, false, true, true}));
}

// More triggers than voices, the device held still so that none ends: five
// voices play, and each trigger beyond them cuts the oldest and starts it
// again where the source now is, with the sample drawn for it.
TEST_F(Effects, TriggersBeyondTheVoicesCutTheOldest)
{
    GameSystem game(engine_, nullptr, resources_, nullptr, audio_);
    auto* either = static_cast<SoundResource*>(resources_->GetById(kEither));
    HeldStill still;
    SoundSourcePtr source(Services().sounds->CreateAttached(kEither, 0));
    Util::SeedRandom(3);
    for (int i = 1; i <= 7; ++i) {
        source->x = 100.0f * i;
        source->Trigger(i, 0.0f);
        Services().sounds->Update(0.01f);
    }
    std::vector<std::pair<float, bool>> playing; // where, and whether the second sample
    for (ALuint id = 1; id < 256; ++id) {
        ALint state = AL_STOPPED, buffer = 0;
        ALfloat x = 0, y = 0, z = 0;
        if (alIsSource(id))
            alGetSourcei(id, AL_SOURCE_STATE, &state), alGetSource3f(id, AL_POSITION, &x, &y, &z),
                alGetSourcei(id, AL_BUFFER, &buffer);
        if (state == AL_PLAYING)
            playing.push_back({x * AudioSource::kUnitsPerAudioUnit,
                               ALuint(buffer) == static_cast<AudioBuffer*>(either->GetSample(1))->GetId()});
    }
    std::sort(playing.begin(), playing.end());
    EXPECT_EQ(std::make_pair(source->CountVoices(), playing),
              std::make_pair(5, std::vector<std::pair<float, bool>>{
                                    {300, false}, {400, true}, {500, true}, {600, true}, {700, false}}));
}
