// The music player over FMOD ("fmod.dll", shared with the sound manager, which starts and
// closes FMOD's output): music modules, and songs registered as samples (one file, or an intro
// and a loop joined into one sample looping over its second part). A sample song plays on the
// FMOD channel numbered by its song id. Fades as in SongFade. Songs stay registered for the
// player's life. Without the library every registration fails and the player is silent.
#pragma once

#include "framework/sound/MusicInterface.h"
#include "framework/sound/SongFade.h"

#include <map>

namespace Vesk
{

struct FMOD_INSTANCE;
struct FMUSIC_MODULE;
struct FSOUND_SAMPLE;

struct FModMusicInfo
{
    FSOUND_SAMPLE* sample = nullptr;
    FMUSIC_MODULE* module = nullptr;
    SongFade fade;
    // A sample song loops (given when it was registered).
    bool loop = false;
};

class FModMusicInterface : public MusicInterface
{
public:
    FModMusicInterface();
    ~FModMusicInterface() override;

    bool LoadMusic(int songId, const std::string& fileName) override;
    void PlayMusic(int songId, int offset, bool noLoop) override;
    void StopMusic(int songId) override;
    void PauseMusic(int songId) override;
    void ResumeMusic(int songId) override;
    void StopAllMusic() override;
    void FadeIn(int songId, int offset, double speed, bool noLoop) override;
    void FadeOut(int songId, bool stopWhenSilent, double speed) override;
    void FadeOutAll(bool stopWhenSilent, double speed) override;
    void SetSongVolume(int songId, double volume) override;
    bool IsPlaying(int songId) override;
    void SetVolume(double volume) override;
    void Update() override;

    // An intro played once and a loop played on after it, joined into one sample; both are
    // names without extension, as LoadSampleMusic below takes them. False when either does not
    // load or the two differ in rate or format.
    virtual bool LoadSampleMusic(int songId, const std::string& introFileName,
                                 const std::string& loopFileName, bool loop);
    // A song from the sample of fileName (without extension): its decoded copy under the data
    // folder's "cached\" while that is current, else fileName + ".ogg", of which the copy is
    // then made.
    virtual bool LoadSampleMusic(int songId, const std::string& fileName, bool loop);

    bool HasLibrary() const { return mFmod != nullptr; }
    // The song's state, or null for an unknown id (for tests and debugging).
    const FModMusicInfo* FindSong(int songId) const;

    // Where the decoded copy of a sample song's file (a name without extension) is kept: the
    // cache name of its ".ogg" source, so that it differs for every source path and from the
    // sound effects' copies. Empty for a name the cache cannot hold.
    static std::string CachedCopyName(const std::string& fileName);

private:
    FModMusicInfo* Find(int songId);
    // The sample of a name without extension, from its current decoded copy or its ".ogg"
    // file; null when neither loads.
    FSOUND_SAMPLE* LoadSample(const std::string& fileName);
    int Level(const FModMusicInfo& song) const;
    void ApplyVolume(int songId, const FModMusicInfo& song);
    void Stop(int songId, const FModMusicInfo& song);
    void StartSample(int songId, const FModMusicInfo& song);
    void ApplyFadeChange(int songId, const FModMusicInfo& song, SongFade::Change change);
    bool RegisterSample(int songId, FSOUND_SAMPLE* sample, bool loop);

    FMOD_INSTANCE* mFmod = nullptr;
    std::map<int, FModMusicInfo> mMusicMap;
    double mMasterVolume = 1.0;
    int mModuleVolumeScale = 100;
    int mSampleVolumeScale = 100;
};

} // namespace Vesk
