// Fuzzes the demo reader: the input is a demo file's bytes. A file that is taken must write
// back to a file that reads the same, and its record stream must play to its end through the
// application's playback, each record taken by the code that owns it, as a played demo is.
#include "framework/app/DemoFile.h"
#include "framework/app/VeskAppBase.h"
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

// Plays the stream record by record (the updates between two records change nothing here, so
// the count goes straight on to the next record's); false when a record is left that the
// playback never took, or one is stamped after the end.
bool PlaysToTheEnd(PlaybackApp& app, const Vesk::DemoFileContents& contents)
{
    app.shutdown = false;
    app.closedByUser = false;
    app.playingDemo = true;
    app.updateCount = 0;
    app.StartDemoStream();
    if (!app.SetDemoStream(contents.stream, contents.endUpdate))
        return false;
    bool tookAll = true;
    while (!app.shutdown && tookAll)
    {
        app.PlayDemoRecords();
        if (app.shutdown)
            break;
        if (!app.DemoReadTime())
        {
            if (app.demoNeedRecord)
                break; // no record is left
            app.updateCount = app.demoNextRecordTime;
            continue;
        }
        // A record its owner takes when it asks.
        Vesk::Buffer block;
        Platform::DWORD length = 0;
        Platform::DWORD type = 0;
        switch (app.demoCommand)
        {
        case Vesk::kDemoRegistryRead:
            app.RegistryRead("Value", &type, nullptr, &length);
            break;
        case Vesk::kDemoRegistryWrite:
            app.RegistryWriteInteger("Value", 1);
            break;
        case Vesk::kDemoUploadPoll:
            app.DemoSyncUploadPoll(0);
            break;
        case Vesk::kDemoDataBlock:
            app.DemoSyncBuffer(block);
            break;
        default:
            tookAll = false;
            break;
        }
    }
    app.playingDemo = false;
    return tookAll && app.updateCount <= contents.endUpdate &&
           (app.shutdown || app.demoBuffer.BitsLeft() < Vesk::kDemoMinRecordBits);
}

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
    if (!PlaysToTheEnd(app, contents))
        std::abort();
    return 0;
}
