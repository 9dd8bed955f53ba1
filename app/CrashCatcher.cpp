// The crash reporter, installed among the program's global initialisers, before main runs and
// before the application exists; taken down again at exit.
#include "crashreport/CrashReporter.h"

namespace
{

struct CrashCatcher
{
    CrashCatcher() { CrashReporter::Install(); }
    ~CrashCatcher() { CrashReporter::Uninstall(); }
    CrashCatcher(const CrashCatcher&) = delete;
    CrashCatcher& operator=(const CrashCatcher&) = delete;
};

const CrashCatcher gCrashCatcher;

} // namespace
