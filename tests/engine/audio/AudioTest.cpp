/*
 * These tests check the OpenAL-backed Audio, its buffers, voices and environments against a device
 * that writes a wave file. The fixture encodes Ogg files in memory into a FakeFileManager under
 * backslash paths, then initialises Audio on them. Most tests then query OpenAL directly by buffer
 * or source id, to check what the wrappers really set on the device. PlayAndMeasure opens its own
 * Audio, plays the beep, closes the device so the wave file is complete, and measures per-channel
 * peaks. The preset and environment tests make an Audio with no file manager and never call Init.
 */
#include "OggTestFiles.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioBuffer.h"
#include "engine/audio/AudioEnvironment.h"
#include "engine/audio/AudioSource.h"
#include "support/TestSupport.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

using AudioTest::EncodeSine;

// Each test gets a fresh wave device and a fresh Audio that already holds the encoded files.
class AudioDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The wave-writing device is chosen before Init opens a device.
        AudioTest::UseWaveDevice();
        // 0.3 s at 44100 Hz is 13230 frames, the count checked at 297.
        files.files[u"sfx\\beep.ogg"] = EncodeSine(1, 44100, 0.3);
        // 0.5 s at 22050 Hz is 11025 frames.
        files.files[u"sfx\\stereo22k.ogg"] = EncodeSine(2, 22050, 0.5);
        // Three seconds is long enough for the voice to still be playing after the 22050-sample
        // wait in the restart test.
        files.files[u"sfx\\long.ogg"] = EncodeSine(2, 44100, 3.0);
        // A duration of 0 gives a valid file with no samples.
        files.files[u"sfx\\silence.ogg"] = AudioTest::EncodeOgg(1, 44100, 0, [](int64_t, int) { return 0.0f; });
        // The first 3000 bytes of the beep form a stream that ends part-way through.
        files.files[u"sfx\\broken.ogg"] =
            std::vector<uint8_t>(files.files[u"sfx\\beep.ogg"].begin(), files.files[u"sfx\\beep.ogg"].begin() + 3000);
        files.files[u"sfx\\empty.ogg"] = {};
        audio = std::make_unique<Audio>(&files);
        // If Init fails, the ASSERT ends the test before any of its body runs.
        ASSERT_TRUE(audio->Init());
    }

    // A voice's state as the device holds it; the listener's for no voice.
    static ALuint Id(const std::unique_ptr<IAudioSource>& s) { return static_cast<AudioSource*>(s.get())->GetId(); }
    // v starts at 0, so a failed query reads as 0.
    static ALint Int(ALuint id, ALenum what)
    {
        ALint v = 0;
        alGetSourcei(id, what, &v);
        return v;
    }
    // An id of 0 reads the listener instead of a source. Only AL_POSITION returns all three
    // components; other queries return the first one alone.
    static std::vector<float> Floats(ALuint id, ALenum what)
    {
        ALfloat v[3] = {};
        id ? alGetSourcefv(id, what, v) : alGetListenerfv(what, v);
        return what == AL_POSITION ? std::vector<float>(v, v + 3) : std::vector<float>{v[0]};
    }

    // The fake counts its opens, which LoadsEachFileOnce checks.
    FakeFileManager files;
    std::unique_ptr<Audio> audio;
};

TEST_F(AudioDevice, LoadsEachFileOnce)
{
    IAudioBuffer* first = audio->LoadSound(u"sfx\\beep.ogg");
    ASSERT_NE(first, nullptr);
    // The second load returns the cached buffer without opening the file again, so opens stays at
    // 1.
    EXPECT_EQ(audio->LoadSound(u"sfx\\beep.ogg"), first);
    EXPECT_EQ(files.opens, 1);
    // The name is compared exactly.
    IAudioBuffer* other = audio->LoadSound(u"sfx\\BEEP.ogg");
    // The fake's map holds only the lower-case key, so the upper-case name finds no file; the
    // failed load adds no buffer, and the count stays at 1.
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(audio->GetBufferCount(), 1);
}

TEST_F(AudioDevice, BufferKeepsTheFilesChannelsAndRate)
{
    struct Case {
        const char16_t* name;
        int channels;
        int rate;
        int frames;
    };
    const Case cases[] = {{u"sfx\\beep.ogg", 1, 44100, 13230}, {u"sfx\\stereo22k.ogg", 2, 22050, 11025}};
    for (const Case& c : cases) {
        auto* buffer = dynamic_cast<AudioBuffer*>(audio->LoadSound(c.name));
        ASSERT_NE(buffer, nullptr);
        auto get = [&](ALenum what) {
            ALint v = 0;
            alGetBufferi(buffer->GetId(), what, &v);
            return v;
        };
        // AL_SIZE is frames × 2 bytes × channels: 13230 × 2 × 1 = 26460 for the beep, and 11025 ×
        // 2 × 2 = 44100 for the stereo file.
        EXPECT_EQ((std::vector<ALint>{get(AL_BITS), get(AL_CHANNELS), get(AL_FREQUENCY), get(AL_SIZE)}),
                  (std::vector<ALint>{16, c.channels, c.rate, c.frames * 2 * c.channels}));
    }
}

TEST_F(AudioDevice, BadFilesGiveNoBufferAndLeaveTheDeviceUsable)
{
    // A missing file, a truncated stream, an empty file and a null name each yield no buffer.
    for (const char16_t* name : {u"sfx\\missing.ogg", u"sfx\\broken.ogg", u"sfx\\empty.ogg", (const char16_t*)nullptr})
        EXPECT_EQ(audio->LoadSound(name), nullptr);
    EXPECT_EQ(audio->GetBufferCount(), 0);
    // After those failures, a good file still loads.
    EXPECT_NE(audio->LoadSound(u"sfx\\beep.ogg"), nullptr);
}

TEST_F(AudioDevice, StaleErrorsDoNotFailLaterCalls)
{
    audio->SetListenerPosition(100.0f, 40.0f);
    EXPECT_EQ(alGetError(), AL_NO_ERROR) << "the listener calls themselves are valid";
    // This leaves an OpenAL error pending. LoadSound and CreateSource must not mistake it for a
    // failure of their own.
    alListenerf(AL_GAIN, -1.0f); // an invalid call of someone else's
    IAudioBuffer* buffer = audio->LoadSound(u"sfx\\beep.ogg");
    ASSERT_NE(buffer, nullptr);
    // The error is raised again so that it is pending when CreateSource runs, not only when
    // LoadSound does.
    alListenerf(AL_GAIN, -1.0f);
    std::unique_ptr<IAudioSource> source(buffer->CreateSource());
    EXPECT_NE(source, nullptr);
}

TEST_F(AudioDevice, SoundWithoutSamplesMakesNoVoice)
{
    IAudioBuffer* buffer = audio->LoadSound(u"sfx\\silence.ogg");
    ASSERT_NE(buffer, nullptr);
    // The buffer exists, but with zero samples it yields no source.
    EXPECT_EQ(buffer->CreateSource(), nullptr);
}

TEST_F(AudioDevice, MasterVolumeSetsTheListenerGain)
{
    const std::pair<float, float> cases[] = {{0.0f, 1.0f}, {3.0f, 1.5f}, {-3.0f, 1.0f}, {-1.5f, 2.0f}, {30.0f, 6.0f}};
    for (auto [volume, gain] : cases) {
        audio->SetMasterVolume(volume);
        // The gain is read back from the listener in OpenAL, not from Audio, so each row checks
        // the value the device holds.
        EXPECT_FLOAT_EQ(Floats(0, AL_GAIN)[0], gain) << "volume " << volume;
    }
}

TEST_F(AudioDevice, PositionsAreScaledDown)
{
    audio->SetListenerPosition(40.0f, 60.0f);
    float x = 0, y = 0;
    audio->GetListenerPosition(&x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(40.0f, 60.0f));
    // Game units are divided by 20 and y becomes OpenAL's z, with y left at 0: (40, 60) gives (2,
    // 0, 3). GetListenerPosition still returns the unscaled values.
    EXPECT_EQ(Floats(0, AL_POSITION), (std::vector<float>{2.0f, 0.0f, 3.0f}));

    std::unique_ptr<IAudioSource> source(audio->LoadSound(u"sfx\\beep.ogg")->CreateSource());
    ASSERT_NE(source, nullptr);
    source->SetPosition(100.0f, -200.0f);
    // (100, -200) becomes (5, 0, -10) by the same mapping.
    EXPECT_EQ(Floats(Id(source), AL_POSITION), (std::vector<float>{5.0f, 0.0f, -10.0f}));
    source->SetVolume(50.0f);
    EXPECT_FLOAT_EQ(Floats(Id(source), AL_GAIN)[0], 0.3f);
}

TEST_F(AudioDevice, PlayAtTheListenerOrInTheWorld)
{
    std::unique_ptr<IAudioSource> source(audio->LoadSound(u"sfx\\long.ogg")->CreateSource());
    ASSERT_NE(source, nullptr);
    ALuint id = Id(source);
    // Play's first argument sets looping and its second plays at the listener: the source is made
    // relative and its position zeroed, whatever SetPosition set.
    source->SetPosition(100.0f, 100.0f), source->Play(true, true);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_TRUE(static_cast<AudioSource*>(source.get())->IsStarted());
    EXPECT_EQ(Int(id, AL_SOURCE_RELATIVE), AL_TRUE);
    EXPECT_EQ(Int(id, AL_LOOPING), AL_TRUE);
    EXPECT_EQ(Floats(id, AL_POSITION), std::vector<float>(3, 0.0f));

    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FALSE(static_cast<AudioSource*>(source.get())->IsStarted());
    // Stop also clears looping.
    EXPECT_EQ(Int(id, AL_LOOPING), AL_FALSE);

    source->SetPosition(100.0f, 100.0f), source->Play(false, false);
    // Playing in the world turns relative mode off and applies the stored position, 100 / 20 = 5
    // on both axes.
    EXPECT_EQ(Int(id, AL_SOURCE_RELATIVE), AL_FALSE);
    EXPECT_EQ(Floats(id, AL_POSITION), (std::vector<float>{5.0f, 0.0f, 5.0f}));
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioDevice, PlayingAgainRestartsTheVoice)
{
    std::unique_ptr<IAudioSource> source(audio->LoadSound(u"sfx\\long.ogg")->CreateSource());
    ASSERT_NE(source, nullptr);
    source->Play(false, true);
    // The test waits until half a second (22050 samples at 44100 Hz) has played, so the restart is
    // measurable.
    ASSERT_TRUE(TestSupport::WaitFor([&] { return Int(Id(source), AL_SAMPLE_OFFSET) >= 22050; }));
    ALint before = Int(Id(source), AL_SAMPLE_OFFSET);
    source->Play(true, true);
    EXPECT_TRUE(source->IsPlaying());
    // The second Play restarts the voice from the start, so the sample offset drops below the
    // earlier reading; looping takes the new call's value.
    EXPECT_LT(Int(Id(source), AL_SAMPLE_OFFSET), before);
    EXPECT_EQ(Int(Id(source), AL_LOOPING), AL_TRUE);
}

TEST_F(AudioDevice, SetBufferStopsAndSwaps)
{
    IAudioBuffer* longSound = audio->LoadSound(u"sfx\\long.ogg");
    auto* beep = dynamic_cast<AudioBuffer*>(audio->LoadSound(u"sfx\\beep.ogg"));
    std::unique_ptr<IAudioSource> source(longSound->CreateSource());
    ASSERT_NE(source, nullptr);
    ALuint id = Id(source);
    // SetBuffer on a playing voice stops it before attaching the new buffer.
    source->Play(true, true), source->SetBuffer(beep);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(ALuint(Int(id, AL_BUFFER)), beep->GetId());
    // A null buffer leaves the current buffer attached.
    source->SetBuffer(nullptr);
    EXPECT_EQ(ALuint(Int(id, AL_BUFFER)), beep->GetId());
}

TEST_F(AudioDevice, VoicesAndBuffersMayOutliveOrPrecedeTheAudio)
{
    IAudioBuffer* beep = audio->LoadSound(u"sfx\\beep.ogg");
    IAudioBuffer* other = audio->LoadSound(u"sfx\\stereo22k.ogg");
    IAudioSource* voice = beep->CreateSource();
    ASSERT_NE(voice, nullptr);
    voice->Play(true, true);
    // Deleting a buffer removes it from Audio's count, so one remains.
    delete other; // the caller frees a buffer itself
    EXPECT_EQ(audio->GetBufferCount(), 1);
    // The voice outlives the Audio. Afterwards it reports not playing, and the later calls and its
    // deletion run with no device behind them.
    audio.reset();
    EXPECT_FALSE(voice->IsPlaying());
    voice->Play(false, false), voice->SetPosition(1, 2);
    delete voice;
}

// Peak levels of the two channels of what the device wrote.
struct Levels {
    // -1 marks a run in which Init or reading the wave file failed; 456 resets both to 0 only once
    // samples were read.
    double left = -1, right = -1;
    double Peak() const { return std::max(left, right); }
};

// Plays the mono beep once and measures the wave file the device wrote
// (closing the device completes it). atListener false places the voice at
// (x, y) with the listener at (listenerX, listenerY).
Levels PlayAndMeasure(FakeFileManager& files, float masterVolume, bool atListener = true, float x = 0, float y = 0,
                      float listenerX = 0, float listenerY = 0)
{
    Levels levels;
    std::vector<int16_t> samples;
    {
        // The Audio lives only in this block. Its destruction closes the device, which completes
        // the wave file before it is read at 454.
        Audio audio(&files);
        if (!audio.Init())
            return levels;
        audio.SetMasterVolume(masterVolume), audio.SetListenerPosition(listenerX, listenerY);
        std::unique_ptr<IAudioSource> source(audio.LoadSound(u"sfx\\beep.ogg")->CreateSource());
        source->SetVolume(50.0f), source->SetPosition(x, y), source->Play(false, atListener);
        // The voice does not loop, so this wait ends when the beep finishes.
        TestSupport::WaitFor([&] { return !source->IsPlaying(); });
        // A little more of the device's own time, so the last periods are out.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    int rate = 0;
    if (!AudioTest::ReadWave(AudioTest::WaveFilePath(), samples, rate))
        return levels;
    levels.left = levels.right = 0;
    // The samples are interleaved left then right. The i + 1 bound drops a trailing odd sample.
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        levels.left = std::max(levels.left, std::fabs(double(samples[i])));
        levels.right = std::max(levels.right, std::fabs(double(samples[i + 1])));
    }
    return levels;
}

TEST_F(AudioDevice, PlayedVoicesReachTheDevice)
{
    audio.reset(); // one device at a time writes the wave file
    double normal = PlayAndMeasure(files, 0.0f).Peak();
    double louder = PlayAndMeasure(files, 3.0f).Peak();
    double softer = PlayAndMeasure(files, -6.0f).Peak();
    ASSERT_GT(normal, 1000.0) << "the voice produced samples";
    // Measured against the volume-0 run, volume 3 gives about 1.5 times the peak and -6 about
    // half, in line with the listener gains at 340.
    EXPECT_NEAR(louder / normal, 1.5, 0.08);
    EXPECT_NEAR(softer / normal, 0.5, 0.05);
}

TEST_F(AudioDevice, VoicesInTheWorldArePlacedAndFadeWithDistance)
{
    audio.reset();
    const float lx = 1000.0f, ly = 2000.0f;
    // A voice 300 units to the left of the listener must be more than twice as loud in the left
    // channel, and the mirrored case in the right.
    Levels left = PlayAndMeasure(files, 0.0f, false, lx - 300.0f, ly, lx, ly);
    Levels right = PlayAndMeasure(files, 0.0f, false, lx + 300.0f, ly, lx, ly);
    Levels far = PlayAndMeasure(files, 0.0f, false, lx, ly - 800.0f, lx, ly);
    Levels beyond = PlayAndMeasure(files, 0.0f, false, lx + 5000.0f, ly, lx, ly);
    ASSERT_GT(left.Peak(), 1000.0) << "the voice produced samples";
    EXPECT_GT(left.left, 2.0 * left.right);
    EXPECT_GT(right.right, 2.0 * right.left);
    // At 800 units away the voice is quieter than at 300 but still above 100. At 5000 units it is
    // almost silent.
    EXPECT_LT(far.left + far.right, 0.5 * (left.left + left.right));
    EXPECT_GT(far.Peak(), 100.0) << "still heard within the fading distance";
    EXPECT_LT(beyond.Peak(), 50.0);
}

TEST(AudioPresets, NamesByIndex)
{
    // A null file manager and no Init are enough for preset names.
    Audio audio(nullptr);
    const std::pair<int, std::u16string> cases[] = {
        {0, u"Generic"}, {1, u"Paddedcell"},  {7, u"Concert hall"}, {11, u"Carpetted hallway"},
        {15, u"Forest"}, {22, u"Underwater"}, {25, u"Psychotic"},   {26, u""},
        {-1, u""},       {1000, u""},
    };
    // Indices 0 to 25 are named; 26 and any out-of-range index give an empty name.
    for (const auto& [index, name] : cases)
        EXPECT_EQ(std::u16string(audio.GetEnvironmentPresetName(index)), name) << index;
    std::set<std::u16string> names;
    // The kPresetCount indices give 26 distinct, non-empty names.
    for (int i = 0; i < Audio::kPresetCount; ++i)
        names.insert(audio.GetEnvironmentPresetName(i));
    EXPECT_EQ(names.size(), 26u);
    EXPECT_EQ(names.count(u""), 0u);
}

TEST(AudioPresets, EnvironmentsKeepPresetOrCustomValues)
{
    Audio audio(nullptr);
    std::unique_ptr<IAudioEnvironment> made(audio.CreateEnvironment());
    auto* environment = dynamic_cast<AudioEnvironment*>(made.get());
    ASSERT_NE(environment, nullptr);
    EXPECT_FALSE(environment->IsCustom());
    AudioEnvironmentParameters values{-1000, -100,   0.0f, 1.49f, 0.83f, -2602, 0.007f,
                                      200,   0.011f, 3,    7.5f,  1.0f,  -5.0f};
    // Setting explicit parameters marks the environment as custom.
    environment->SetParameters(&values);
    EXPECT_TRUE(environment->IsCustom());
    EXPECT_EQ(environment->GetParameters().reflections, -2602);
    EXPECT_FLOAT_EQ(environment->GetParameters().environmentSize, 7.5f);
    // Choosing a preset clears custom, and the parameters become the preset's: environment 22,
    // room -1000.
    environment->SetPreset(22);
    EXPECT_FALSE(environment->IsCustom());
    EXPECT_EQ(environment->GetParameters().environment, 22);
    EXPECT_EQ(environment->GetParameters().room, -1000);
    // Null parameters also leave the environment as not custom.
    environment->SetParameters(nullptr);
    EXPECT_FALSE(environment->IsCustom());
    audio.SetEnvironment(environment), audio.SetEnvironment(nullptr);
    EXPECT_TRUE(audio.Reserved(1, 2));
}

TEST(AudioWithoutDevice, LoadingBeforeInitGivesNothing)
{
    FakeFileManager files;
    files.files[u"a.ogg"] = EncodeSine(1, 44100, 0.1);
    Audio audio(&files);
    // Before Init there is no device, so loading returns null even though the file exists.
    EXPECT_EQ(audio.LoadSound(u"a.ogg"), nullptr);
    audio.SetListenerPosition(1, 2), audio.SetMasterVolume(3);
    float x = 0, y = 0;
    audio.GetListenerPosition(&x, &y);
    // The listener position is still stored and read back without a device.
    EXPECT_EQ(x, 1.0f);
}

} // namespace
