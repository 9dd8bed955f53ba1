// Fuzzes the demo reader: the input is a demo file's bytes. A file that is taken must write
// back to a file that reads the same, and its record stream must play to its end through the
// application's playback, each record taken by the code that owns it, as a played demo is.
#include "framework/app/DemoFile.h"
#include "framework/app/VeskAppBase.h"
#include "framework/app/tests/support/DemoPlayThrough.h"
#include "platform/system/Threads.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

// The playback without a window: what would reach the system is left out.
class PlaybackApp : public Vesk::VeskAppBase
{
public:
    PlaybackApp()
    {
        primaryThreadId = Platform::GetCurrentThreadId();
        registryKey = "Fuzz";
    }
    void EnforceCursor() override {}
    void Mute(bool) override {}
    void Unmute(bool) override {}
    void Shutdown() override { shutdown = true; }
    void URLOpenSucceeded(const std::string&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static PlaybackApp app;
    const std::vector<std::uint8_t> bytes(data, data + size);
    Vesk::DemoFileContents contents;
    std::string error;
    if (!Vesk::ParseDemoFile(bytes, "1.0", contents, error))
    {
        if (error.empty())
            std::abort();
        return 0;
    }
    Vesk::DemoFileContents again;
    if (!Vesk::ParseDemoFile(Vesk::BuildDemoFile(contents), "1.0", again, error) ||
        again.stream != contents.stream || again.endUpdate != contents.endUpdate ||
        again.markers.size() != contents.markers.size())
        std::abort();
    app.shutdown = false;
    app.closedByUser = false;
    app.playingDemo = true;
    app.updateCount = 0;
    app.StartDemoStream();
    if (!app.SetDemoStream(contents.stream, contents.endUpdate) ||
        !Testing::PlayDemoThrough(app, contents.endUpdate))
        std::abort();
    app.playingDemo = false;
    return 0;
}
