// Debugger output to standard error (or a test's sink), and the immediate process exit.
#include "platform/system/Debug.h"

#include "platform/system/Unicode.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace Platform
{

namespace
{

using Sink = std::function<void(const std::string&)>;

struct Output
{
    std::mutex mutex;
    std::shared_ptr<const Sink> sink;
};

// Never destroyed: destructors of other objects may write debugger output at exit.
Output& TheOutput()
{
    static Output* output = new Output;
    return *output;
}

std::shared_ptr<const Sink> CurrentSink()
{
    Output& output = TheOutput();
    std::lock_guard lock(output.mutex);
    return output.sink;
}

void Write(const std::string& text)
{
    // The sink is called outside the lock, so it may itself write debugger output.
    if (std::shared_ptr<const Sink> sink = CurrentSink())
    {
        (*sink)(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

} // namespace

void ReportProblem(const std::string& text)
{
    if (CurrentSink())
    {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }
    Write(text);
}

void OutputDebugStringA(const char* text)
{
    if (text)
        Write(text);
}

void OutputDebugStringW(const char16_t* text)
{
    if (text)
        Write(Utf16ToUtf8(text));
}

void SetDebugOutputSink(std::function<void(const std::string&)> sink)
{
    std::shared_ptr<const Sink> next = sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr;
    Output& output = TheOutput();
    std::lock_guard lock(output.mutex);
    output.sink = std::move(next);
}

void ExitProcess(unsigned code)
{
    std::fflush(nullptr);
    // The system keeps only the low 8 bits of an exit code; a non-zero code whose low bits are
    // all zero would read as success, so it becomes 1.
    int status = static_cast<int>(code & 0xFF);
    if (code != 0 && status == 0)
        status = 1;
    ::_exit(status);
}

} // namespace Platform
