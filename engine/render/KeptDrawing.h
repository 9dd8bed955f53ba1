// A stretch of a recorded frame kept for the frames after it, and the drawing context's state
// that such a stretch was drawn in: a screen that stands still is drawn once, and its later
// frames record the kept drawing again.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/FRect.h"
#include "engine/core/Matrix.h"
#include "engine/render/FrameRecord.h"
#include "framework/widgets/Rect.h"

#include <cstdint>

class Graphics;

// Everything of the engine's drawing context and of the frame's framework context that a
// drawing's batches depend on, and that a drawing can leave changed.
struct DrawingState
{
    Color currentColor;
    int filterOverride = -1;
    bool snapX = false;
    bool snapY = false;
    FRect softwareViewport;
    Matrix projection;
    Matrix viewTransform;
    Matrix worldTransform;
    int worldDepth = 0;
    int viewDepth = 0;
    int drawModeDepth = 0;
    int filterDepth = 0;
    const void* renderTarget = nullptr;
    const void* shader = nullptr;
    bool additiveColor = false;
    bool solidColor = false;
    int colorOp = 0;
    const void* clippedContext = nullptr;
    Vesk::Rect<int> contextClip;
    FrameRecord::DeviceState device;
    // The framework context's.
    const void* destination = nullptr;
    float translateX = 0.0f;
    float translateY = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float scaleOriginX = 0.0f;
    float scaleOriginY = 0.0f;
    Vesk::Rect<int> clip;
    std::uint32_t color = 0;
    const void* font = nullptr;
    int drawMode = 0;
    bool colorizeImages = false;
    bool fastStretch = false;
    bool coloredStrings = false;
    int textureFilter = 0;

    bool operator==(const DrawingState& other) const;
};

// A stretch of a recorded frame kept for the frames after it: what a screen that stands still
// drew, kept only when the drawing left the state as it found it.
class KeptDrawing
{
public:
    void Forget() { usable = false; }

private:
    friend class Graphics;
    FrameRecord record;
    FrameRecord::Mark from;
    DrawingState state;
    std::uint64_t imagesDestroyed = 0;
    bool usable = false;
};
