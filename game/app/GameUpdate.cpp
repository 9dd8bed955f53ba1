// The per-frame game update, the one-shot and shared sounds, and the shared particle systems.
#include "game/app/Game.h"

#include "engine/effects/ParticleSystem.h"
#include "framework/sound/SoundInstance.h"
#include "framework/sound/SoundManager.h"
#include "game/app/SharedSound.h"
#include "game/data/Player.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/HintManager.h"
#include "graphics/images/MemoryImage.h"

#include <vector>

namespace
{

// The shared particle systems advance by this part of the step per update.
constexpr float kParticleTimeScale = 0.01f;

// The sound manager's instance of the id; none for an id no sound can have.
Vesk::SoundInstance* NewInstance(Vesk::SoundManager* manager, int soundId)
{
    if (manager == nullptr || soundId < 0)
        return nullptr;
    return manager->GetSoundInstance(static_cast<unsigned int>(soundId));
}

} // namespace

SharedSound::~SharedSound()
{
    if (instance != nullptr)
        instance->Release();
}

void Game::UpdateGame()
{
    if (active && !minimized)
    {
        StepFade();
        UpdateSharedParticles(1.0f);
        if (player)
            player->StepCounters();
        if (hints)
            hints->Update();
        // A pest under the pointer claims it again during the screens' update.
        pointerUnclaimed = true;
        pointerClaimant = nullptr;
        Vesk::VeskAppBase::Update();
    }
    // Also while inactive: nobody asks for the looping sounds then, and they stop.
    UpdateSharedSounds();
}

void Game::UpdateSharedSounds()
{
    std::vector<int> finished;
    for (auto& [id, record] : sharedSounds)
    {
        Vesk::SoundInstance* instance = record->instance;
        if (!instance->IsPlaying())
        {
            instance->Release();
            record->instance = nullptr;
            finished.push_back(id);
        }
        else if (record->loop)
        {
            if (record->keepAlive > 0)
                --record->keepAlive;
            else
                instance->Stop();
        }
    }
    // Erased after the walk, so that the walk is not disturbed.
    for (int id : finished)
        sharedSounds.erase(id);
}

void Game::PlaySound(int soundId)
{
    if (soundOff)
        return;
    Vesk::SoundInstance* instance = NewInstance(soundManager, soundId);
    if (instance == nullptr)
        return;
    instance->AdjustPitch(soundPitch);
    instance->Play(false, true);
}

void Game::PlaySharedSound(int soundId, bool loop, LiveObject* owner)
{
    if (soundOff)
        return;
    auto found = sharedSounds.find(soundId);
    if (found == sharedSounds.end())
    {
        // No channel now: no record either, so the next request tries again.
        Vesk::SoundInstance* instance = NewInstance(soundManager, soundId);
        if (instance == nullptr)
            return;
        found = sharedSounds.emplace(soundId, gc<SharedSound*>(new SharedSound(instance, loop))).first;
    }
    SharedSound& record = *found->second;
    record.loop = loop;
    record.keepAlive = kSharedSoundKeepAlive;
    if (owner != nullptr && !record.owners.Contains(owner))
        record.owners.Add(owner);
    // A sound that still plays goes on as it was started, pitch included.
    if (!record.instance->IsPlaying())
    {
        record.instance->AdjustPitch(soundPitch);
        record.instance->Play(loop, false);
    }
}

void Game::StopSharedSound(int soundId, LiveObject* owner)
{
    auto found = sharedSounds.find(soundId);
    if (found == sharedSounds.end())
        return;
    SharedSound& record = *found->second;
    if (owner != nullptr)
        record.owners.Remove(owner);
    // The record stays until the next pass finds it silent.
    if (record.instance->IsPlaying() && record.owners.Count() == 0)
        record.instance->Stop();
}

void Game::SoundOwnerGone(const LiveObject* owner)
{
    auto* game = dynamic_cast<Game*>(Vesk::gVeskApp);
    if (game == nullptr || owner == nullptr)
        return;
    for (auto& [id, record] : game->sharedSounds)
    {
        LiveObject* gone = const_cast<LiveObject*>(owner);
        if (!record->owners.Contains(gone))
            continue;
        record->owners.Remove(gone);
        // A looping sound kept up by its owners stops with the last of them, also when that one
        // goes without letting go (a chick that grows up while it runs).
        if (record->loop && record->owners.Count() == 0 && record->instance != nullptr &&
            record->instance->IsPlaying())
            record->instance->Stop();
    }
}

ClockResources Game::GetClockResources()
{
    ClockResources clock;
    clock.face = dynamic_cast<Vesk::MemoryImage*>(IMAGE_CLOCK);
    clock.ring = dynamic_cast<Vesk::MemoryImage*>(IMAGE_CLOCK_MASK);
    clock.yellow = dynamic_cast<Vesk::MemoryImage*>(IMAGE_CLOCK_YELLOW);
    clock.red = dynamic_cast<Vesk::MemoryImage*>(IMAGE_CLOCK_RED);
    clock.arrow = dynamic_cast<Vesk::MemoryImage*>(IMAGE_CLOCK_ARROW);
    clock.alarmFirst = SOUND_ALARM_FIRST;
    clock.alarmTick = SOUND_ALARM_TICK;
    clock.alarm = SOUND_ALARM;
    return clock;
}

void Game::AdjustAlarmTick(float value)
{
    auto found = sharedSounds.find(SOUND_ALARM_TICK);
    if (found != sharedSounds.end())
        found->second->instance->SetBaseVolume(static_cast<double>(value));
}

void Game::UpdateSharedParticles(float timeStep)
{
    for (gc<Ruv::ruvParticleSystem*>& system : sharedParticles)
        system->Update(timeStep * kParticleTimeScale, false);
}

void Game::StopSharedParticles()
{
    for (gc<Ruv::ruvParticleSystem*>& system : sharedParticles)
    {
        system->age = Ruv::kParticleSystemStopped;
        system->KillParticles();
    }
}
