// AnimationData: the shared description of one sprite animation, a sequence of rectangles cut
// from one sheet image and shown for a fixed number of update steps each. Packs of them are read
// from XML (one file per sheet) by the animation registry; the sheet itself is loaded the first
// time the animation is drawn.
#pragma once

#include "engine/core/FRect.h"
#include "engine/core/List.h"
#include "engine/core/String.h"
#include "engine/core/gc.h"

namespace Vesk
{
class Image;
class XMLElement;
class XMLParser;
} // namespace Vesk

// The playing orders of an animation (Animation::Update tells them apart).
inline constexpr int kAnimationForward = 0;
inline constexpr int kAnimationPingPong = 1;
// PingPong that starts from its last frame when reset.
inline constexpr int kAnimationPongPing = 2;

// A frame lasts this many update steps unless the pack says otherwise.
inline constexpr int kDefaultAnimationDelay = 10;
// The pack gives frame durations in milliseconds; an update step is this long.
inline constexpr int kMillisecondsPerUpdateStep = 10;

class AnimationData
{
public:
    // One still picture: a single frame covering the whole image, drawn without smoothing. The
    // image stays the caller's and must outlive the data.
    explicit AnimationData(Vesk::Image* image);
    ~AnimationData();
    AnimationData(const AnimationData&) = delete;
    AnimationData& operator=(const AnimationData&) = delete;

    // Reads one animation from the parser, which has just delivered its "Animation" start tag:
    // the tag's attributes, then every "Sprite" up to the matching end tag, after which the
    // parser is left. The sheet is the image at spriteImageName (a path without extension).
    static gc<AnimationData> LoadXml(const String& spriteImageName, Vesk::XMLParser& parser,
                                     const Vesk::XMLElement& start);

    // Loads the sheet when it is not loaded yet and makes the four corner pixels of every
    // frame transparent in it. A sheet that cannot be loaded is reported once (a message box)
    // and not asked for again; the animation then draws nothing.
    void EnsureImage();

    int GetFrameCount() const { return frames.Count(); }
    // Whether a frame rectangle lies wholly inside the loaded sheet; frames that do not are
    // neither drawn nor have their corners cleared.
    bool FitsSheet(const FRect& r) const;

    String Name;
    int Delay = kDefaultAnimationDelay; // update steps per frame, never negative
    int Type = kAnimationForward;
    bool Filter = true; // drawn with the smoothing filter
    gc<Vesk::Image> image;
    String spriteImageName;
    List<FRect> frames; // sheet pixels, in file order
    int X = 0;          // drawing offset of every frame, in pixels
    int Y = 0;
    // The sheet was asked for and could not be loaded; the failure has been reported.
    bool imageFailed = false;

private:
    AnimationData() = default;
    void ReadAttributes(const Vesk::XMLElement& start);
    void ReadFrames(Vesk::XMLParser& parser, const String& endName);
    void ClearFrameCorners();
};
