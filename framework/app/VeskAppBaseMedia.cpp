// Images from files and copies of images, sound effects, the music and effects volumes with
// their mute count, and the clipboard.
#include "framework/app/VeskAppBase.h"

#include "framework/app/ClipboardText.h"

#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundInstance.h"
#include "framework/sound/SoundManager.h"
#include "graphics/draw/Graphics.h"
#include "graphics/imagefiles/ImageLib.h"
#include "graphics/images/DDImage.h"
#include "platform/system/Unicode.h"
#include "platform/window/Clipboard.h"

#include <cstring>

namespace Vesk
{

// Returns a new DDImage that the caller receives as a raw pointer, or null when no picture could
// be loaded.
DDImage* VeskAppBase::GetImage(const std::string& fileName, bool commitBits)
{
    std::unique_ptr<ImageLib::Image> loaded;
    // A picture already waiting in mPicturesAhead is used in place of a load from the file. If the
    // entry taken holds a null picture, the load is not tried again and the check below returns
    // null.
    if (auto ahead = mPicturesAhead.Take(fileName, ImageLib::GetAlphaComposeColor()))
        loaded = std::move(*ahead);
    else
        loaded = ImageLib::LoadImageByName(fileName, true);
    if (!loaded)
        return nullptr;
    auto* image = new DDImage(display);
    image->mFilePath = fileName;
    image->SetBits(loaded->GetBits(), loaded->GetWidth(), loaded->GetHeight(), commitBits);
    return image;
}

DDImage* VeskAppBase::CopyImage(Image* image, const Rect<int>& rect)
{
    auto* copy = new DDImage(display);
    copy->Create(rect.width, rect.height);
    Graphics g(copy);
    // The negative offset moves the corner of rect to the origin of the copy: for a rect at (32,
    // 16) the image is drawn at (-32, -16), so its pixel (32, 16) lands on (0, 0).
    g.DrawImage(image, -rect.x, -rect.y);
    copy->CopyCelsFrom(image);
    return copy;
}

DDImage* VeskAppBase::CopyImage(Image* image)
{
    return CopyImage(image, Rect<int>(0, 0, image->GetWidth(), image->GetHeight()));
}

void VeskAppBase::PlaySample(int soundId, int pan)
{
    if (soundManager == nullptr)
        return;
    SoundInstance* instance = soundManager->GetSoundInstance(static_cast<unsigned int>(soundId));
    if (instance == nullptr)
        return;
    // The pan is set before Play so that the sound starts with it.
    instance->SetBasePan(pan);
    instance->Play(false, true);
}

void VeskAppBase::PlaySample(int soundId)
{
    if (soundManager == nullptr)
        return;
    SoundInstance* instance = soundManager->GetSoundInstance(static_cast<unsigned int>(soundId));
    if (instance != nullptr)
        instance->Play(false, true);
}

double VeskAppBase::GetMasterVolume()
{
    // Without a sound manager this reports 0.0, while the music and effects getters return their
    // stored values.
    return soundManager != nullptr ? soundManager->GetMasterVolume() : 0.0;
}

double VeskAppBase::GetMusicVolume()
{
    return musicVolume;
}

double VeskAppBase::GetSfxVolume()
{
    return sfxVolume;
}

bool VeskAppBase::IsMuted()
{
    return muteCount > 0;
}

void VeskAppBase::SetMasterVolume(double volume)
{
    sfxVolume = volume;
    if (soundManager != nullptr)
        soundManager->SetMasterVolume(volume);
}

void VeskAppBase::SetMusicVolume(double volume)
{
    // The requested volume is stored even while muted and only the player gets 0.0, so the last
    // Unmute can bring it back.
    musicVolume = volume;
    if (musicInterface != nullptr)
        musicInterface->SetVolume(muteCount > 0 ? 0.0 : volume);
}

void VeskAppBase::SetSfxVolume(double volume)
{
    sfxVolume = volume;
    if (soundManager != nullptr)
        soundManager->SetVolume(muteCount > 0 ? 0.0 : volume);
}

// Mutes nest: after two calls it takes two Unmute calls before sound returns. The demo
// fast-forward in ProcessTiming holds one of them, counted in autoMuteCount as well.
void VeskAppBase::Mute(bool autoMute)
{
    ++muteCount;
    if (autoMute)
        ++autoMuteCount;
    // Setting the stored volumes again applies the new count: with musicVolume at 0.6 and
    // muteCount at 1, the music gets 0.0 and musicVolume stays 0.6.
    SetMusicVolume(musicVolume);
    SetSfxVolume(sfxVolume);
}

void VeskAppBase::Unmute(bool autoMute)
{
    // A surplus Unmute leaves both counts alone. The flag must match that of the Mute being
    // undone, or autoMuteCount drifts from muteCount.
    if (muteCount > 0)
    {
        --muteCount;
        if (autoMute)
            --autoMuteCount;
    }
    SetMusicVolume(musicVolume);
    SetSfxVolume(sfxVolume);
}

// ---- The clipboard ----

void CopyTextToClipboard(Platform::HWND owner, const std::string& text)
{
    if (!Platform::OpenClipboard(owner))
        return;
    Platform::EmptyClipboard();
    // The 8-bit text is UTF-8: its 16-bit form is its UTF-16 conversion, so text of any script
    // survives in both.
    const std::u16string wide = Platform::Utf8ToUtf16(text);
    // Both sizes include the terminator: "abc" takes 4 bytes here and 8 in the 16-bit form.
    const std::size_t narrowBytes = text.size() + 1;
    const std::size_t wideBytes = (wide.size() + 1) * sizeof(char16_t);
    if (Platform::HANDLE narrow = Platform::GlobalAlloc(Platform::GMEM_MOVEABLE, narrowBytes))
    {
        std::memcpy(Platform::GlobalLock(narrow), text.c_str(), narrowBytes);
        Platform::GlobalUnlock(narrow);
        // Once this succeeds the system owns the block, so it is not freed here.
        Platform::SetClipboardData(Platform::CF_TEXT, narrow);
    }
    if (Platform::HANDLE unicode = Platform::GlobalAlloc(Platform::GMEM_MOVEABLE, wideBytes))
    {
        std::memcpy(Platform::GlobalLock(unicode), wide.c_str(), wideBytes);
        Platform::GlobalUnlock(unicode);
        Platform::SetClipboardData(Platform::CF_UNICODETEXT, unicode);
    }
    Platform::CloseClipboard();
}

void VeskAppBase::CopyToClipboard(const std::string& text)
{
    if (playingDemo)
        return;
    CopyTextToClipboard(mainWindow, text);
}

std::string VeskAppBase::GetClipboard()
{
    std::string text;
    if (!playingDemo && Platform::OpenClipboard(mainWindow))
    {
        if (Platform::HANDLE data = Platform::GetClipboardData(Platform::CF_TEXT))
        {
            const char* bytes = static_cast<const char*>(Platform::GlobalLock(data));
            const std::size_t size = Platform::GlobalSize(data);
            // The length is bounded by the block size, since the data may lack a terminator.
            if (bytes != nullptr)
                text.assign(bytes, strnlen(bytes, size));
            Platform::GlobalUnlock(data);
        }
        Platform::CloseClipboard();
    }
    // Reached on every path, with an empty text during playback or when the clipboard did not
    // open, so recording and playback both make this call.
    DemoSyncString(text);
    return text;
}

} // namespace Vesk
