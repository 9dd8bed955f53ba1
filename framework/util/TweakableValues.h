// Tweakable debug values: constants of the running program that a developer changes by editing
// the source and pressing Alt+R (with the debug keys on). A constant is written M(literal) (or
// M1( to M9(, see Tweakable.h); in builds for development each such call has a descriptor that
// names its source file and place, and every descriptor of the program sits in one static
// table that the linker gathers. A reload re-reads each source file that holds a constant
// already used, parses the literal of every call again and keeps the value in the call's
// holder, which the constant then reads. The source files must be where the build saw them, so
// this works on the machine that built the program only.
//
// Main thread only; no lock. Player's builds have no descriptors and reload nothing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Vesk
{

// The value of a reloaded call: valid once its literal was parsed.
struct TweakableHolder
{
    bool valid = false;
    int intValue = 0;
    double doubleValue = 0.0;
    std::string stringValue;
};

// The descriptor of one call, made at compile time.
struct TweakableDescriptor
{
    // Non-zero while the constant is unused; 0 once its holder is attached.
    unsigned char unused;
    TweakableHolder* holder;
    const char* file;
    // Orders the calls of one line (their column); the line is the call's.
    int ordering;
    int line;
};

// The literal right after a call's '(' (parsing stops at the closing ')'). Each answers whether
// the text is that kind of literal; on failure the value is left 0 or empty.
bool ParseTweakableString(const char* text, std::string& value);
bool ParseTweakableInt(const char* text, int& value);
bool ParseTweakableDouble(const char* text, double& value);

// The calls of a program, by source file, and the reload over them.
class TweakableValueTable
{
public:
    // programFile: the program's own file, whose last-write time is the first "latest file
    // time" (sources older than the program never count as changed).
    TweakableValueTable(std::vector<TweakableDescriptor*> descriptors, std::string programFile);

    // True when at least one parsed file was written after the latest file time seen so far.
    // A file that cannot be opened or a literal that cannot be parsed stops the reload with an
    // error box ("MODVAL ERROR"); when no file changed a warning box lists the files parsed.
    bool Reload();
    // Attaches the descriptor's holder (once) and marks its file as used.
    TweakableHolder* Use(TweakableDescriptor& descriptor);

private:
    struct Entry
    {
        int line = 0;
        // Every descriptor of the place (an inline function or a template has one per copy).
        std::vector<TweakableDescriptor*> descriptors;
    };
    struct FileRecord
    {
        bool inUse = false;
        // By (line, ordering): the calls in source order.
        std::map<std::pair<int, int>, Entry> entries;
    };

    void FindDescriptors();
    bool ParseFile(const std::string& path, FileRecord& record);
    bool TakeCall(FileRecord& record, std::map<std::pair<int, int>, Entry>::iterator& cursor, int lineNumber,
                  const std::string& path, const char* literal);

    std::vector<TweakableDescriptor*> mDescriptors;
    std::string mProgramFile;
    bool mFound = false;
    std::int64_t mLatestFileTime = 0;
    std::map<std::string, FileRecord> mFiles;
};

// The process's own table over every descriptor of the program.
TweakableValueTable& GetTweakableValues();
// The process's reload (the Alt+R debug key); in player's builds it finds no file to read.
bool ReloadTweakableValues();
TweakableHolder* UseTweakableValue(TweakableDescriptor& descriptor);

} // namespace Vesk
