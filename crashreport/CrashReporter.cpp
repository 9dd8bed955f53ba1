// The crash reporter inside the program: installing the filter, and the filter itself, which
// runs inside the fault's signal handler and so does only async-signal-safe work: it writes the
// capture to a descriptor made ready at installation, starts the reporter program with _Fork
// and execve, and waits for it.
#include "crashreport/CrashReporter.h"

#include "framework/app/VeskAppBase.h"
#include "platform/system/Clock.h"
#include "platform/system/Threads.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

// Catches a fault the program does not handle and hands it to a second program. Install runs
// beforehand and fills gPrepared with what would need memory or lookups; the filter only reads it.
// On a fault, UnhandledExceptionFilter calls WriteCapture, which rewrites the capture record by
// record, then RunReporter, which passes it to the child as descriptor 3 and waits. When either
// step fails, a line on standard error takes the report's place. SetApplication and
// ClearApplication share one atomic pointer with the filter.
extern char** environ;

std::atomic<Vesk::VeskAppBase*> CrashReporter::sApplication{nullptr};
Platform::LPTOP_LEVEL_EXCEPTION_FILTER CrashReporter::sPreviousFilter = nullptr;

namespace
{

constexpr std::size_t kPathBytes = 4096;
constexpr std::size_t kBuildIdBytes = 64;
constexpr int kMaxFrames = 128;
// The descriptor number under which the reporter finds the capture.
constexpr int kReporterCaptureFd = 3;
constexpr const char* kCaptureFdOption = "--capture-fd";
// Must spell the number in kReporterCaptureFd: the child puts the capture there and the reporter
// is told this text, so the two change together.
constexpr const char* kCaptureFdText = "3";

// Everything the filter needs, made ready by Install: the filter allocates nothing.
struct Prepared
{
    bool installed = false;
    // Below 0 means that no capture can be written; 0 itself would be a valid descriptor.
    int captureFd = -1;
    char programPath[kPathBytes] = {};
    char reporterPath[kPathBytes] = {};
    char buildId[kBuildIdBytes] = {};
    std::size_t buildIdSize = 0;
    std::terminate_handler previousTerminate = nullptr;
};

Prepared gPrepared;
// Static, so that the walks need neither the heap nor much of the handler's stack.
Platform::STACKFRAME gFrames[kMaxFrames];
Platform::FramePointerFrame gFramePointers[kMaxFrames];

constexpr std::uint32_t kNoteBuildId = 3;
constexpr std::uint32_t kSegmentNote = 4;

// The build id from the notes of the program's own loaded segments.
int FindProgramBuildId(struct dl_phdr_info* info, std::size_t, void*)
{
    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != kSegmentNote)
            continue;
        const auto* notes = reinterpret_cast<const std::uint8_t*>(info->dlpi_addr + header.p_vaddr);
        std::size_t at = 0;
        // The offset never passes p_memsz, so the subtraction cannot wrap; under 12 bytes there is
        // no room for a note's three header words.
        while (header.p_memsz - at >= 12)
        {
            std::uint32_t nameBytes = 0;
            std::uint32_t descBytes = 0;
            std::uint32_t type = 0;
            std::memcpy(&nameBytes, notes + at, 4);
            std::memcpy(&descBytes, notes + at + 4, 4);
            std::memcpy(&type, notes + at + 8, 4);
            at += 12;
            // Name and contents are each padded to 4 bytes: a 20-byte id takes 12 + 4 + 20 = 36
            // bytes, and an 18-byte one takes the same.
            const std::size_t namePadded = (nameBytes + 3u) & ~3u;
            const std::size_t descPadded = (descBytes + 3u) & ~3u;
            if (namePadded > header.p_memsz - at || descPadded > header.p_memsz - at - namePadded)
                break;
            // The name's size of 4 counts its closing zero. An id larger than the array is passed
            // over.
            if (type == kNoteBuildId && nameBytes == 4 && std::memcmp(notes + at, "GNU", 4) == 0 &&
                descBytes <= kBuildIdBytes)
            {
                std::memcpy(gPrepared.buildId, notes + at + namePadded, descBytes);
                gPrepared.buildIdSize = descBytes;
                break;
            }
            at += namePadded + descPadded;
        }
    }
    // The first entry is the program itself.
    return 1;
}

[[noreturn]] void OnTerminate()
{
    // The mark comes first, because a previous handler normally ends the process and nothing after
    // it would run.
    Platform::MarkUncaughtException();
    if (gPrepared.previousTerminate != nullptr)
        gPrepared.previousTerminate();
    std::abort();
}

std::size_t Length(const char* text)
{
    std::size_t size = 0;
    while (text[size] != '\0')
        ++size;
    return size;
}

// A bare write, since stdio may lock or allocate, which a signal handler must not do. The result
// is dropped: there is nowhere left to tell of a failure.
void Say(const char* text)
{
    [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, text, Length(text));
}

// Fills the digits from the last to the first, four bits at a time: 0xC0000005 comes out as
// 00000000C0000005.
void SayHex(std::uint64_t value)
{
    char digits[17];
    for (int i = 15; i >= 0; --i)
    {
        digits[i] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    }
    digits[16] = '\0';
    Say(digits);
}

void WriteApplication(CrashCapture::Writer& out, Vesk::VeskAppBase& app)
{
    out.BeginRecord(CrashCapture::kTagApplication);
    out.UntrustedString(app.productName.data(), app.productName.size());
    out.UntrustedString(app.productVersion.data(), app.productVersion.size());
    out.U32(app.timeLoaded);
    out.U8(app.isWindowed ? 1 : 0);
    out.U32(app.primaryThreadId);
    out.U8(app.recordingDemo ? 1 : 0);
    out.U8(app.playingDemo.load(std::memory_order_relaxed) ? 1 : 0);
    out.EndRecord();

    if (!app.recordingDemo)
        return;
    out.BeginRecord(CrashCapture::kTagDemo);
    out.UntrustedString(app.demoFileName.data(), app.demoFileName.size());
    out.U32(static_cast<std::uint32_t>(app.updateCount));
    out.U32(static_cast<std::uint32_t>(app.demoNextRecordTime));
    out.U32(static_cast<std::uint32_t>(app.demoRecordCount));
    std::size_t bytes = static_cast<std::size_t>(app.demoBuffer.GetDataLen());
    int bits = app.demoBuffer.GetBitLength();
    // The fault may have struck in the middle of a write to the buffer, so the sizes are checked
    // against each other: 10 bytes hold at most 80 bits, and a count of 81 drops the data. The
    // record is still written then, with both counts 0.
    if (bytes > CrashCapture::kMaxDemoBytes || bits < 0 || static_cast<std::size_t>(bits) > bytes * 8)
    {
        bytes = 0;
        bits = 0;
    }
    out.U32(static_cast<std::uint32_t>(bits));
    out.U32(static_cast<std::uint32_t>(bytes));
    out.UntrustedBytes(app.demoBuffer.GetDataPtr(), bytes);
    out.EndRecord();
}

bool WriteCapture(const Platform::EXCEPTION_POINTERS& pointers)
{
    const int fd = gPrepared.captureFd;
    // The same descriptor serves every capture, so older bytes are cut off and the position is set
    // back; without the seek, a second capture would start beyond the new end and leave a gap of
    // zeros.
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0)
        return false;
    CrashCapture::Writer out(fd);
    const Platform::EXCEPTION_RECORD& record = *pointers.ExceptionRecord;
    const Platform::CONTEXT& context = *pointers.ContextRecord;

    out.BeginRecord(CrashCapture::kTagException);
    out.U32(record.ExceptionCode);
    out.U32(record.ExceptionFlags);
    out.U64(record.ExceptionAddress);
    // The count written is the clipped one, so it agrees with the values that follow: 3 parameters
    // become 2.
    const Platform::DWORD parameters = record.NumberParameters <= 2 ? record.NumberParameters : 2;
    out.U32(parameters);
    for (Platform::DWORD i = 0; i < parameters; ++i)
        out.U64(record.ExceptionInformation[i]);
    out.U32(static_cast<std::uint32_t>(record.Signal));
    out.U32(static_cast<std::uint32_t>(record.SignalCode));
    out.U32(Platform::GetCurrentThreadId());
    out.U32(Platform::GetTickCount());
    out.EndRecord();

    out.BeginRecord(CrashCapture::kTagContext);
    for (std::uint64_t r : {context.Rax, context.Rbx, context.Rcx, context.Rdx, context.Rsi, context.Rdi,
                            context.R8, context.R9, context.R10, context.R11, context.R12, context.R13,
                            context.R14, context.R15, context.Rip, context.Rsp, context.Rbp})
        out.U64(r);
    for (Platform::WORD s :
         {context.SegCs, context.SegSs, context.SegDs, context.SegEs, context.SegFs, context.SegGs})
        out.U16(s);
    out.U32(context.EFlags);
    out.EndRecord();

    int walkError = 0;
    const int frames = Platform::StackWalk(context, gFrames, kMaxFrames, walkError);
    out.BeginRecord(CrashCapture::kTagFrames);
    out.U32(static_cast<std::uint32_t>(walkError));
    out.U32(static_cast<std::uint32_t>(frames));
    for (int i = 0; i < frames; ++i)
    {
        out.U64(gFrames[i].AddrPC);
        out.U64(gFrames[i].AddrFrame);
        for (std::uint64_t param : gFrames[i].Params)
            out.U64(param);
    }
    out.EndRecord();

    const int chain = Platform::WalkFramePointerChain(context, gFramePointers, kMaxFrames);
    out.BeginRecord(CrashCapture::kTagFramePointers);
    out.U32(static_cast<std::uint32_t>(chain));
    for (int i = 0; i < chain; ++i)
    {
        out.U64(gFramePointers[i].pc);
        out.U64(gFramePointers[i].frame);
    }
    out.EndRecord();

    out.BeginRecord(CrashCapture::kTagModules);
    // The map has to be taken in this process: the captured addresses refer to it, and the
    // reporter has a map of its own.
    out.FileContents("/proc/self/maps");
    out.EndRecord();

    out.BeginRecord(CrashCapture::kTagProgram);
    out.UntrustedString(gPrepared.programPath, Length(gPrepared.programPath));
    // The id is raw bytes and may hold zeros, so its stored size is used instead of Length; 0
    // means none was found.
    out.UntrustedString(gPrepared.buildId, gPrepared.buildIdSize);
    out.EndRecord();

    // Loaded once into a local, so that the test and the call see the same pointer.
    if (Vesk::VeskAppBase* app = CrashReporter::Application())
        WriteApplication(out, *app);
    return out.Finish();
}

// Starts the reporter on the capture and waits for it; false when it could not run or failed.
bool RunReporter()
{
    char* const arguments[] = {gPrepared.reporterPath, const_cast<char*>(kCaptureFdOption),
                               const_cast<char*>(kCaptureFdText), nullptr};
    // Unlike fork, _Fork runs no atfork handlers, so a signal handler may call it. Until execve
    // the child too is held to async-signal-safe calls.
    const pid_t child = ::_Fork();
    // dup2 onto another number gives a descriptor without close-on-exec, but onto the same number
    // it changes nothing, so that case clears the flag itself. The file position is shared with
    // the parent and stands after the written capture, hence the rewind. Status 127 makes the
    // parent's wait count as a failure.
    if (child == 0)
    {
        // The capture's descriptor is closed on exec everywhere else; here it is handed over.
        if (gPrepared.captureFd == kReporterCaptureFd)
            ::fcntl(kReporterCaptureFd, F_SETFD, 0);
        else if (::dup2(gPrepared.captureFd, kReporterCaptureFd) != kReporterCaptureFd)
            ::_exit(127);
        ::lseek(kReporterCaptureFd, 0, SEEK_SET);
        ::execve(gPrepared.reporterPath, arguments, environ);
        ::_exit(127);
    }
    if (child < 0)
        return false;
    int status = 0;
    // A signal can interrupt the wait, and giving up then would count a running reporter as
    // failed.
    while (::waitpid(child, &status, 0) < 0)
    {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

Platform::LONG CrashReporter::UnhandledExceptionFilter(Platform::EXCEPTION_POINTERS* pointers)
{
    // The application's part of the crash (music off, input ignored, the window hidden) is taken
    // by its own threads, which read that a crash is in progress; nothing of it runs here.
    const bool captured = gPrepared.captureFd >= 0 && WriteCapture(*pointers);
    // A failed capture ends the test early, so the reporter is not started on an incomplete one.
    if (!captured || !RunReporter())
    {
        Say("Fatal error: exception 0x");
        SayHex(pointers->ExceptionRecord->ExceptionCode);
        Say(" at address ");
        SayHex(pointers->ExceptionRecord->ExceptionAddress);
        Say("; the crash reporter ");
        Say(gPrepared.reporterPath);
        Say(" could not report it\n");
    }
    return Platform::EXCEPTION_CONTINUE_SEARCH;
}

void CrashReporter::Install()
{
    if (gPrepared.installed)
        return;
    gPrepared.installed = true;
    // readlink adds no closing zero, so one byte is kept back for it.
    const ssize_t length = ::readlink("/proc/self/exe", gPrepared.programPath, kPathBytes - 1);
    if (length > 0)
    {
        gPrepared.programPath[length] = '\0';
        const std::string program(gPrepared.programPath);
        // Keeps the last slash: "/opt/game/play" gives "/opt/game/", and the reporter is
        // "/opt/game/hollowmere-crash".
        const std::string folder = program.substr(0, program.find_last_of('/') + 1);
        const std::string reporter = folder + kCrashReporterProgram;
        // A path that does not fit leaves reporterPath empty; execve then fails and the filter
        // prints its line instead.
        if (reporter.size() < kPathBytes)
            std::memcpy(gPrepared.reporterPath, reporter.c_str(), reporter.size() + 1);
    }
    dl_iterate_phdr(FindProgramBuildId, nullptr);
    gPrepared.captureFd = ::memfd_create("crash capture", MFD_CLOEXEC);
    gPrepared.previousTerminate = std::set_terminate(OnTerminate);
    // Set last, when everything the filter reads is in place.
    sPreviousFilter = Platform::SetUnhandledExceptionFilter(&CrashReporter::UnhandledExceptionFilter);
}

void CrashReporter::Uninstall()
{
    if (!gPrepared.installed)
        return;
    // The filter is taken out before the descriptor is closed, so that a fault in between does not
    // write to a closed one.
    Platform::SetUnhandledExceptionFilter(sPreviousFilter);
    sPreviousFilter = nullptr;
    std::set_terminate(gPrepared.previousTerminate);
    if (gPrepared.captureFd >= 0)
        ::close(gPrepared.captureFd);
    // Back to the initial state, with captureFd at -1 and installed false, so Install can run
    // again.
    gPrepared = Prepared();
}

void CrashReporter::SetApplication(Vesk::VeskAppBase* app)
{
    sApplication.store(app);
}

void CrashReporter::ClearApplication(Vesk::VeskAppBase* app)
{
    // Clears the pointer only if it still names this application; one registered later stays. The
    // copy is needed because a failed exchange overwrites its first argument.
    Vesk::VeskAppBase* expected = app;
    sApplication.compare_exchange_strong(expected, nullptr);
}

Vesk::VeskAppBase* CrashReporter::Application()
{
    return sApplication.load();
}
