/*
 * Keeps the sound sources of one machine and turns their replicated play counters into audio
 * voices. SoundSystem builds sources from sound resources, registers the ones this machine owns
 * with the active multiplayer handler, and lists them in sources_. Update walks that list so each
 * SoundSource compares playCounter with heardCounter and starts a voice, either at once or after
 * its delay. A source removes itself from the list when deleted, and Walk turns removals made
 * during iteration into null holes that are compacted once the outermost walk ends. SoundSourcePtr
 * and the holder_ back-pointer let an owner see that its source was destroyed elsewhere.
 */
#include "game/world/objects/SoundSystem.h"

#include "engine/audio/IAudioBuffer.h"
#include "engine/audio/IAudioSource.h"
#include "engine/core/Random.h"
#include "game/world/net/IMultiplayerHandler.h"
#include "game/world/resources/IResource.h"
#include "game/world/resources/IResourceManager.h"
#include "game/world/resources/ISoundResource.h"
#include "game/world/state/IGameState.h"

#include <algorithm>
#include <cmath>

namespace {
// Counters skip 0 (never played) and 255.
uint8_t NextCounter(uint8_t c) { return c >= 254 ? 1 : uint8_t(c + 1); }

// Rounds to the nearest byte and clamps at 255. Zero, negatives and NaN give 0, since NaN fails
// the v > 0 test. For example, 12.6 gives 13 and 300 gives 255.
uint8_t VolumeByte(float v)
{
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : uint8_t(std::lround(v));
}
} // namespace

// Collects the non-null sample buffers once, so Start can pick one at random. A resource without a
// sound interface leaves samples_ empty, and Update then never plays anything.
SoundSource::SoundSource(SoundSystem* system, int id, IResource* resource)
    : soundId(id), system_(system), resource_(resource)
{
    if (ISoundResource* sound = resource ? resource->GetSoundInterface() : nullptr) {
        for (int i = 0, n = sound->GetSampleCount(); i < n; ++i) {
            if (IAudioBuffer* sample = sound->GetSample(i))
                samples_.push_back(sample);
        }
    }
}

// Clearing the holder stops its later Reset from deleting this source a second time. Unlink runs
// only when the system is not clearing and is still set; the system's destructor nulls system_
// first, so nothing writes into a list that is being torn down.
SoundSource::~SoundSource()
{
    for (IAudioSource*& voice : voices_) {
        delete voice;
        voice = nullptr;
    }
    if (holder_)
        holder_->source_ = nullptr;
    if (system_ && !system_->clearing_)
        system_->Unlink(this);
}

const MPAPI::FieldRecord* SoundSource::GetFieldTable()
{
    static MPAPI::FieldRecord table[6];
    static bool filled = false;
    if (!filled) {
        // Offsets are measured from the MPAPI::Object base of whichever instance makes the first
        // call, and they are stored in the static table for every later SoundSource.
        auto at = [this](const void* member) {
            return int32_t(static_cast<const char*>(member) -
                           reinterpret_cast<const char*>(static_cast<MPAPI::Object*>(this)));
        };
        table[0] = {MPAPI::kFieldInt32, at(&ownerId), 1, 0, 0};
        table[1] = {MPAPI::kFieldByte, at(&volume), 1, 0, 0};
        table[2] = {MPAPI::kFieldWord, at(&x), 0, 0, 0};
        table[3] = {MPAPI::kFieldWord, at(&y), 0, 0, 0};
        table[4] = {MPAPI::kFieldByte, at(&playCounter), 0, 0, 0};
        table[5] = {MPAPI::kFieldEnd};
        filled = true;
    }
    return table;
}

bool SoundSource::IsNear(float vx, float vy, bool* far)
{
    const float dx = vx - x, dy = vy - y;
    // Within 1000 units (squared distance 1,000,000), the source counts as near only if it has
    // ever been triggered and its freshTime has not yet run out. A NaN distance fails the
    // comparison and is reported as far.
    if (!(dx * dx + dy * dy <= 1000000.0f)) {
        if (far)
            *far = true;
        return false;
    }
    if (far)
        *far = false;
    return playCounter != 0 && freshTime > 0.0f;
}

void SoundSource::OnNetUpdate()
{
    // A trigger seen while stale is not played late. The update's values are
    // written after this call, so the next sound update takes them as heard.
    if (stale) {
        stale = false;
        catchUp_ = true;
    }
}

void SoundSource::SetNetPosition(float nx, float ny, float dx, float dy)
{
    // The position is base plus offset; for example, (100, 50) plus (2, -3) gives (102, 47).
    const float px = nx + dx, py = ny + dy;
    if (std::isfinite(px) && std::isfinite(py)) {
        x = px;
        y = py;
    }
}

void SoundSource::Trigger(int newVariant, float hold)
{
    // While a hold is running, a repeat of the same variant is ignored; a different variant always
    // retriggers.
    if (holdTime > 0.0f && newVariant == variant)
        return;
    // Stepping the counter is what makes every machine, this one included, play on its next
    // Update. After 254 the counter wraps to 1, so 0 keeps meaning never played.
    playCounter = NextCounter(playCounter);
    holdTime = std::isfinite(hold) ? hold : 0.0f;
    variant = newVariant;
    // ExpireSources runs this down, and IsNear reports the source as near only while it is above
    // zero.
    freshTime = 1.0f;
}

int SoundSource::CountVoices() const
{
    return int(std::count_if(voices_, voices_ + kVoices, [](IAudioSource* v) { return v != nullptr; }));
}

void SoundSource::Update(float dt)
{
    if (holdTime > 0.0f)
        holdTime = std::max(0.0f, holdTime - dt);
    if (catchUp_) {
        catchUp_ = false;
        // Because the arrived counter is marked as heard before the comparison below, a trigger
        // received while stale is dropped rather than played late.
        heardCounter = playCounter;
    }
    if (samples_.empty())
        return;
    for (IAudioSource*& voice : voices_) {
        if (voice && !voice->IsPlaying()) {
            delete voice;
            voice = nullptr;
        }
    }
    if (heardCounter != playCounter) {
        if (playCounter != 0) {
            if (delay <= 0.0f) {
                Start();
            } else {
                // Only the first free slot is armed. If all kVoices delays are already running,
                // the trigger is lost.
                for (float& pending : pendingDelays) {
                    if (pending <= 0.0f) {
                        pending = delay;
                        break;
                    }
                }
            }
        }
        // The counter is marked as heard even when nothing started, so one counter step causes at
        // most one start.
        heardCounter = playCounter;
    }
    if (delay > 0.0f) {
        // Only the first running delay counts down each update, so queued delays run one after
        // another. For example, with delay 0.5, two triggers 0.1 apart start at about 0.5 and 1.0.
        for (float& pending : pendingDelays) {
            if (pending > 0.0f) {
                // The age is held at zero while a delay is pending, so ExpireSources does not
                // count waiting time against the source.
                age = 0.0f;
                pending -= dt;
                if (pending <= 0.0f) {
                    pending = 0.0f;
                    Start();
                }
                break;
            }
        }
    }
}

void SoundSource::Start()
{
    age = 0.0f;
    IAudioBuffer* sample = samples_[size_t(Util::Random()) % samples_.size()];
    IMultiplayerHandler* handler = system_ && system_->game_ ? system_->game_->GetActiveHandler() : nullptr;
    // Plays at the listener only when the local player owns the source; ownerId 0 never matches.
    const bool atListener = handler && ownerId != 0 && handler->GetLocalPlayerId() == ownerId;
    auto play = [&](IAudioSource* voice) {
        voice->SetPosition(x, y);
        voice->SetVolume(float(volume));
        voice->Play(false, atListener);
    };
    for (IAudioSource*& voice : voices_) {
        if (!voice) {
            // If the voice cannot be created, nothing plays and the slot stays empty.
            voice = sample->CreateSource();
            if (voice)
                play(voice);
            return;
        }
        if (!voice->IsPlaying()) {
            play(voice);
            return;
        }
    }
    // All voices busy: the oldest is cut and becomes the newest.
    IAudioSource* oldest = voices_[0];
    oldest->Stop();
    oldest->SetBuffer(sample);
    play(oldest);
    // Rotating left moves the reused voice to the end, so voices_[0] is always the next one cut.
    // For example, A B C D E becomes B C D E A.
    std::rotate(voices_, voices_ + 1, voices_ + kVoices);
}

void SoundSourcePtr::Reset(SoundSource* source)
{
    // Resetting to the pointer already held does nothing; without this check the held source would
    // be deleted and then stored again.
    if (source == source_)
        return;
    if (source_) {
        // holder_ is cleared before the delete so the destructor does not write back into this
        // holder.
        source_->holder_ = nullptr;
        delete source_;
    }
    source_ = source;
    if (source_)
        source_->holder_ = this;
}

SoundSystem::SoundSystem(IGameState* game, IResourceManager* resources) : game_(game), resources_(resources) {}

SoundSystem::~SoundSystem()
{
    Clear();
    // Once the game state goes, the copies are ours like every other
    // replicated object: the client has let go of them by then.
    std::vector<SoundSource*> copies;
    copies.swap(sources_);
    for (SoundSource* source : copies) {
        if (!source)
            continue;
        source->system_ = nullptr;
        delete source;
    }
}

SoundSource* SoundSystem::MakeUnlisted(int soundId)
{
    // Returns null when there is no manager, no resource for the id, or a resource that is not a
    // sound.
    IResource* resource = resources_ ? resources_->GetById(soundId) : nullptr;
    if (!resource || !resource->GetSoundInterface())
        return nullptr;
    return new SoundSource(this, soundId, resource);
}

SoundSource* SoundSystem::Make(int soundId)
{
    SoundSource* source = MakeUnlisted(soundId);
    if (!source)
        return nullptr;
    // Without a handler (an editor or a test) the source is simply local.
    if (IMultiplayerHandler* handler = game_ ? game_->GetActiveHandler() : nullptr)
        handler->AddObject(source);
    sources_.push_back(source);
    return source;
}

SoundSource* SoundSystem::PlayAt(int soundId, float x, float y, float volume)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return nullptr;
    SoundSource* source = Make(soundId);
    if (!source)
        return nullptr;
    // Volume is clamped to 0..255, then multiplied by ten. 10.0 gives 100, and anything from 25.5
    // upward saturates at 255.
    source->volume = VolumeByte(std::max(0.0f, std::min(255.0f, volume)) * 10.0f);
    source->x = x;
    source->y = y;
    source->Trigger(0, 0.0f);
    return source;
}

SoundSource* SoundSystem::CreateAttached(int soundId, int ownerId)
{
    SoundSource* source = Make(soundId);
    if (!source)
        return nullptr;
    source->ownerId = ownerId;
    TakeSoundSettings(source);
    return source;
}

void SoundSystem::TakeSoundSettings(SoundSource* source)
{
    source->attached = true;
    // resource_ has a sound interface here, because MakeUnlisted refuses anything else.
    ISoundResource* sound = source->resource_->GetSoundInterface();
    // The resource's volume value becomes the start delay, with a non-finite value meaning no
    // delay; its range becomes the replicated volume byte.
    source->delay = std::isfinite(sound->GetVolume()) ? sound->GetVolume() : 0.0f;
    source->volume = VolumeByte(sound->GetRange());
}

SoundSource* SoundSystem::CreateCopy(int soundId)
{
    SoundSource* copy = MakeUnlisted(soundId);
    if (!copy)
        return nullptr;
    copy->replica_ = true;
    TakeSoundSettings(copy);
    return copy;
}

void SoundSystem::Adopt(SoundSource* copy)
{
    // Only this system's own replicas are listed, and each one only once, so repeated calls add
    // nothing.
    if (copy && copy->replica_ && copy->system_ == this &&
        std::find(sources_.begin(), sources_.end(), copy) == sources_.end())
        sources_.push_back(copy);
}

SoundSource* SoundSystem::GetShared(int soundId, float x, float y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return nullptr;
    IResource* resource = resources_ ? resources_->GetById(soundId) : nullptr;
    if (!resource || !resource->GetSoundInterface())
        return nullptr;
    for (SoundSource* source : sources_) {
        // Matching uses a 500-unit square, not a circle; a source at (0, 0) serves a request at
        // (499, 499).
        if (source && source->shared && source->soundId == soundId && std::fabs(source->x - x) < 500.0f &&
            std::fabs(source->y - y) < 500.0f)
            return source;
    }
    SoundSource* source = CreateAttached(soundId, 0);
    if (source)
        source->shared = true;
    return source;
}

template <class F> void SoundSystem::Walk(F f)
{
    // walking_ counts nested walks, and only the outermost one compacts the list. Sizes are read
    // on every step, because callbacks may append sources or null out entries.
    ++walking_;
    for (size_t i = 0; i < sources_.size(); ++i) {
        if (sources_[i])
            f(sources_[i]);
    }
    if (--walking_ == 0 && holes_) {
        sources_.erase(std::remove(sources_.begin(), sources_.end(), nullptr), sources_.end());
        holes_ = false;
    }
}

void SoundSystem::Unlink(SoundSource* source)
{
    auto it = std::find(sources_.begin(), sources_.end(), source);
    if (it == sources_.end())
        return;
    // During a walk the entry is nulled instead of erased, so the indices used by Walk stay valid.
    if (walking_) {
        *it = nullptr;
        holes_ = true;
    } else {
        sources_.erase(it);
    }
    // Replicas were never added to the handler by this system, so they are not removed from it.
    if (source->replica_)
        return;
    if (IMultiplayerHandler* handler = game_ ? game_->GetActiveHandler() : nullptr)
        handler->RemoveObject(source);
}

void SoundSystem::Update(float dt)
{
    if (!std::isfinite(dt))
        return;
    Walk([dt](SoundSource* source) { source->Update(dt); });
}

void SoundSystem::ExpireSources(float dt)
{
    if (!std::isfinite(dt))
        return;
    // Deleting inside the callback works through Unlink, which nulls the entry while the walk is
    // running.
    Walk([dt](SoundSource* source) {
        if (source->freshTime > 0.0f)
            source->freshTime = std::max(0.0f, source->freshTime - dt);
        // Attached sources that are not shared never age out; they live until they are deleted
        // directly or by Clear.
        if (source->attached && !source->shared)
            return;
        source->age += dt;
        if (source->age > (source->shared ? 20.0f : 4.0f))
            delete source;
    });
}

void SoundSystem::Clear()
{
    // clearing_ tells each destructor to skip Unlink, because the list has already been moved into
    // doomed.
    clearing_ = true;
    std::vector<SoundSource*> doomed;
    doomed.swap(sources_);
    // The handler forgets them too, so that nothing keeps a freed source.
    IMultiplayerHandler* handler = game_ ? game_->GetActiveHandler() : nullptr;
    for (SoundSource* source : doomed) {
        if (!source)
            continue;
        if (source->replica_) {
            // Replicas go back into the list untouched; only the networking layer deletes them.
            sources_.push_back(source);
            continue;
        }
        if (handler)
            handler->RemoveObject(source);
        delete source;
    }
    clearing_ = false;
    holes_ = false;
}
