// The crash reporter's program: the report built from a capture, the clipboard, "crash.txt"
// and the recorded demo's crash record.
#include "crashreport/CrashReporter.h"

#include "crashreport/CrashModules.h"

#include "framework/app/ClipboardText.h"
#include "framework/app/CrashInfoText.h"
#include "framework/app/DemoRecords.h"
#include "framework/files/Buffer.h"
#include "framework/util/Common.h"
#include "platform/crash/ElfImage.h"
#include "platform/files/Files.h"

#include <SDL.h>

#include <cinttypes>
#include <cstring>
#include <sys/utsname.h>
#include <vector>

// Turns a capture into the report's text and delivers it. OnException leads: BuildReport puts the
// text together, a copy goes to the clipboard, map-file symbols are filled in, the file is
// written, a recorded demo is ended, and the window runs last. The static fault pointer ties the
// steps together: BuildReport sets it, GetLogicalAddress, SystemInfo and EndDemoWithCrashRecord
// read it, and OnException clears it at the end. The capture must therefore outlive the whole run.
std::string CrashReporter::ServerHost;
std::string CrashReporter::errorTitle;
std::string CrashReporter::errorText;
std::string CrashReporter::userText;
std::string CrashReporter::uploadFileName;
bool CrashReporter::attachFile = false;
// Points at the caller's capture and does not own it.
const CrashCapture::Fault* CrashReporter::fault = nullptr;
// A set, so an address that turns up in several frames is kept once.
std::set<std::pair<std::uint32_t, std::uint32_t>> CrashReporter::programAddresses;

// The search has no length to go by, so the marker row must stay last. Zero could not serve as the
// marker, because it is the code of a row.
const CrashReporter::ExceptionName CrashReporter::ExceptionNames[] = {
    {0x40000005, "Segment Notification"},
    {0x80000003, "Breakpoint"},
    {0x80000004, "Single step"},
    {0x00000000, "Wait 0"},
    {0x00000080, "Abandoned Wait 0"},
    {0x000000C0, "User APC"},
    {0x00000102, "Timeout"},
    {0x00000103, "Pending"},
    {0x80000001, "Guard Page Violation"},
    {0x80000002, "Data Type Misalignment"},
    {0xC0000005, "Access Violation"},
    {0xC0000006, "In Page Error"},
    {0xC0000017, "No Memory"},
    {0xC000001D, "Illegal Instruction"},
    {0xC0000025, "Noncontinuable Exception"},
    {0xC0000026, "Invalid Disposition"},
    {0xC000008C, "Array Bounds Exceeded"},
    {0xC000008D, "Float Denormal Operand"},
    {0xC000008E, "Divide by Zero"},
    {0xC000008F, "Float Inexact Result"},
    {0xC0000090, "Float Invalid Operation"},
    {0xC0000091, "Float Overflow"},
    {0xC0000092, "Float Stack Check"},
    {0xC0000093, "Float Underflow"},
    {0xC0000094, "Integer Divide by Zero"},
    {0xC0000095, "Integer Overflow"},
    {0xC0000096, "Privileged Instruction"},
    {0xC00000FD, "Stack Overflow"},
    {0xC000013A, "Ctrl+C Exit"},
    {0xFFFFFFFF, nullptr},
};

namespace
{

constexpr std::uint32_t kEndOfNames = 0xFFFFFFFF;

} // namespace

// Works in two steps: CrashModules::Find turns the address into one numbered as in the module's
// file, and SectionOf splits that into section and distance. The results are written only when
// both succeed, so a caller's starting values survive a failure; BuildReport relies on this.
bool CrashReporter::GetLogicalAddress(std::uint64_t address, std::string& moduleName, std::uint32_t& section,
                                      std::uint32_t& offset)
{
    std::string path;
    std::uint64_t fileAddress = 0;
    const Platform::ElfImage* image = nullptr;
    if (!CrashModules::Find(CrashReporter::fault, address, path, fileAddress, image))
        return false;
    std::uint32_t number = 0;
    std::uint64_t distance = 0;
    if (!image->SectionOf(fileAddress, number, distance))
        return false;
    moduleName = path;
    section = number;
    offset = static_cast<std::uint32_t>(distance);
    // A side effect callers should know of: each address resolved in the program's own file is
    // also collected, while those in libraries are not. The paths are compared as plain text.
    if (fault != nullptr && path == fault->programPath)
        programAddresses.insert({section, offset});
    return true;
}

std::string CrashReporter::GetFileName(const std::string& path)
{
    const std::size_t slash = path.find_last_of("\\/");
    // "/usr/lib/libc.so.6" has its last slash at 8, so the name starts at 9: "libc.so.6". A path
    // without a separator comes back whole, and one that ends in a separator gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CrashReporter::SystemInfo()
{
    std::string text;
    struct utsname system = {};
    if (::uname(&system) == 0)
        text += Vesk::StrFormat("%s Ver: %s %s %s\r\n", system.sysname, system.release, system.version,
                                system.machine);
    // The libraries the game draws and plays through, as the windowing and sound libraries of
    // the system are on Windows: named only when there is an application.
    if (fault != nullptr && fault->hasApplication)
    {
        SDL_version version;
        // Asks the library that is loaded in this process, which is the reporter and not the game.
        SDL_GetVersion(&version);
        text += Vesk::StrFormat("SDL Ver: %d.%d.%d\r\n", version.major, version.minor, version.patch);
    }
    return text;
}

void CrashReporter::WriteCrashFile(const std::string& text)
{
    // The report's lines already end with carriage return and line feed; they are stored as
    // they are.
    const std::string contents = text + "\r\n";
    Platform::WriteFileAtomically("crash.txt", contents.data(), contents.size());
}

bool CrashReporter::EndDemoWithCrashRecord(const CrashCapture::Demo& demo, Vesk::Buffer& records)
{
    records.Clear();
    // The records end at a bit, not at a byte, and what follows must join on directly. With a
    // bitLength of 19, two whole bytes are copied, then bits 16 to 18 are taken from byte 2,
    // lowest first. The bytes must cover bitLength; WriteCapture stores no count above eight times
    // the bytes.
    const int wholeBytes = demo.bitLength / 8;
    records.WriteBytes(demo.bytes.data(), wholeBytes);
    for (int bit = wholeBytes * 8; bit < demo.bitLength; ++bit)
        records.WriteNumBits((demo.bytes[static_cast<std::size_t>(bit / 8)] >> (bit % 8)) & 1, 1);
    // Local copies, since the capture is const and stays as it was read.
    int lastRecordTime = demo.nextRecordTime;
    int recordCount = demo.recordCount;
    Vesk::WriteDemoTimeStep(records, demo.updateCount, lastRecordTime, recordCount);
    // The crash record takes six bits: a single 0, then the filler command in five.
    records.WriteNumBits(0, 1);
    records.WriteNumBits(Vesk::kDemoFillerCommand, 5);

    Vesk::DemoFileContents contents;
    contents.fileName = demo.fileName;
    contents.productVersion = fault != nullptr ? fault->application.productVersion : std::string();
    contents.endUpdate = demo.updateCount;
    // Only a pointer is stored, so the caller's buffer has to live until the file is written.
    contents.records = &records;
    return Vesk::WriteDemoFileContents(contents);
}

std::string CrashReporter::BuildReport(const CrashCapture::Fault& capture, std::string& title)
{
    // Set before anything else, because the address lookups below go through it. It is still set
    // on return, as OnException's later steps need it.
    fault = &capture;
    programAddresses.clear();
    sImageHlpReady = LoadImageHlp();
    const Platform::EXCEPTION_RECORD& record = capture.record;
    std::string report;

    const char* name = nullptr;
    // Ends with name still null for a code not in the table, which leads to the "Unknown
    // exception" line.
    for (const ExceptionName* row = ExceptionNames; row->code != kEndOfNames; ++row)
    {
        if (row->code == record.ExceptionCode)
        {
            name = row->name;
            break;
        }
    }
    if (name != nullptr)
        report += Vesk::StrFormat("Exception: %s (code 0x%x) at address %016" PRIX64 " in thread %X\r\n",
                                  name, record.ExceptionCode, record.ExceptionAddress, capture.threadId);
    else
        report += Vesk::StrFormat("Unknown exception: (code 0x%x) at address %016" PRIX64 " in thread %X\r\n",
                                  record.ExceptionCode, record.ExceptionAddress, capture.threadId);

    std::string module;
    std::uint32_t section = 0;
    std::uint32_t offset = 0;
    // The result is not tested: an address in no module leaves the starting values, and the report
    // then shows an empty module name and 0000:00000000.
    GetLogicalAddress(record.ExceptionAddress, module, section, offset);
    report += "Module: " + GetFileName(module) + "\r\n";
    report += Vesk::StrFormat("Logical Address: %04X:%08X\r\n", section, offset);
    report += "\r\n";
    // Section 1 and offset 42 give "Exception at 0001:0000002A".
    title = Vesk::StrFormat("Exception at %04X:%08X", section, offset);

    // The unwinder's listing is preferred; the frame-pointer chain stands in when the symbol
    // reader is not ready or the listing comes out empty.
    std::string listing = sImageHlpReady ? WalkStack(capture.context) : std::string();
    if (listing.empty())
        listing = WalkFramePointers(capture.context);
    report += listing;
    report += "\r\n";

    const Platform::CONTEXT& c = capture.context;
    report += Vesk::StrFormat("RAX:%016" PRIX64 " RBX:%016" PRIX64 " RCX:%016" PRIX64 " RDX:%016" PRIX64
                              " RSI:%016" PRIX64 " RDI:%016" PRIX64 "\r\n",
                              c.Rax, c.Rbx, c.Rcx, c.Rdx, c.Rsi, c.Rdi);
    report +=
        Vesk::StrFormat("R8:%016" PRIX64 " R9:%016" PRIX64 " R10:%016" PRIX64 " R11:%016" PRIX64
                        " R12:%016" PRIX64 " R13:%016" PRIX64 " R14:%016" PRIX64 " R15:%016" PRIX64 "\r\n",
                        c.R8, c.R9, c.R10, c.R11, c.R12, c.R13, c.R14, c.R15);
    report +=
        Vesk::StrFormat("RIP:%016" PRIX64 " RSP:%016" PRIX64 "  RBP:%016" PRIX64 "\r\n", c.Rip, c.Rsp, c.Rbp);
    report += Vesk::StrFormat("CS:%04X SS:%04X DS:%04X ES:%04X FS:%04X GS:%04X\r\n", c.SegCs, c.SegSs,
                              c.SegDs, c.SegEs, c.SegFs, c.SegGs);
    report += Vesk::StrFormat("Flags:%08X\r\n", c.EFlags);
    report += "\r\n";

    report += SystemInfo();

    if (capture.hasApplication)
    {
        const CrashCapture::Application& app = capture.application;
        Vesk::CrashInfoFields fields;
        fields.productName = app.productName;
        fields.productVersion = app.productVersion;
        fields.timeLoaded = app.timeLoaded;
        // The tick taken at the fault, not the present time, so the time spent in the reporter
        // does not count.
        fields.now = capture.tick;
        fields.windowed = app.windowed;
        fields.primaryThreadId = app.primaryThreadId;
        const std::string lines = Vesk::FormatCrashInfoText(fields);
        // The separating empty line is added only when there is something to separate.
        if (!lines.empty())
            report += "\r\n" + lines;
    }
    return report;
}

void CrashReporter::OnException(const CrashCapture::Fault& capture)
{
    std::string title;
    std::string report = BuildReport(capture, title);

    // The clipboard keeps the report as it stands before the map file's lines.
    if (capture.hasApplication && !capture.application.playingDemo)
        Vesk::CopyTextToClipboard(nullptr, report);

    // Has to follow BuildReport, which collects the program's addresses. It changes the report in
    // place, so the file and the window get the symbols.
    if (sImageHlpReady)
        ReadMapFile(report);
    // Written before the demo and the window, so the report is on disk however those go.
    WriteCrashFile(report);

    // These fields are static, so values from an earlier report are cleared before this capture
    // fills them.
    uploadFileName.clear();
    // Nothing is attached unless the user ticks it on the review, a recorded demo too.
    attachFile = false;
    productName.clear();
    productVersion.clear();
    if (capture.hasApplication)
    {
        productName = capture.application.productName;
        productVersion = capture.application.productVersion;
        if (capture.application.recordingDemo && capture.hasDemo)
        {
            Vesk::Buffer records;
            EndDemoWithCrashRecord(capture.demo, records);
            // Only the name is kept here; ReadAttachment reads the bytes from the file later.
            uploadFileName = capture.demo.fileName;
        }
    }
    // Comes before the window, so that the server is known by the time a report can be sent from
    // there.
    LoadServerHost();

    ShowCrashWindow(report, title);
    // ShowCrashWindow returns only after the window has closed, so the symbol reader and the
    // capture stay available while it is open.
    UnloadImageHlp();
    fault = nullptr;
}
