// Writing the program's own text files.
#include "engine/core/TextFile.h"

#include "engine/core/FileSystem.h"
#include "framework/util/Common.h"
#include "framework/util/Debug.h"

// Runs a caller's line writer against a file opened for replacement and turns a failure, whether
// thrown or reported by the close, into false plus a line of debugger output. The two filters drop
// characters that would not read back, and AttributeText applies them before it escapes the rest.
bool WriteTextFile(const String& path, const char16_t* what,
                   const std::function<void(Platform::HANDLE file)>& write)
{
    if (path.empty())
    {
        Vesk::OutputDebug(u"The %s has no path to be written to\n", what);
        Platform::SetLastError(Platform::ERROR_PATH_NOT_FOUND);
        return false;
    }
    // Set before the try, so the handler has a defined handle to give up even when the open itself
    // throws.
    Platform::HANDLE file = Platform::INVALID_HANDLE_VALUE;
    try
    {
        OpenFileForWrite(path, file);
        write(file);
    }
    catch (...)
    {
        // Giving the file up must not lose why it failed: the caller tells the player.
        const Platform::DWORD reason = Platform::GetLastError();
        AbandonFileHandle(file);
        Platform::SetLastError(reason);
        Vesk::OutputDebug(u"Could not write the %s %s; the previous file is kept\n", what, path.c_str());
        return false;
    }
    // The close is what replaces the old file, so its result decides success even after every line
    // went out.
    if (!CloseFileHandle(file))
    {
        Vesk::OutputDebug(u"Could not put the %s %s in place; the previous file is kept\n", what,
                          path.c_str());
        return false;
    }
    return true;
}

bool IsStorableCharacter(char16_t c)
{
    constexpr char16_t kCarriageReturn = 13;
    constexpr char16_t kByteOrderMark = 0xFEFF;
    return c != 0 && c != kCarriageReturn && c != kByteOrderMark && c != 0xFFFE && c != 0xFFFF;
}

String StorableText(const String& text)
{
    String clean;
    clean.reserve(text.size());
    for (char16_t c : text)
    {
        if (IsStorableCharacter(c))
            clean += c;
    }
    return clean;
}

String AttributeText(const String& text)
{
    return Vesk::XMLEncodeString(StorableText(text));
}
