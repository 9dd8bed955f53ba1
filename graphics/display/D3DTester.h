// Whether the machine's Direct3D device can be trusted with the display's 3D path. The test
// makes a small device of its own on the display's DirectDraw object, identifies the adapter
// (through Direct3D 8, else DirectDraw) and checks it against the refuse and allow lists and its
// driver's age, checks the video memory against the application's minimum and recommendation
// and the texture formats the drawing needs, then renders five small scenes (alpha, additive,
// alpha-add and alpha-modulated blends, and clipping), reads the pixels back and compares them
// with the colours they must have. Its outcome is a failure reason and a warning, both empty on
// a clean pass, and whether the outcome is new.
//
// The outcome is kept per user under the application's registry key in "Test3D": a passing
// record of the same adapter and memory figures is reused without testing again; a failing one
// is tested again at every start. Recording and playing back a demo pass the outcome through the
// demo, so a played-back run sees the recorded outcome and tests nothing.
#pragma once

#include "platform/direct3d/Direct3D.h"
#include "platform/registry/Registry.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Vesk
{

class VeskAppBase;

// The small 32-bit picture of the 3D test: 0xAARRGGBB pixels, row after row.
class D3DTestImage
{
public:
    D3DTestImage() = default;
    virtual ~D3DTestImage();
    D3DTestImage(const D3DTestImage&) = delete;
    D3DTestImage& operator=(const D3DTestImage&) = delete;

    // Frees the old pixels; makes width x height new ones when both are above 0 (the size
    // saturates instead of overflowing, and a size that cannot be had leaves the image empty).
    void Create(int width, int height);
    void Free();
    // rows rows of length pixels from the pixel index start (x + y x width), each row one image
    // width further on; pixels outside the image are left.
    void FillRect(int start, int rows, int length, std::uint32_t color);
    // One-pixel stripes: opaque black in even columns, opaque white in odd ones.
    void FillStripes();

    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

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
    // True when the device and its textures are ready for the render tests; false after a
    // failure, and when a recorded outcome was reused.
    bool TestDevice(Platform::IDirectDraw7* directDraw, Platform::HWND window);
    // The five render tests in order, up to the first that fails.
    bool RunRenderTests();
    bool TestAlphaBlend();
    bool TestAdditiveBlend();
    bool TestAlphaAddBlend();
    bool TestAlphaModulatedBlend();
    bool TestClipping();
    // True when the registry holds a complete record of this configuration whose failure reason
    // is empty.
    bool ReadResults();
    void WriteResults();
    // The refuse list, then the allow list, else the driver's date and the known makers.
    bool IsAdapterAllowed(const std::string& description);
    void Cleanup();
    // Sets the failure reason; returns false.
    bool Fail(const std::string& text);
    // Sets the warning, replacing an earlier one; returns true.
    bool Warn(const std::string& text);
    // Throws a TestException "DXError - step: error name" for a failed result.
    static void CheckDXError(const char* step, Platform::HRESULT result);

    // The adapter through Direct3D 8 ("d3d8.dll", loaded for this only): true when the three
    // results were filled; untouched otherwise.
    static bool GetAdapterIdentifierD3D8(Platform::GUID& deviceIdentifier, std::string& driver,
                                         std::string& description);
    // A locked 32- or 16-bit surface copied into the test image, each channel moved by its mask
    // so that the mask's top bit lands on the channel's top bit; alpha becomes 0xFF.
    static void ReadSurface32(D3DTestImage& image, const Platform::DDSURFACEDESC2& surface);
    static void ReadSurface16(D3DTestImage& image, const Platform::DDSURFACEDESC2& surface);

    // The application whose registry key and demo the test uses; the process-wide one when null.
    VeskAppBase* application = nullptr;
    Platform::IDirectDraw7* directDraw = nullptr;
    Platform::IDirectDrawSurface7* renderTarget = nullptr;
    Platform::IDirectDrawSurface7* texture1 = nullptr;
    Platform::IDirectDrawSurface7* texture2 = nullptr;
    Platform::IDirect3D7* direct3D = nullptr;
    Platform::IDirect3DDevice7* device = nullptr;
    Platform::HKEY registryKey = nullptr;
    Platform::GUID adapterGuid;
    std::string driver;
    std::string description;
    D3DTestImage testImage;
    std::string failureReason;
    std::string warning;
    int minVideoMemory = 0;
    int recommendedVideoMemory = 0;
    bool useRegistry = true;
    bool resultsPending = false;
    // No complete earlier record described this configuration.
    bool freshResult = false;
    // The year the driver file was last written; 0 when it could not be read.
    int driverYear = 0;
    int textureFormat = 0; // the format the textures were made in

private:
    VeskAppBase* App() const;
    void OpenRegistryKey();
    void ReadDriverYear();
    bool KeyHasValue(const char* name) const;
    // One render test: the scene's blend, the draws, the read-back; a DirectX failure ends it.
    template <typename Draw>
    bool RenderTest(Platform::DWORD sourceBlend, Platform::DWORD destBlend, Draw draw);
    void DrawImage(const D3DTestImage& image, int x, int y, Platform::D3DCOLOR diffuse);
    void DrawTexturedPiece(const D3DTestImage& image, int pieceX, int pieceY, int x, int y,
                           Platform::D3DCOLOR diffuse);
    void CopyPrimary();
    // The top-left 10 x 10 pixels of the read-back: how many are wrong, and whether all equal
    // the first.
    bool CheckUniformBlock(std::uint32_t expected, int& wrong) const;
    int CountStripeErrors() const;
    // The four blend tests' verdict: a wrong pixel fails, a block that is not uniform warns.
    bool JudgeBlock(std::uint32_t expected, const char* failure, const char* notUniform);
};

} // namespace Vesk
