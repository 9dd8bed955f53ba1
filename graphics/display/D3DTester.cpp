// The 3D acceptance test: the device, the adapter and its lists, the video memory, the texture
// formats, the render tests with their read-back, and the record kept in the registry.
#include "graphics/display/D3DTester.h"

#include "framework/app/VeskAppBase.h"
#include "framework/util/Common.h"
#include "graphics/base/DirectXErrors.h"
#include "graphics/display/D3DInterface.h"
#include "platform/direct3d/Direct3D8.h"
#include "platform/files/Files.h"
#include "platform/files/Folders.h"
#include "platform/libraries/Library.h"
#include "platform/window/Desktop.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>

namespace Vesk
{

using namespace Platform;

namespace
{

constexpr DWORD kTargetSide = 100;
constexpr int kTextureSide = 64;
constexpr int kMegabyteShift = 20;
constexpr DWORD kRecordVersion = 2;
constexpr DWORD kGuidBytes = 16;
constexpr DWORD kTextBuffer = 4096;
constexpr int kListLine = 4000;
constexpr int kBlockSide = 10;
constexpr int kStripeSide = 62;
// A pixel is wrong when the squared distance of its colour from the expected one passes this.
constexpr int kColorTolerance = 768;
// Drivers from this year on are taken as good enough without a list.
constexpr int kGoodDriverYear = 2002;
constexpr std::uint32_t kOpaqueBlack = 0xFF000000;
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFF;

// The library and the object of one identification through Direct3D 8.
HMODULE gD3D8Library = nullptr;
IDirect3D8* gD3D8 = nullptr;

HRESULT CollectFormats(DDPIXELFORMAT* format, void* context)
{
    *static_cast<int*>(context) |= D3DInterface::PixelFormatToTextureFormat(*format);
    return D3DENUMRET_OK;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool ContainsIgnoringCase(const std::string& text, const std::string& part)
{
    return Lower(text).find(Lower(part)) != std::string::npos;
}

// The 16 bytes of a GUID as they are stored: each field little-endian, in order.
std::array<BYTE, kGuidBytes> GuidBytes(const GUID& guid)
{
    std::array<BYTE, kGuidBytes> bytes{};
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<BYTE>(guid.Data1 >> (8 * i));
    for (int i = 0; i < 2; ++i)
    {
        bytes[4 + i] = static_cast<BYTE>(guid.Data2 >> (8 * i));
        bytes[6 + i] = static_cast<BYTE>(guid.Data3 >> (8 * i));
    }
    std::copy(std::begin(guid.Data4), std::end(guid.Data4), bytes.begin() + 8);
    return bytes;
}

// Whether any line of a list file occurs in the description; false when the file is absent.
// Each line is a pattern once its surrounding white space is gone; empty lines are skipped.
bool ListMatches(const char* file, const std::string& description, bool& exists)
{
    std::FILE* list = OpenFile(file, "r");
    exists = list != nullptr;
    if (list == nullptr)
        return false;
    bool matched = false;
    char line[kListLine];
    while (!matched && std::fgets(line, sizeof(line), list) != nullptr)
    {
        std::string pattern(line);
        auto space = [](unsigned char c) { return std::isspace(c) != 0; };
        while (!pattern.empty() && space(static_cast<unsigned char>(pattern.back())))
            pattern.pop_back();
        std::size_t first = 0;
        while (first < pattern.size() && space(static_cast<unsigned char>(pattern[first])))
            ++first;
        pattern.erase(0, first);
        matched = !pattern.empty() && ContainsIgnoringCase(description, pattern);
    }
    std::fclose(list);
    return matched;
}

// The squared distance of two colours' red, green and blue.
int ColorDistance(std::uint32_t a, std::uint32_t b)
{
    int total = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        total += d * d;
    }
    return total;
}

// The index of the highest set bit from bit 31 down to bit 1; 0 for a mask without one.
int HighestBit(DWORD mask)
{
    for (int bit = 31; bit >= 1; --bit)
        if (mask & (DWORD(1) << bit))
            return bit;
    return 0;
}

// A channel moved so that its mask's top bit lands on the given bit.
std::uint32_t Place(DWORD pixel, DWORD mask, int high, int target)
{
    const auto value = static_cast<std::int32_t>(pixel & mask);
    return static_cast<std::uint32_t>(target - high > 0 ? value << (target - high)
                                                        : value >> (high - target));
}

template <typename Source> void ReadSurface(D3DTestImage& image, const DDSURFACEDESC2& surface)
{
    const DDPIXELFORMAT& pf = surface.ddpfPixelFormat;
    const int red = HighestBit(pf.dwRBitMask);
    const int green = HighestBit(pf.dwGBitMask);
    const int blue = HighestBit(pf.dwBBitMask);
    const auto* row = static_cast<const std::uint8_t*>(surface.lpSurface);
    std::uint32_t* out = image.pixels;
    if (row == nullptr || out == nullptr)
        return;
    const int width = std::min<int>(image.width, static_cast<int>(surface.dwWidth));
    const int height = std::min<int>(image.height, static_cast<int>(surface.dwHeight));
    for (int y = 0; y < height; ++y, row += surface.lPitch, out += image.width)
    {
        const auto* source = reinterpret_cast<const Source*>(row);
        for (int x = 0; x < width; ++x)
        {
            const DWORD p = source[x];
            out[x] = Place(p, pf.dwRBitMask, red, 23) | Place(p, pf.dwGBitMask, green, 15) |
                     Place(p, pf.dwBBitMask, blue, 7) | 0xFF000000;
        }
    }
}

} // namespace

// ---- The test image ----

D3DTestImage::~D3DTestImage()
{
    Free();
}

void D3DTestImage::Create(int newWidth, int newHeight)
{
    Free();
    if (newWidth <= 0 || newHeight <= 0)
        return;
    const std::size_t count = static_cast<std::size_t>(newWidth) * static_cast<std::size_t>(newHeight);
    // A size past what can be addressed saturates, and the allocation then fails.
    const std::size_t limit = std::numeric_limits<std::size_t>::max() / sizeof(std::uint32_t);
    pixels = count > limit ? nullptr : new (std::nothrow) std::uint32_t[count]();
    if (pixels == nullptr)
        return;
    width = newWidth;
    height = newHeight;
}

void D3DTestImage::Free()
{
    delete[] pixels;
    pixels = nullptr;
    width = 0;
    height = 0;
}

void D3DTestImage::FillRect(int start, int rows, int length, std::uint32_t color)
{
    const long long total = static_cast<long long>(width) * height;
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i < length; ++i)
        {
            const long long at = static_cast<long long>(start) + static_cast<long long>(r) * width + i;
            if (at >= 0 && at < total)
                pixels[at] = color;
        }
}

void D3DTestImage::FillStripes()
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] = (x % 2) != 0 ? kOpaqueWhite : kOpaqueBlack;
}

// ---- The tester ----

D3DTester::~D3DTester()
{
    Cleanup();
    testImage.Free();
}

VeskAppBase* D3DTester::App() const
{
    return application != nullptr ? application : gVeskApp;
}

void D3DTester::SetVidMemoryConstraints(int minimum, int recommended)
{
    minVideoMemory = minimum;
    recommendedVideoMemory = recommended;
}

bool D3DTester::Fail(const std::string& text)
{
    failureReason = text;
    return false;
}

bool D3DTester::Warn(const std::string& text)
{
    warning = text;
    return true;
}

void D3DTester::CheckDXError(const char* step, HRESULT result)
{
    if (result < 0)
        throw TestException(std::string("DXError - ") + step + ": " + GetDirectXErrorName(result));
}

void D3DTester::Cleanup()
{
    ReleaseAndClear(directDraw);
    ReleaseAndClear(direct3D);
    ReleaseAndClear(device);
    ReleaseAndClear(renderTarget);
    ReleaseAndClear(texture1);
    ReleaseAndClear(texture2);
    if (registryKey != nullptr)
        RegCloseKey(registryKey);
    registryKey = nullptr;
}

void D3DTester::Run(IDirectDraw7* callerDirectDraw, HWND window)
{
    VeskAppBase* app = App();
    // A played-back demo takes the recorded outcome: nothing is tested or recorded.
    if (app == nullptr || !app->playingDemo)
    {
        resultsPending = false;
        if (TestDevice(callerDirectDraw, window))
            RunRenderTests();
        else if (useRegistry && !resultsPending)
        {
            freshResult = !KeyHasValue("FailureReason");
            resultsPending = true;
        }
        if (resultsPending)
            WriteResults();
        Cleanup();
    }
    if (app != nullptr)
    {
        app->DemoSyncString(failureReason);
        app->DemoSyncString(warning);
        app->DemoSyncBool(freshResult);
    }
}

void D3DTester::OpenRegistryKey()
{
    VeskAppBase* app = App();
    if (app == nullptr || app->registryKey.empty())
        return;
    const std::string path = "SOFTWARE\\" + RemoveTrailingSlash(app->registryKey) + "\\Test3D";
    char noClass[] = "";
    DWORD disposition = 0;
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, noClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, &disposition) == static_cast<LONG>(ERROR_SUCCESS))
        registryKey = key;
}

bool D3DTester::KeyHasValue(const char* name) const
{
    DWORD type = 0;
    DWORD size = 0;
    return registryKey != nullptr && RegQueryValueExA(registryKey, name, nullptr, &type, nullptr, &size) ==
                                         static_cast<LONG>(ERROR_SUCCESS);
}

bool D3DTester::ReadResults()
{
    freshResult = true;
    if (registryKey == nullptr)
        return false;
    auto number = [&](const char* name, DWORD expected) {
        DWORD type = 0;
        DWORD value = 0;
        DWORD size = sizeof(value);
        return RegQueryValueExA(registryKey, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                   static_cast<LONG>(ERROR_SUCCESS) &&
               type == REG_DWORD && size == sizeof(value) && value == expected;
    };
    auto text = [&](const char* name, std::string& out) {
        std::array<char, kTextBuffer> buffer{};
        DWORD type = 0;
        DWORD size = kTextBuffer - 1;
        if (RegQueryValueExA(registryKey, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                             &size) != static_cast<LONG>(ERROR_SUCCESS) ||
            type != REG_SZ)
            return false;
        out.assign(buffer.data(), strnlen(buffer.data(), std::min<DWORD>(size, kTextBuffer - 1)));
        return true;
    };
    if (!number("Version", kRecordVersion) || !number("MinVidMemory", static_cast<DWORD>(minVideoMemory)) ||
        !number("RecVidMemory", static_cast<DWORD>(recommendedVideoMemory)))
        return false;
    std::array<BYTE, kGuidBytes> guid{};
    DWORD type = 0;
    DWORD size = kGuidBytes;
    if (RegQueryValueExA(registryKey, "DisplayGUID", nullptr, &type, guid.data(), &size) !=
            static_cast<LONG>(ERROR_SUCCESS) ||
        size != kGuidBytes || guid != GuidBytes(adapterGuid))
        return false;
    if (!text("FailureReason", failureReason) || !text("Warning", warning))
        return false;
    freshResult = false;
    return failureReason.empty();
}

void D3DTester::WriteResults()
{
    if (registryKey == nullptr)
        return;
    auto number = [&](const char* name, DWORD value) {
        RegSetValueExA(registryKey, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    };
    auto text = [&](const char* name, const std::string& value) {
        RegSetValueExA(registryKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
    };
    number("Version", kRecordVersion);
    number("MinVidMemory", static_cast<DWORD>(minVideoMemory));
    number("RecVidMemory", static_cast<DWORD>(recommendedVideoMemory));
    const std::array<BYTE, kGuidBytes> guid = GuidBytes(adapterGuid);
    RegSetValueExA(registryKey, "DisplayGUID", 0, REG_BINARY, guid.data(), kGuidBytes);
    text("FailureReason", failureReason);
    text("Warning", warning);
}

bool D3DTester::GetAdapterIdentifierD3D8(GUID& deviceIdentifier, std::string& driverName,
                                         std::string& descriptionText)
{
    gD3D8Library = nullptr;
    gD3D8 = nullptr;
    bool filled = false;
    gD3D8Library = LoadLibraryA("d3d8.dll");
    if (gD3D8Library != nullptr)
    {
        auto create = reinterpret_cast<Direct3DCreate8Func>(GetProcAddress(gD3D8Library, "Direct3DCreate8"));
        gD3D8 = create != nullptr ? create(D3D_SDK_VERSION_8) : nullptr;
        D3DADAPTER_IDENTIFIER8 identifier{};
        if (gD3D8 != nullptr &&
            SUCCEEDED(gD3D8->GetAdapterIdentifier(D3DADAPTER_DEFAULT, D3DENUM_NO_WHQL_LEVEL, &identifier)))
        {
            deviceIdentifier = identifier.DeviceIdentifier;
            driverName.assign(identifier.Driver, strnlen(identifier.Driver, sizeof(identifier.Driver)));
            descriptionText.assign(identifier.Description,
                                   strnlen(identifier.Description, sizeof(identifier.Description)));
            filled = true;
        }
    }
    if (gD3D8 != nullptr)
        gD3D8->Release();
    if (gD3D8Library != nullptr)
        FreeLibrary(gD3D8Library);
    gD3D8 = nullptr;
    gD3D8Library = nullptr;
    return filled;
}

void D3DTester::ReadDriverYear()
{
    driverYear = 0;
    std::string file = driver;
    if (file.find_first_of("/\\") == std::string::npos)
    {
        std::array<char, 4096> folder{};
        const UINT length = GetSystemDirectoryA(folder.data(), static_cast<UINT>(folder.size()));
        if (length == 0 || length >= folder.size())
            return;
        file = std::string(folder.data(), length) + "\\" + driver;
    }
    HANDLE handle =
        CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return;
    FILETIME written;
    SYSTEMTIME date;
    if (GetFileTime(handle, nullptr, nullptr, &written) && FileTimeToSystemTime(&written, &date))
        driverYear = date.wYear;
    CloseHandle(handle);
}

bool D3DTester::IsAdapterAllowed(const std::string& adapter)
{
    bool exists = false;
    if (ListMatches("vhwb.dat", adapter, exists))
        return false;
    const bool allowed = ListMatches("vhw.dat", adapter, exists);
    if (exists)
        return allowed;
    if (driverYear >= kGoodDriverYear)
        return true;
    return ContainsIgnoringCase(adapter, "nvidia") || ContainsIgnoringCase(adapter, "radeon") ||
           ContainsIgnoringCase(adapter, "ati ");
}

bool D3DTester::TestDevice(IDirectDraw7* callerDirectDraw, HWND window)
{
    Cleanup();
    driverYear = 0;
    try
    {
        if (useRegistry)
            OpenRegistryKey();
        if (callerDirectDraw != nullptr)
        {
            directDraw = callerDirectDraw;
            directDraw->AddRef();
        }
        else
        {
            HMODULE library = GetModuleHandleA("ddraw.dll");
            auto create =
                library != nullptr
                    ? reinterpret_cast<DirectDrawCreateExFunc>(GetProcAddress(library, "DirectDrawCreateEx"))
                    : nullptr;
            if (create == nullptr)
                return Fail("No DirectDrawCreateEx");
            void* object = nullptr;
            CheckDXError("DirectDrawCreateEx", create(nullptr, &object, IID_IDirectDraw7, nullptr));
            directDraw = static_cast<IDirectDraw7*>(object);
        }

        if (!GetAdapterIdentifierD3D8(adapterGuid, driver, description))
        {
            DDDEVICEIDENTIFIER2 identifier;
            CheckDXError("GetDeviceIdentifier", directDraw->GetDeviceIdentifier(&identifier, 0));
            adapterGuid = identifier.guidDeviceIdentifier;
            driver.assign(identifier.szDriver, strnlen(identifier.szDriver, sizeof(identifier.szDriver)));
            description.assign(identifier.szDescription,
                               strnlen(identifier.szDescription, sizeof(identifier.szDescription)));
        }

        // The video memory the adapter reports, with the desktop's share added back. Its warnings
        // are kept through the rest of the test (which starts from empty texts), so that a machine
        // short of memory is told so.
        std::string memoryWarning;
        DDSCAPS2 caps;
        caps.dwCaps = DDSCAPS_VIDEOMEMORY;
        DWORD total = 0;
        DWORD free = 0;
        const HRESULT memory = directDraw->GetAvailableVidMem(&caps, &total, &free);
        if (FAILED(memory))
        {
            memoryWarning = StrFormat("GetAvailableVidMem failed: %s", GetDirectXErrorName(memory).c_str());
        }
        else
        {
            const DesktopMode desktop = GetDesktopMode();
            const unsigned megabytes =
                (static_cast<unsigned>(total) + static_cast<unsigned>(desktop.width) * desktop.height *
                                                    static_cast<unsigned>(desktop.bitsPerPixel / 8)) >>
                kMegabyteShift;
            if (megabytes < static_cast<unsigned>(std::max(minVideoMemory, 0)))
                return Fail("Not enough video memory.");
            if (megabytes < static_cast<unsigned>(std::max(recommendedVideoMemory, 0)))
                memoryWarning = "Low video memory.";
        }
        Warn(memoryWarning);

        if (useRegistry)
        {
            if (ReadResults())
                return false;
            resultsPending = true;
        }
        failureReason.clear();
        warning = memoryWarning;

        ReadDriverYear();
        if (!IsAdapterAllowed(description))
            Warn(StrFormat("Unsupported video card: %s", description.c_str()));

        CheckDXError("QueryInterface IID_IDirect3D7",
                     directDraw->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&direct3D)));
        CheckDXError("SetCooperativeLevel", directDraw->SetCooperativeLevel(window, DDSCL_NORMAL));

        DDSURFACEDESC2 desc;
        desc.dwSize = kDDSurfaceDesc2Size;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
        desc.dwWidth = desc.dwHeight = kTargetSide;
        CheckDXError("CreateSurface (Primary)", directDraw->CreateSurface(&desc, &renderTarget, nullptr));
        testImage.Create(static_cast<int>(kTargetSide), static_cast<int>(kTargetSide));
        CheckDXError("CreateDevice", direct3D->CreateDevice(IID_IDirect3DHALDevice, renderTarget, &device));

        int formats = 0;
        CheckDXError("EnumTextureFormats", device->EnumTextureFormats(&CollectFormats, &formats));
        if (!(formats & kTextureA8R8G8B8))
            Warn("A8R8G8B8 texture format not supported.");
        if (!(formats & (kTextureA8R8G8B8 | kTextureA4R4G4B4)))
            return Fail("A4R4G4B4 and A8R8G8B8 texture formats not supported.");
        textureFormat = (formats & kTextureA8R8G8B8) ? kTextureA8R8G8B8 : kTextureA4R4G4B4;

        DDSURFACEDESC2 tex;
        tex.dwSize = kDDSurfaceDesc2Size;
        tex.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        tex.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
        tex.ddsCaps.dwCaps2 = DDSCAPS2_D3DTEXTUREMANAGE;
        tex.dwWidth = tex.dwHeight = kTextureSide;
        tex.ddpfPixelFormat = D3DInterface::TextureFormatToPixelFormat(textureFormat);
        CheckDXError("CreateSurface (TextureSurface1)", directDraw->CreateSurface(&tex, &texture1, nullptr));
        CheckDXError("CreateSurface (TextureSurfacd2)", directDraw->CreateSurface(&tex, &texture2, nullptr));
        return true;
    }
    catch (const TestException& e)
    {
        return Fail(e.mText);
    }
}

// ---- Render tests ----

bool D3DTester::RunRenderTests()
{
    return TestAlphaBlend() && TestAdditiveBlend() && TestAlphaAddBlend() && TestAlphaModulatedBlend() &&
           TestClipping();
}

template <typename Draw> bool D3DTester::RenderTest(DWORD sourceBlend, DWORD destBlend, Draw draw)
{
    bool inScene = false;
    try
    {
        device->BeginScene();
        inScene = true;
        CheckDXError("Clear", device->Clear(0, nullptr, D3DCLEAR_TARGET, kOpaqueBlack, 1.0f, 0));
        CheckDXError("D3DRENDERSTATE_ALPHABLENDENABLE, TRUE",
                     device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE));
        CheckDXError(sourceBlend == D3DBLEND_SRCALPHA ? "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA"
                                                      : "D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE",
                     device->SetRenderState(D3DRENDERSTATE_SRCBLEND, sourceBlend));
        CheckDXError(destBlend == D3DBLEND_INVSRCALPHA ? "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA"
                                                       : "D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE",
                     device->SetRenderState(D3DRENDERSTATE_DESTBLEND, destBlend));
        CheckDXError("D3DRENDERSTATE_CULLMODE, D3DCULL_NONE",
                     device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE));
        draw();
        inScene = false;
        device->EndScene();
        CopyPrimary();
        return true;
    }
    catch (const TestException& e)
    {
        if (inScene)
            device->EndScene();
        return Fail(e.mText);
    }
}

bool D3DTester::JudgeBlock(std::uint32_t expected, const char* failure, const char* notUniform)
{
    int wrong = 0;
    const bool uniform = CheckUniformBlock(expected, wrong);
    if (wrong > 0)
        return Fail(failure);
    if (!uniform)
        return Warn(notUniform);
    return true;
}

bool D3DTester::TestAlphaBlend()
{
    D3DTestImage image;
    image.Create(kTextureSide, kTextureSide);
    if (!RenderTest(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, [&] {
            image.FillRect(0, kTextureSide, kTextureSide, 0xFF0000FF);
            DrawImage(image, 0, 0, 0xFFFFFFFF);
            image.FillRect(0, kTextureSide, kTextureSide, 0x80FF0000);
            DrawImage(image, 0, 0, 0xFFFFFFFF);
        }))
        return false;
    return JudgeBlock(0x7F007F, "Alpha blend Not Supported", "Alpha blend test not uniform.");
}

bool D3DTester::TestAdditiveBlend()
{
    D3DTestImage image;
    image.Create(kTextureSide, kTextureSide);
    if (!RenderTest(D3DBLEND_ONE, D3DBLEND_ONE, [&] {
            image.FillRect(0, kTextureSide, kTextureSide, 0xFF404040);
            DrawImage(image, 0, 0, 0xFFFFFFFF);
            DrawImage(image, 0, 0, 0xFFFFFFFF);
        }))
        return false;
    return JudgeBlock(0x808080, "Additive blend not supported.", "Additive blend test not uniform.");
}

bool D3DTester::TestAlphaAddBlend()
{
    D3DTestImage image;
    image.Create(kTextureSide, kTextureSide);
    if (!RenderTest(D3DBLEND_SRCALPHA, D3DBLEND_ONE, [&] {
            image.FillRect(0, kTextureSide, kTextureSide, 0xFF404040);
            DrawImage(image, 0, 0, 0xFFFFFFFF);
            image.FillRect(0, kTextureSide, kTextureSide, 0x80808080);
            DrawImage(image, 0, 0, 0xFFFFFFFF);
        }))
        return false;
    return JudgeBlock(0x808080, "AlphaAdd blend not supported.", "AlphaAdd blend test not uniform.");
}

bool D3DTester::TestAlphaModulatedBlend()
{
    D3DTestImage image;
    image.Create(kTextureSide, kTextureSide);
    if (!RenderTest(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, [&] {
            // The texture's alpha is multiplied by the diffuse alpha.
            CheckDXError("D3DTSS_ALPHAOP, D3DTOP_MODULATE",
                         device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE));
            image.FillRect(0, kTextureSide, kTextureSide, 0xFF0000FF);
            DrawImage(image, 0, 0, 0xFFFFFFFF);
            image.FillRect(0, kTextureSide, kTextureSide, 0xFFFF0000);
            DrawImage(image, 0, 0, 0x80FFFFFF);
        }))
        return false;
    return JudgeBlock(0x7F007F, "AlphaModulated blend not supported.",
                      "AlphaModulated blend test not uniform.");
}

bool D3DTester::TestClipping()
{
    D3DTestImage image;
    image.Create(kTextureSide, kTextureSide);
    image.FillStripes();
    if (!RenderTest(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, [&] { DrawImage(image, -2, -2, 0xFFFFFFFF); }))
        return false;
    if (CountStripeErrors() > 0)
        Warn("Clip problem detected.");
    return true;
}

void D3DTester::DrawImage(const D3DTestImage& image, int x, int y, D3DCOLOR diffuse)
{
    for (int pieceY = 0; pieceY < image.height; pieceY += kTextureSide)
        for (int pieceX = 0; pieceX < image.width; pieceX += kTextureSide)
            DrawTexturedPiece(image, pieceX, pieceY, x + pieceX, y + pieceY, diffuse);
}

void D3DTester::DrawTexturedPiece(const D3DTestImage& image, int pieceX, int pieceY, int x, int y,
                                  D3DCOLOR diffuse)
{
    const int width = std::min(kTextureSide, image.width - pieceX);
    const int height = std::min(kTextureSide, image.height - pieceY);
    DDSURFACEDESC2 locked;
    locked.dwSize = kDDSurfaceDesc2Size;
    CheckDXError("Lock Texture", texture1->Lock(nullptr, &locked, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr));
    auto* rows = static_cast<std::uint8_t*>(locked.lpSurface);
    const bool wide = textureFormat == kTextureA8R8G8B8;
    const int bytes = wide ? 4 : 2;
    if (width < kTextureSide || height < kTextureSide)
        for (int row = 0; row < kTextureSide; ++row)
            std::memset(rows + static_cast<std::ptrdiff_t>(row) * locked.lPitch, 0,
                        static_cast<std::size_t>(kTextureSide) * bytes);
    for (int row = 0; row < height; ++row)
    {
        const std::uint32_t* from =
            image.pixels + static_cast<std::size_t>(pieceY + row) * image.width + pieceX;
        std::uint8_t* to = rows + static_cast<std::ptrdiff_t>(row) * locked.lPitch;
        for (int i = 0; i < width; ++i)
        {
            const std::uint32_t p = from[i];
            if (wide)
            {
                std::memcpy(to + 4 * i, &p, 4);
                continue;
            }
            const auto q = static_cast<std::uint16_t>(((p >> 16) & 0xF000) | ((p >> 12) & 0x0F00) |
                                                      ((p >> 8) & 0x00F0) | ((p >> 4) & 0x000F));
            std::memcpy(to + 2 * i, &q, 2);
        }
    }
    CheckDXError("Texture Unlock", texture1->Unlock(nullptr));

    CheckDXError("SetTexture theTexture", device->SetTexture(0, texture1));
    const float x0 = static_cast<float>(x) - 0.5f;
    const float y0 = static_cast<float>(y) - 0.5f;
    const float x1 = x0 + kTextureSide;
    const float y1 = y0 + kTextureSide;
    const D3DTLVERTEX strip[4] = {
        {x0, y0, 0.0f, 1.0f, diffuse, 0, 0.0f, 0.0f},
        {x0, y1, 0.0f, 1.0f, diffuse, 0, 0.0f, 1.0f},
        {x1, y0, 0.0f, 1.0f, diffuse, 0, 1.0f, 0.0f},
        {x1, y1, 0.0f, 1.0f, diffuse, 0, 1.0f, 1.0f},
    };
    CheckDXError("DrawPrimitive",
                 device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, strip, 4, D3DDP_WAIT));
    CheckDXError("SetTexture NULL", device->SetTexture(0, nullptr));
}

void D3DTester::CopyPrimary()
{
    DDSURFACEDESC2 locked;
    locked.dwSize = kDDSurfaceDesc2Size;
    CheckDXError("CopyPrimary Lock", renderTarget->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr));
    const DWORD depth = locked.ddpfPixelFormat.dwRGBBitCount;
    if (depth == 32)
        ReadSurface32(testImage, locked);
    else if (depth == 16)
        ReadSurface16(testImage, locked);
    renderTarget->Unlock(nullptr);
    if (depth == 24)
        throw TestException("Can't test 24-bit mode.");
    if (depth != 32 && depth != 16)
        throw TestException("Invalid Color Depth");
}

void D3DTester::ReadSurface32(D3DTestImage& image, const DDSURFACEDESC2& surface)
{
    ReadSurface<std::uint32_t>(image, surface);
}

void D3DTester::ReadSurface16(D3DTestImage& image, const DDSURFACEDESC2& surface)
{
    ReadSurface<std::uint16_t>(image, surface);
}

bool D3DTester::CheckUniformBlock(std::uint32_t expected, int& wrong) const
{
    wrong = 0;
    if (testImage.pixels == nullptr || testImage.width < kBlockSide || testImage.height < kBlockSide)
    {
        wrong = kBlockSide * kBlockSide;
        return false;
    }
    bool uniform = true;
    const std::uint32_t first = testImage.pixels[0];
    for (int y = 0; y < kBlockSide; ++y)
        for (int x = 0; x < kBlockSide; ++x)
        {
            const std::uint32_t p = testImage.pixels[static_cast<std::size_t>(y) * testImage.width + x];
            wrong += ColorDistance(p, expected) > kColorTolerance ? 1 : 0;
            uniform = uniform && p == first;
        }
    return uniform;
}

int D3DTester::CountStripeErrors() const
{
    if (testImage.pixels == nullptr || testImage.width < kStripeSide || testImage.height < kStripeSide)
        return kStripeSide * kStripeSide;
    int errors = 0;
    for (int y = 0; y < kStripeSide; ++y)
        for (int x = 0; x < kStripeSide; ++x)
        {
            const std::uint32_t expected = (x % 2) != 0 ? 0xFFFFFF : 0x000000;
            const std::uint32_t p = testImage.pixels[static_cast<std::size_t>(y) * testImage.width + x];
            errors += ColorDistance(p, expected) > kColorTolerance ? 1 : 0;
        }
    return errors;
}

} // namespace Vesk
