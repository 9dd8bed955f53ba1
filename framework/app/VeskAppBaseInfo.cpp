// The product version of a file, opening addresses in the browser, the crash information, the
// custom cursor image, and the two debugging aids: the screenshot and the image dump.
#include "framework/app/VeskAppBase.h"

#include "framework/files/PakInterface.h"
#include "framework/util/CriticalSection.h"
#include "graphics/display/D3DInterface.h"
#include "graphics/display/DDInterface.h"
#include "graphics/imagefiles/ImageLib.h"
#include "graphics/images/DDImage.h"
#include "platform/files/Files.h"
#include "platform/libraries/Library.h"
#include "platform/shell/Shell.h"
#include "platform/system/Clock.h"
#include "platform/window/MessageBox.h"
#include "platform/window/WindowMessages.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace Vesk
{

namespace
{

using GetFileVersionInfoSizeFunc = Platform::DWORD (*)(const char*, Platform::DWORD*);
using GetFileVersionInfoFunc = Platform::BOOL (*)(const char*, Platform::DWORD, Platform::DWORD, void*);
using VerQueryValueFunc = Platform::BOOL (*)(const void*, const char*, void**, Platform::UINT*);

// The product version in the US English string tables, Unicode and Western code pages.
const char* const kProductVersionUnicode = "\\StringFileInfo\\040904B0\\ProductVersion";
const char* const kProductVersionWestern = "\\StringFileInfo\\040904E4\\ProductVersion";

// The shell's results above this mean that it took the address.
constexpr std::intptr_t kShellSucceeded = 32;

constexpr Platform::DWORD kSecondsPerHour = 3600;
constexpr Platform::DWORD kSecondsPerMinute = 60;
constexpr Platform::DWORD kMillisecondsPerSecond = 1000;

// A crash's demo file is read whole; nothing the recorder writes comes near this.
constexpr std::int32_t kMaxBufferFileBytes = 256 * 1024 * 1024;

const char* const kScreenshotFolder = "_screenshots";
// Both names a new screenshot and picks out the earlier ones when they are numbered, so changing
// it starts the numbering again from 1.
const char* const kScreenshotStem = "image";
const char* const kDumpFolder = "_dump";
// IsDumpFile compares this with a name turned to lower case, so it has to stay in lower case
// itself.
const char* const kDumpList = "imagelist.html";

} // namespace

// Reads the version through functions looked up by name in versionModule. The result is an empty
// string when the functions, the version block or both string tables are missing, so a caller
// can't tell these cases apart.
std::string VeskAppBase::GetProductVersion(const std::string& path)
{
    // The lookup is made once, and its failure is remembered too: a versionModule set after the
    // first call is not looked at.
    if (!mVersionFunctionsLooked)
    {
        mVersionFunctionsLooked = true;
        if (versionModule != nullptr)
        {
            mGetFileVersionInfoSize = Platform::GetProcAddress(versionModule, "GetFileVersionInfoSizeA");
            mGetFileVersionInfo = Platform::GetProcAddress(versionModule, "GetFileVersionInfoA");
            mVerQueryValue = Platform::GetProcAddress(versionModule, "VerQueryValueA");
        }
    }
    if (mGetFileVersionInfoSize == nullptr || mGetFileVersionInfo == nullptr || mVerQueryValue == nullptr)
        return std::string();

    // The addresses are stored without a type, so these casts must agree with the real signatures;
    // the compiler cannot check them.
    auto getSize = reinterpret_cast<GetFileVersionInfoSizeFunc>(mGetFileVersionInfoSize);
    auto getInfo = reinterpret_cast<GetFileVersionInfoFunc>(mGetFileVersionInfo);
    auto queryValue = reinterpret_cast<VerQueryValueFunc>(mVerQueryValue);

    // The size call wants somewhere to put a handle, but the value has no further use; the read
    // below passes 0 in its place.
    Platform::DWORD handle = 0;
    Platform::DWORD size = getSize(path.c_str(), &handle);
    if (size == 0)
        return std::string();
    std::vector<char> block(size);
    if (!getInfo(path.c_str(), 0, size, block.data()))
        return std::string();
    // The first table that answers wins, so the Unicode one is preferred when a file has both.
    for (const char* query : {kProductVersionUnicode, kProductVersionWestern})
    {
        // The query makes this point into the block rather than at memory of its own. The text is
        // therefore copied into the returned string before the block is destroyed.
        void* text = nullptr;
        Platform::UINT length = 0;
        if (queryValue(block.data(), query, &text, &length) && text != nullptr)
            return std::string(static_cast<const char*>(text));
    }
    return std::string();
}

// True means that the shell took the address, or that the same address is already being opened. It
// does not mean that the browser has shown it: urlOpening stays set until URLOpenSucceeded or
// URLOpenFailed clears it, and the requested shutdown waits for URLOpenSucceeded.
bool VeskAppBase::OpenURL(const std::string& address, bool shutdownAfter)
{
    // A repeated request for the pending address starts no second browser, and its shutdownAfter
    // is ignored: the first request's choice stands. A different address goes ahead and replaces
    // the pending one.
    if (urlOpening && url == address)
        return true;
    // The request is recorded before anything is tried, because both failure paths below end in
    // URLOpenFailed, which must find the flag set in order to clear it.
    shutdownAfterUrl = shutdownAfter;
    urlOpening = true;
    url = address;
    urlOpenTick = Platform::GetTickCount();
    // Only web addresses reach the browser: anything else could name a program or a file.
    if (!Platform::IsWebAddress(address))
    {
        MsgBoxW(GetString("URL_NOT_OPENED", u"Only web addresses (http or https) can be opened: ") +
                    StringToWString(address),
                title, Platform::MB_OK | Platform::MB_ICONERROR);
        URLOpenFailed(address);
        return false;
    }
    if (Platform::ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, Platform::SW_SHOWNORMAL) >
        kShellSucceeded)
        return true;
    URLOpenFailed(address);
    return false;
}

// Clears the flag and leaves url as it is. OpenURL tests both, so the same address can be tried
// again straight away.
void VeskAppBase::URLOpenFailed(const std::string& /*address*/)
{
    urlOpening = false;
}

// Carries out the shutdown that OpenURL was asked for. The flag is cleared first, so the request
// no longer counts as pending when Shutdown runs.
void VeskAppBase::URLOpenSucceeded(const std::string& /*address*/)
{
    urlOpening = false;
    if (shutdownAfterUrl)
        Shutdown();
}

void VeskAppBase::HandleCrash()
{
    SetMusicVolume(0.0);
    HideMainWindow();
    crashed = true;
    EnforceCursor();
}

std::string VeskAppBase::GetCrashInfoText()
{
    // Unsigned subtraction keeps the difference right when the tick counter wraps once between the
    // two readings. For example, 3725000 ms gives 3725 seconds, printed as 01:02:05: 3725 / 3600 =
    // 1, 62 % 60 = 2 and 3725 % 60 = 5.
    Platform::DWORD seconds = (Platform::GetTickCount() - timeLoaded) / kMillisecondsPerSecond;
    std::string text;
    text += "Product: " + productName + "\r\n";
    text += "Version: " + productVersion + "\r\n";
    text += StrFormat("Time Loaded: %02u:%02u:%02u\r\n", seconds / kSecondsPerHour,
                      (seconds / kSecondsPerMinute) % kSecondsPerMinute, seconds % kSecondsPerMinute);
    text += std::string("Fullscreen: ") + (isWindowed ? "No" : "Yes") + "\r\n";
    text += StrFormat("Primary ThreadId: %X\r\n", static_cast<unsigned>(primaryThreadId));
    return text;
}

// ---- Files of the crash report and the cursor ----

bool VeskAppBase::ReadBufferFromFile(const std::string& fileName, Buffer& buffer)
{
    // The file is opened through the pak layer, and every way out after this point passes the one
    // PakFClose below.
    PakFile* file = PakFOpen(fileName.c_str(), "rb");
    if (file == nullptr)
        return false;
    // The size is found by seeking to the end. Each later step runs only while ok holds, so a
    // failure skips the rest but still reaches the close.
    bool ok = PakFSeek(file, 0, SEEK_END) == 0;
    const std::int32_t size = ok ? PakFTell(file) : -1;
    // The size is checked before the memory is allocated. The upper limit also keeps the
    // conversion to int below within range.
    ok = ok && size >= 0 && size <= kMaxBufferFileBytes && PakFSeek(file, 0, SEEK_SET) == 0;
    std::vector<std::uint8_t> bytes(ok ? static_cast<std::size_t>(size) : 0);
    ok = ok && PakFRead(bytes.data(), 1, size, file) == static_cast<std::size_t>(size);
    PakFClose(file);
    if (!ok)
        return false;
    // The caller's buffer is touched only after the whole file has been read, so a failed read
    // leaves its old contents in place.
    buffer.Clear();
    buffer.WriteBytes(bytes.data(), static_cast<int>(bytes.size()));
    return true;
}

// Numbers outside 0 to kCursorCount - 1 are ignored. After a change EnforceCursor runs at once,
// rather than leaving the new image to wait for the next cursor update.
void VeskAppBase::SetCursorImage(int number, Image* image)
{
    if (number < 0 || number >= kCursorCount)
        return;
    cursorImages[number] = image;
    EnforceCursor();
}

// ---- The screenshot ----

std::string VeskAppBase::TakeScreenshot()
{
    if (display == nullptr || display->drawSurface == nullptr)
        return std::string();
    // The name is joined on without a separator, so GetAppDataFolder has to end in one for this to
    // be a folder inside it.
    std::string folder = GetAppDataFolder() + kScreenshotFolder;
    CreateFolderPath(folder);
    folder += "\\";

    // The numbering comes from the files there, so it goes on across runs.
    int highest = 0;
    Platform::WIN32_FIND_DATAA entry;
    Platform::HANDLE search = Platform::FindFirstFileA((folder + "*.png").c_str(), &entry);
    if (search != Platform::INVALID_HANDLE_VALUE)
    {
        do
        {
            // Names that don't fit the pattern give a negative number and lose to the 0 that
            // highest starts from. With image3.png and image7.png present the new file is
            // image8.png: gaps are not filled. An empty folder gives image1.png.
            highest = std::max(highest, NumberInFileName(entry.cFileName, kScreenshotStem, ".png"));
        } while (Platform::FindNextFileA(search, &entry));
        Platform::FindClose(search);
    }
    const std::string name = folder + kScreenshotStem + StrFormat("%d.png", highest + 1);

    // Declared outside the locked block so that the slow PNG encoding works on a private copy
    // after the display lock has been released.
    ImageLib::Image picture;
    {
        // The surface is read back through an image of its own while the display goes without
        // it; the copy lets go of it before the display has it back.
        CriticalSectionLock lock(display->displayLock);
        Platform::IDirectDrawSurface* surface = display->drawSurface;
        display->drawSurface = nullptr;
        {
            // The inner scope matters: the copy is destroyed before drawSurface is set again, so
            // the image and the display don't hold the surface at the same time.
            DDImage copy(display);
            copy.SetSurface(surface);
            const std::uint32_t* bits = copy.GetBits();
            if (bits != nullptr && picture.Create(copy.mWidth, copy.mHeight))
                std::copy(bits, bits + static_cast<std::size_t>(copy.mWidth) * copy.mHeight,
                          picture.GetBits());
            copy.DeleteSurface();
        }
        display->drawSurface = surface;
    }
    // Without readable pixels, or without memory for them, the picture has no bits; nothing is
    // written then and the caller gets an empty name.
    const bool written = picture.GetBits() != nullptr && ImageLib::SavePng(name, picture);
    // The time spent writing is not caught up.
    ClearUpdateBacklog();
    return written ? name : std::string();
}

// ---- The image dump ----

namespace
{

// What one image holds, in bytes, part by part (0 for a part it does not have).
struct ImageAllocation
{
    // Stays null in the record that DumpImages uses to add up the totals.
    MemoryImage* image = nullptr;
    long long bits = 0;
    long long surface = 0;
    long long palette = 0;
    long long texture = 0;
    int textureFormat = 0;
    long long premultiplied = 0;
    long long normalRuns = 0;
    long long additiveRuns = 0;

    // Sums the byte counts; textureFormat is a code, not a size, and is left out.
    long long Total() const
    {
        return bits + surface + palette + texture + premultiplied + normalRuns + additiveRuns;
    }
};

constexpr long long kPaletteBytes = 1024;
constexpr int kThumbnailSize = 64;

// Apart from the texture, whose size its TextureSet records, the parts are worked out from the
// image's dimensions and are not the sizes of actual allocations.
ImageAllocation MeasureImage(MemoryImage* image)
{
    ImageAllocation a;
    a.image = image;
    // The first factor is widened before the multiplication, so a large image doesn't overflow
    // int. A negative dimension counts as 0.
    const long long pixels = static_cast<long long>(std::max(image->mWidth, 0)) * std::max(image->mHeight, 0);
    const bool palettized = image->mColorTable != nullptr && image->mColorIndices != nullptr;
    if (image->mBits)
        a.bits = pixels * 4;
    // Only a DDImage has a surface. For another kind of memory image the cast gives null and the
    // size stays 0.
    if (auto* shown = dynamic_cast<DDImage*>(image); shown != nullptr && shown->mSurface != nullptr)
        a.surface = pixels * 4;
    // One byte per pixel for the indices plus the colour table: a 100 x 50 image counts 5000 +
    // 1024 = 6024 bytes.
    if (palettized)
        a.palette = pixels + kPaletteBytes;
    if (image->mTextureData != nullptr)
    {
        // mTextureData carries no type of its own, so this cast relies on whoever fills it storing
        // a TextureSet there.
        const auto* set = static_cast<const TextureSet*>(image->mTextureData);
        a.texture = set->textureMemory;
        a.textureFormat = set->format;
    }
    // A palettized image is counted with premultiplied colours for its table alone, not for each
    // pixel.
    if (image->mPremultipliedBits)
        a.premultiplied = palettized ? kPaletteBytes : pixels * 4;
    if (image->mNormalRunTable)
        a.normalRuns = pixels;
    if (image->mAdditiveRunTable)
        a.additiveRuns = pixels;
    return a;
}

// FormatThousands is given an int, so the amount is clamped first: 3000000000 bytes show as
// 2,147,483,647 instead of wrapping to a negative number.
std::string Thousands(long long bytes)
{
    return WStringToString(
        FormatThousands(static_cast<int>(std::clamp(bytes, 0LL, static_cast<long long>(INT_MAX)))));
}

// A cell of a part: its label and size, or an empty cell when the image does not have it.
std::string PartCell(const char* label, long long bytes, bool present, const char* extra = "")
{
    // Presence is passed apart from the size, so a part that exists with a size of 0 still gets
    // its label.
    if (!present)
        return "<TD>&nbsp;</TD>\n";
    return std::string("<TD>") + label + "<BR>" + Thousands(bytes) + extra + "</TD>\n";
}

std::string FlagCell(bool set, const char* word)
{
    return std::string("<TD>") + (set ? word : "&nbsp;") + "</TD>\n";
}

// Null for a format not listed here, including that of an image without a texture if its 0 matches
// none; the caller then leaves the format line out.
const char* TextureFormatName(int format)
{
    switch (format)
    {
    case kTextureA8R8G8B8:
        return "A8R8G8B8";
    case kTextureA4R4G4B4:
        return "A4R4G4B4";
    case kTextureR5G6B5:
        return "R5G6B5";
    case kTexturePalette8:
        return "Palette8";
    default:
        return nullptr;
    }
}

// Goes through the source once, character by character, so the ampersands it adds are not escaped
// again. Quotes stay as they are: the result is meant for text between tags, not for attribute
// values.
std::string HtmlText(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// The files the dump writes: "imagelist.html", "img" + number + ".png", "thumb" + number + ".jpg".
bool IsDumpFile(const std::string& name)
{
    // Decides what DumpImages may delete, so it must match the names written there and nothing
    // wider. A negative number means that the name doesn't fit.
    return StringToLower(name) == kDumpList || NumberInFileName(name, "img", ".png") >= 0 ||
           NumberInFileName(name, "thumb", ".jpg") >= 0;
}

// A 64 x 64 picture sampled from the pixels: each point takes the source pixel under its centre.
void MakeThumbnail(const std::uint32_t* bits, int width, int height, ImageLib::Image& thumbnail)
{
    if (!thumbnail.Create(kThumbnailSize, kThumbnailSize))
        return;
    std::uint32_t* out = thumbnail.GetBits();
    for (int y = 0; y < kThumbnailSize; ++y)
    {
        // Adding 0.5 aims at the centre of the thumbnail's row, and the result stays below height.
        // With height 128, row 0 reads 64 / 64 = 1 and row 63 reads 8128 / 64 = 127. With height
        // 10, row 63 reads 635 / 64 = 9, and source rows repeat.
        const int sourceY = static_cast<int>((y + 0.5) * height) / kThumbnailSize;
        for (int x = 0; x < kThumbnailSize; ++x)
        {
            const int sourceX = static_cast<int>((x + 0.5) * width) / kThumbnailSize;
            out[y * kThumbnailSize + x] = bits[static_cast<std::size_t>(sourceY) * width + sourceX];
        }
    }
}

} // namespace

// Clears the previous dump, measures the images under the display lock, then writes two pictures
// per image and finally the HTML list. The result is false when the folder can't be used or the
// list can't be written; a picture that fails to save doesn't change it.
bool VeskAppBase::DumpImages()
{
    // Only the dump's own files in its own folder are replaced; a link or a file in the
    // folder's place is never followed or overwritten.
    const std::string folder = GetAppDataFolder() + kDumpFolder;
    const Platform::DWORD attributes = Platform::GetFileAttributesA(folder.c_str());
    auto isOwnFolder = [](Platform::DWORD found) {
        return found != Platform::INVALID_FILE_ATTRIBUTES &&
               (found & Platform::FILE_ATTRIBUTE_DIRECTORY) != 0 &&
               (found & Platform::FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    };
    // Nothing is there yet. The folder is looked at again after its creation, which covers both a
    // failed creation and something else having taken the name.
    if (attributes == Platform::INVALID_FILE_ATTRIBUTES)
    {
        CreateFolderPath(folder);
        if (!isOwnFolder(Platform::GetFileAttributesA(folder.c_str())))
            return false;
    }
    else if (!isOwnFolder(attributes))
    {
        return false;
    }
    else
    {
        Platform::WIN32_FIND_DATAA entry;
        Platform::HANDLE search = Platform::FindFirstFileA((folder + "\\*").c_str(), &entry);
        if (search != Platform::INVALID_HANDLE_VALUE)
        {
            // The names are gathered first and deleted after the search is closed, so the folder
            // doesn't change while it is being listed.
            std::vector<std::string> stale;
            do
            {
                if ((entry.dwFileAttributes & Platform::FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                    IsDumpFile(entry.cFileName))
                    stale.push_back(entry.cFileName);
            } while (Platform::FindNextFileA(search, &entry));
            Platform::FindClose(search);
            // A link among them goes as a link; what it points at stays.
            for (const std::string& name : stale)
                Platform::DeleteFileA((folder + "\\" + name).c_str());
        }
    }

    std::vector<ImageAllocation> images;
    {
        // The loading thread may be adding images meanwhile.
        std::unique_ptr<CriticalSectionLock> lock;
        // Held through a pointer because the lock is conditional: without a display there is none
        // to take. It is released at the end of this block, before any file is written.
        if (display != nullptr)
            lock = std::make_unique<CriticalSectionLock>(display->displayLock);
        for (MemoryImage* image : memoryImages)
            images.push_back(MeasureImage(image));
    }
    // Largest first. The file numbers follow this order, so number 0000 is the image that takes
    // the most memory; equal sizes keep the order of the walk.
    std::stable_sort(images.begin(), images.end(), [](const ImageAllocation& a, const ImageAllocation& b) {
        return a.Total() > b.Total();
    });
    // The same record serves as the sum of each column, and grandTotal is the sum of them all.
    ImageAllocation totals;
    long long grandTotal = 0;
    for (const ImageAllocation& a : images)
    {
        grandTotal += a.Total();
        totals.bits += a.bits;
        totals.palette += a.palette;
        totals.surface += a.surface;
        totals.texture += a.texture;
        totals.premultiplied += a.premultiplied;
        totals.normalRuns += a.normalRuns;
        totals.additiveRuns += a.additiveRuns;
    }

    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char when[64] = {};
    asctime_r(&local, when);

    std::string html = "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>";
    html += when;
    html += "</B></FONT><BR>\n";
    html += "Total Image Allocation: " + Thousands(grandTotal) + " bytes<BR>\n";
    html += "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>\n";
    for (std::size_t i = 0; i < images.size(); ++i)
    {
        const ImageAllocation& a = images[i];
        MemoryImage* image = a.image;
        // Both names come from the row's index, which ties the row to its files: index 12 gives
        // img0012.png and thumb0012.jpg.
        const std::string img = StrFormat("img%04d.png", static_cast<int>(i));
        const std::string thumb = StrFormat("thumb%04d.jpg", static_cast<int>(i));
        const char* formatName = TextureFormatName(a.textureFormat);
        const std::string formatText =
            formatName != nullptr ? std::string("<BR>") + formatName : std::string();
        html += "<TR>\n";
        html += "<TD><A HREF=" + img + "><IMG SRC=" + thumb +
                StrFormat(" WIDTH=%d HEIGHT=%d", kThumbnailSize, kThumbnailSize) + "></A></TD>\n";
        html +=
            "<TD ALIGN=RIGHT>" +
            StrFormat("%d x %d<BR>%s bytes", image->mWidth, image->mHeight, Thousands(a.Total()).c_str()) +
            "</TD>\n";
        html += PartCell("mBits", a.bits, image->mBits != nullptr);
        // The size can stand for presence here, since a palettized image counts at least the bytes
        // of its colour table.
        html += PartCell("Palletized", a.palette, a.palette != 0);
        html += PartCell("DDSurface", a.surface, a.surface != 0);
        html += PartCell("Texture", a.texture, image->mTextureData != nullptr, formatText.c_str());
        html += FlagCell(image->mPaletteBlit, "Volatile");
        html += FlagCell(image->mForcedAlphaFlags, "Forced");
        html += FlagCell(image->mHasPartialAlpha, "HasAlpha");
        html += FlagCell(image->mHasTransparency, "HasTrans");
        html += PartCell("NativeAlpha", a.premultiplied, image->mPremultipliedBits != nullptr);
        html += PartCell("RLAlpha", a.normalRuns, image->mNormalRunTable != nullptr);
        html += PartCell("RLAdditive", a.additiveRuns, image->mAdditiveRunTable != nullptr);
        html += image->mFilePath.empty() ? std::string("<TD>&nbsp;</TD>\n")
                                         : "<TD>" + HtmlText(image->mFilePath) + "</TD>\n";
        html += "</TR>\n";

        // The files of the row, from a copy of the pixels.
        const int width = image->mWidth;
        const int height = image->mHeight;
        // An image without area or pixels keeps its row in the list but gets no files, and its
        // number is not used for another image.
        const std::uint32_t* bits = width > 0 && height > 0 ? image->GetBits() : nullptr;
        if (bits == nullptr)
            continue;
        ImageLib::Image full;
        if (!full.Create(width, height))
            continue;
        std::copy(bits, bits + static_cast<std::size_t>(width) * height, full.GetBits());
        ImageLib::Image thumbnail;
        MakeThumbnail(full.GetBits(), width, height, thumbnail);
        ImageLib::SaveJpeg(folder + "\\" + thumb, thumbnail);
        ImageLib::SavePng(folder + "\\" + img, full);
    }
    // These cells must follow the columns of the rows above: the thumbnail's place holds the
    // label, then come the overall size and the four parts from mBits to Texture.
    html += "<TD>Totals</TD>\n";
    for (long long part : {grandTotal, totals.bits, totals.palette, totals.surface, totals.texture})
        html += "<TD>" + Thousands(part) + "</TD>\n";
    // Empty cells under the four flag columns, Volatile to HasTrans, which have nothing to add up.
    // A flag column added to the rows needs one more here.
    for (int i = 0; i < 4; ++i)
        html += "<TD>&nbsp;</TD>\n";
    for (long long part : {totals.premultiplied, totals.normalRuns, totals.additiveRuns})
        html += "<TD>" + Thousands(part) + "</TD>\n";
    html += "<TD>&nbsp;</TD>\n";
    html += "</TABLE></CENTER></BODY></HTML>\n";
    // The list is written last and replaced as a whole, so a reader doesn't find it half written.
    return Platform::WriteFileAtomically(folder + "\\" + kDumpList, html.data(), html.size());
}

} // namespace Vesk
