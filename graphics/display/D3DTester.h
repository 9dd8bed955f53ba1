// Whether the machine's Direct3D device can be trusted with the display's 3D path. The test
// makes a small device of its own on the display's DirectDraw object, checks the video memory
// against the application's minimum and recommendation and the texture formats the drawing
// needs, and makes the textures the drawing tests draw with. Its outcome is a failure reason and
// a warning, both empty on a clean pass.
//
// Not done yet: keeping the outcome in the registry (so every run is a fresh result), the
// adapter identification with its allow and refuse lists and driver date, the render tests that
// read drawn pixels back, and passing the outcome through demo recordings.
#pragma once

#include "platform/direct3d/Direct3D.h"

#include <stdexcept>
#include <string>

namespace Vesk
{

class D3DTester
{
public:
    class TestException : public std::exception
    {
    public:
        explicit TestException(std::string text) : mText(std::move(text)) {}
        std::string mText;
    };

    D3DTester() = default;
    virtual ~D3DTester();
    D3DTester(const D3DTester&) = delete;
    D3DTester& operator=(const D3DTester&) = delete;

    // Megabytes; the display passes the application's two figures.
    void SetVidMemoryConstraints(int minimum, int recommended);
    // Runs the test once; the failure reason, the warning and the fresh-result flag are then the
    // results. The DirectDraw object may be absent: the test makes one of its own.
    void Run(Platform::IDirectDraw7* directDraw, Platform::HWND window);
    // True when the device and its textures are ready.
    bool TestDevice(Platform::IDirectDraw7* directDraw, Platform::HWND window);
    void Cleanup();
    // Sets the failure reason; returns false.
    bool Fail(const std::string& text);
    // Sets the warning, replacing an earlier one; returns true.
    bool Warn(const std::string& text);
    // Throws a TestException "DXError - step: error name" for a failed result.
    static void CheckDXError(const char* step, Platform::HRESULT result);

    Platform::IDirectDraw7* directDraw = nullptr;
    Platform::IDirectDrawSurface7* renderTarget = nullptr;
    Platform::IDirectDrawSurface7* texture1 = nullptr;
    Platform::IDirectDrawSurface7* texture2 = nullptr;
    Platform::IDirect3D7* direct3D = nullptr;
    Platform::IDirect3DDevice7* device = nullptr;
    std::string failureReason;
    std::string warning;
    int minVideoMemory = 0;
    int recommendedVideoMemory = 0;
    bool useRegistry = true;
    bool resultsPending = false;
    // No complete earlier record described this configuration.
    bool freshResult = false;
    int textureFormat = 0; // the format the textures were made in
};

} // namespace Vesk
