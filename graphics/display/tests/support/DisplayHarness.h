// Helpers of the display tests: an application with a windowed display on a desktop of a
// chosen pixel format, display images whose surfaces hold given pixels, and those pixels read
// back as the surface stores them.
#pragma once

#include "framework/app/VeskAppBase.h"
#include "graphics/display/DDInterface.h"
#include "graphics/images/DDImage.h"
#include "platform/system/Debug.h"
#include "platform/window/Desktop.h"
#include "platform/directdraw/DirectDraw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Testing
{

struct SurfaceFormat
{
    const char* name;
    int bits;
    Platform::DWORD red, green, blue;
};

// The layouts the surface routines tell apart: the two spread 16-bit ones, another 16-bit one,
// and 8-8-8 in both channel orders.
inline constexpr SurfaceFormat k565{"565", 16, 0xF800, 0x07E0, 0x001F};
inline constexpr SurfaceFormat k555{"555", 16, 0x7C00, 0x03E0, 0x001F};
inline constexpr SurfaceFormat k444{"444", 16, 0x0F00, 0x00F0, 0x000F};
inline constexpr SurfaceFormat k888{"888", 32, 0xFF0000, 0xFF00, 0xFF};
inline constexpr SurfaceFormat kBgr{"bgr", 32, 0xFF, 0xFF00, 0xFF0000};
inline constexpr SurfaceFormat kSurfaceFormats[] = {k565, k555, k444, k888, kBgr};

inline Platform::HWND TestWindow()
{
    return reinterpret_cast<Platform::HWND>(static_cast<std::uintptr_t>(0x5EED));
}

// An application of width x height whose display is windowed on a desktop in the format; the
// window's client area lies at (clientX, clientY) on the desktop.
class DisplayHarness
{
public:
    explicit DisplayHarness(const SurfaceFormat& format, int width = 32, int height = 16, int clientX = 0,
                            int clientY = 0, int desktopWidth = 64, int desktopHeight = 48)
    {
        // The display's set-up lines are for developers.
        Platform::SetDebugOutputSink([](const std::string&) {});
        Platform::SetDesktopMode(Platform::DesktopMode{desktopWidth, desktopHeight, format.bits, format.red,
                                                       format.green, format.blue, 60});
        Platform::SetDisplayWindow(TestWindow(),
                                   Platform::DisplayWindow{clientX, clientY, width, height, nullptr});
        app.width = width;
        app.height = height;
        app.display = new Vesk::DDInterface(&app);
        display = app.display;
    }
    ~DisplayHarness()
    {
        Platform::ClearDirectDrawFailures();
        Platform::ResetDesktopMode();
        Platform::RemoveDisplayWindow(TestWindow());
        Platform::SetDebugOutputSink({});
    }
    DisplayHarness(const DisplayHarness&) = delete;
    DisplayHarness& operator=(const DisplayHarness&) = delete;

    int InitWindowed() { return display->Init(TestWindow(), true); }
    // Puts the window's client area at (clientX, clientY) on the desktop.
    void MoveWindow(int clientX, int clientY)
    {
        Platform::SetDisplayWindow(TestWindow(),
                                   Platform::DisplayWindow{clientX, clientY, app.width, app.height, nullptr});
    }

    // An opaque display image whose surface holds the given pixels in the surface's format.
    std::unique_ptr<Vesk::DDImage> Target(int width, int height, const std::vector<std::uint32_t>& pixels)
    {
        auto image = std::make_unique<Vesk::DDImage>(display);
        std::vector<std::uint32_t> black(static_cast<std::size_t>(width) * height, 0xFF000000);
        image->SetBits(black.data(), width, height);
        EXPECT_TRUE(image->MakeSurface());
        WriteSurface(*image, pixels);
        image->SurfaceChanged();
        return image;
    }

    static void WriteSurface(Vesk::DDImage& image, const std::vector<std::uint32_t>& pixels)
    {
        ASSERT_TRUE(image.LockSurface());
        const Platform::DDSURFACEDESC& desc = image.mLockedSurfaceDesc;
        int bytes = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount / 8);
        for (int y = 0; y < image.mHeight; ++y)
            for (int x = 0; x < image.mWidth; ++x)
                std::memcpy(static_cast<std::uint8_t*>(desc.lpSurface) + y * desc.lPitch + x * bytes,
                            &pixels[static_cast<std::size_t>(y) * image.mWidth + x], bytes);
        image.UnlockSurface();
    }

    // The surface's pixels, row by row, as it stores them.
    static std::vector<std::uint32_t> Native(Vesk::DDImage& image)
    {
        std::vector<std::uint32_t> pixels;
        EXPECT_TRUE(image.LockSurface());
        const Platform::DDSURFACEDESC& desc = image.mLockedSurfaceDesc;
        int bytes = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount / 8);
        for (int y = 0; y < image.mHeight; ++y)
            for (int x = 0; x < image.mWidth; ++x)
            {
                std::uint32_t v = 0;
                std::memcpy(&v, static_cast<std::uint8_t*>(desc.lpSurface) + y * desc.lPitch + x * bytes,
                            bytes);
                pixels.push_back(v);
            }
        image.UnlockSurface();
        return pixels;
    }

    // The bytes of each row past the image's last pixel: the routines never write there.
    static bool RowEndsUntouched(Vesk::DDImage& image)
    {
        EXPECT_TRUE(image.LockSurface());
        const Platform::DDSURFACEDESC& desc = image.mLockedSurfaceDesc;
        int bytes = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount / 8);
        bool untouched = true;
        for (int y = 0; y < image.mHeight; ++y)
        {
            const auto* row = static_cast<const std::uint8_t*>(desc.lpSurface) + y * desc.lPitch;
            for (int i = image.mWidth * bytes; i < desc.lPitch; ++i)
                untouched = untouched && row[i] == 0;
        }
        image.UnlockSurface();
        return untouched;
    }

    Vesk::VeskAppBase app;
    Vesk::DDInterface* display = nullptr; // owned by the application
};

} // namespace Testing
