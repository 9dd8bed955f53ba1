// hollowmere-crash: the crash reporter's program. The game starts it from its fault handler with
// the capture on a descriptor ("--capture-fd N"); "--capture FILE" reads a capture kept in a
// file. It builds the report, puts it on the clipboard and in crash.txt, and shows the crash
// window until it is closed. A capture that cannot be read is reported on standard error and
// the program ends with a non-zero code.
#include "crashreport/CrashCapture.h"
#include "crashreport/CrashReporter.h"
#include "platform/system/LeakCheckerSuppressions.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

constexpr int kUsageExit = 2;
constexpr int kCaptureExit = 3;

bool ReadAll(int fd, std::vector<std::uint8_t>& bytes)
{
    std::uint8_t chunk[65536];
    for (;;)
    {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (bytes.size() + static_cast<std::size_t>(got) > CrashCapture::kMaxCaptureBytes)
            return false;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

} // namespace

int main(int argc, char** argv)
{
    int fd = -1;
    if (argc == 3 && std::strcmp(argv[1], "--capture-fd") == 0)
    {
        char* end = nullptr;
        const long number = std::strtol(argv[2], &end, 10);
        if (end != argv[2] && *end == '\0' && number >= 0 && number < 1024)
            fd = static_cast<int>(number);
    }
    else if (argc == 3 && std::strcmp(argv[1], "--capture") == 0)
    {
        fd = ::open(argv[2], O_RDONLY | O_CLOEXEC);
        if (fd < 0)
        {
            std::fprintf(stderr, "%s: cannot open %s\n", argv[0], argv[2]);
            return kCaptureExit;
        }
    }
    if (fd < 0)
    {
        std::fprintf(stderr, "usage: %s --capture-fd N | --capture FILE\n", argv[0]);
        return kUsageExit;
    }
    std::vector<std::uint8_t> bytes;
    CrashCapture::Fault fault;
    std::string error;
    if (!ReadAll(fd, bytes))
        error = "the crash capture cannot be read";
    ::close(fd);
    if (error.empty() && !CrashCapture::Read(bytes, fault, error))
        error = "the crash capture is damaged: " + error;
    if (!error.empty())
    {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return kCaptureExit;
    }
    CrashReporter::OnException(fault);
    return 0;
}
