// The HTTP client against servers on 127.0.0.1 that each test starts itself: the outcomes of
// the responses, the forms of the server address, the failures of the network, the time limits
// on a hand-driven clock, Abort at each wait, and the results replayed from a demo.
#include "framework/app/VeskAppBase.h"
#include "framework/net/HTTPTransfer.h"
#include "platform/system/Clock.h"
#include "testing/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using Testing::LocalHttpServer;
using Vesk::HTTPTransfer;

// Runs HTTPTransfer against scripted local servers and compares the result code and content with
// what each script should lead to. The table of exchanges drives one parameterised test, while the
// address, failure, time limit, abort and demo tests stand alone. A script is built first, a
// LocalHttpServer is started from it, and SendRequest is followed by WaitFor before the final
// result is read. Several tests reuse one transfer for request after request, which also checks
// that an earlier outcome does not stick. The demo tests pass a recorded demoBuffer to a second
// app and rewind it before polling.
const std::string kRequest = "POST /x HTTP/1.1\r\nHost: here\r\nContent-Length: 3\r\n\r\nabc";

// One row: what the server does and how the transfer must end. The content is expected to be empty
// for each row that does not end Done, even where the server did send a body, as in the 404 row.
struct Exchange
{
    // Also becomes the test's name, with an underscore for each character that is not a letter or
    // digit, so two rows must differ in more than punctuation.
    const char* name;
    LocalHttpServer::Script script;
    HTTPTransfer::Result result;
    std::string content;
};

// With closeAfter false the connection stays open, so the transfer has to find the end from the
// framing alone. A row that relies on the close as the end of the body must keep the default.
LocalHttpServer::Script Respond(const std::string& response, bool closeAfter = true)
{
    LocalHttpServer::Script script;
    script.response = response;
    script.closeAfter = closeAfter;
    return script;
}

// Keeps the closeAfter default of Respond, so the connection closes once the last byte is out.
// Single bytes split every line end and chunk size across sends.
LocalHttpServer::Script ByteByByte(const std::string& response)
{
    LocalHttpServer::Script script = Respond(response);
    script.byteByByte = true;
    return script;
}

// The gzip row carries a chunked body and is expected to be read as one, giving "hello", whereas
// identity is read up to the close. In the "a " row the size is hexadecimal, so ten bytes follow,
// and the blank after it is tolerated. The last row promises 9 bytes and closes after 5, which
// must not pass as a short success.
const Exchange kExchanges[] = {
    {"length 5 on an open connection", Respond("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false),
     HTTPTransfer::Done, "hello"},
    {"not found", Respond("HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!", false),
     HTTPTransfer::NotFound, ""},
    {"redirect", Respond("HTTP/1.1 302 Found\r\n\r\n"), HTTPTransfer::HttpError, ""},
    {"short status line", Respond("HTTP/1.1\r\n\r\n"), HTTPTransfer::HttpError, ""},
    {"gzip coding",
     Respond("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n5\r\nhello\r\n0\r\n\r\n", false),
     HTTPTransfer::Done, "hello"},
    {"identity coding", Respond("HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\n\r\nhello"),
     HTTPTransfer::Done, "hello"},
    {"chunked hello",
     Respond("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", false),
     HTTPTransfer::Done, "hello"},
    {"size line a and a blank",
     Respond("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\na \r\nabcdefghij\r\n0\r\n\r\n", false),
     HTTPTransfer::Done, "abcdefghij"},
    {"sent byte by byte",
     ByteByByte("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"),
     HTTPTransfer::Done, "hello"},
    {"close without a response", Respond(""), HTTPTransfer::HttpError, ""},
    {"close short of the length", Respond("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhello"),
     HTTPTransfer::HttpError, ""},
};

class HTTPTransferExchangeTest : public ::testing::TestWithParam<Exchange>
{
};

// Checks both directions: the outcome the client reports and the bytes the server received.
// Exactly one request may arrive, so a silent retry after a failed response would show up here.
TEST_P(HTTPTransferExchangeTest, EndsWithItsResult)
{
    const Exchange& e = GetParam();
    LocalHttpServer server(e.script);
    HTTPTransfer transfer;
    transfer.SendRequest(server.Address(), kRequest);
    transfer.WaitFor();
    EXPECT_EQ(transfer.GetResultCode(), e.result) << e.name;
    EXPECT_EQ(transfer.GetContent(), e.content) << e.name;
    // Must be an ASSERT, since the next check indexes the first request and would read past the
    // end of an empty list.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0], kRequest);
}

INSTANTIATE_TEST_SUITE_P(Responses, HTTPTransferExchangeTest, ::testing::ValuesIn(kExchanges),
                         [](const ::testing::TestParamInfo<Exchange>& info) {
                             // GoogleTest takes only letters, digits and underscores in a
                             // parameter's name: "not found" becomes "not_found".
                             std::string name;
                             // The cast matters because std::isalnum is undefined for a negative
                             // char.
                             for (const char* p = info.param.name; *p != '\0'; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(HTTPTransferAddressTest, HostPortSchemeAndPathForms)
{
    struct Form
    {
        const char* url;
        bool valid;
        const char* host;
        int port;
    };
    // A missing port means 80, and a scheme and path are dropped around the host. Ports run from 1
    // to 65535, so 0 and 65536 are both refused, as is "8o", where a number is followed by a
    // letter. Blanks, quotes, underscores and line ends in the name are refused, even one newline
    // at its end. An IPv6 address loses its brackets, and an unclosed one is invalid.
    const Form forms[] = {
        {"reports.example:8080", true, "reports.example", 8080},
        {"reports.example", true, "reports.example", 80},
        {"http://reports.example/crash/upload", true, "reports.example", 80},
        {"http://reports.example:81/crash", true, "reports.example", 81},
        {"//127.0.0.1:9", true, "127.0.0.1", 9},
        {"[::1]:8080", true, "::1", 8080},
        {"", false, "", 0},
        {"name:0", false, "", 0},
        {"name:65536", false, "", 0},
        {"name:", false, "", 0},
        {"name:8o", false, "", 0},
        {"na me", false, "", 0},
        {"name\r\nHost: other", false, "", 0},
        {"name\n", false, "", 0},
        {"name_under", false, "", 0},
        {"a\"b", false, "", 0},
        {"http://", false, "", 0},
        {"x y://name", false, "", 0},
        {"[::1", false, "", 0},
    };
    for (const Form& form : forms)
    {
        // Starting values that no valid row expects, so a call that returns true without writing
        // its outputs fails the comparison.
        std::string host = "unchanged";
        std::uint16_t port = 1;
        EXPECT_EQ(HTTPTransfer::ParseServerAddress(form.url, host, port), form.valid) << form.url;
        // For a refused address only the return value is checked; the host and port columns of
        // those rows are fillers.
        if (form.valid)
        {
            EXPECT_EQ(host, form.host) << form.url;
            EXPECT_EQ(port, form.port) << form.url;
        }
    }
}

TEST(HTTPTransferAddressTest, SchemeAndPathConnectToTheNamedHost)
{
    LocalHttpServer server(Respond("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
    HTTPTransfer transfer;
    // The server listens on a port known only at run time, so the full URL is put together here.
    // Reaching it proves that the port was read from between the host and the path.
    transfer.SendRequest("http://127.0.0.1:" + std::to_string(server.Port()) + "/crash/upload", kRequest);
    transfer.WaitFor();
    EXPECT_EQ(transfer.GetResultCode(), HTTPTransfer::Done);
    EXPECT_EQ(server.Connections(), 1);
}

TEST(HTTPTransferFailureTest, RefusedUnresolvableAndInvalidHosts)
{
    HTTPTransfer transfer;
    // The name resolves but nothing listens on the port, which separates ConnectFailed from the
    // HostNotFound cases below.
    transfer.SendRequest("127.0.0.1:" + std::to_string(LocalHttpServer::RefusedPort()), kRequest);
    transfer.WaitFor();
    EXPECT_EQ(transfer.GetResultCode(), HTTPTransfer::ConnectFailed);

    // A name that no resolver knows (the reserved top-level name never resolves).
    transfer.SendRequest("no-such-host.invalid", kRequest);
    transfer.WaitFor();
    EXPECT_EQ(transfer.GetResultCode(), HTTPTransfer::HostNotFound);

    // An address that cannot be parsed ends with the same code as a name that does not resolve,
    // and the error arrives through the result, not from SendRequest.
    transfer.SendRequest("bad host", kRequest);
    transfer.WaitFor();
    EXPECT_EQ(transfer.GetResultCode(), HTTPTransfer::HostNotFound);
}

// Drives the hand clock until the transfer has ended.
void AdvanceUntilEnded(Platform::ManualClock& clock, HTTPTransfer& transfer)
{
    // The loop has no bound of its own, so it suits transfers that are sure to run into a time
    // limit. The yield gives the transfer's thread a chance to notice the new time between steps.
    while (transfer.IsPending())
    {
        // At 250 ms a step, a limit of 30 seconds takes 120 steps and one of 5 seconds takes 20,
        // with no real waiting.
        clock.AdvanceMs(250);
        std::this_thread::yield();
    }
}

TEST(HTTPTransferTimeLimitTest, SilentServerAndEndlessBodyEnd)
{
    Platform::ManualClock clock;
    // Installed before the transfer exists, and destroyed after it, because locals go in reverse
    // order.
    Platform::ScopedClock scoped(clock);

    LocalHttpServer::Script silent;
    silent.silent = true;
    LocalHttpServer quiet(silent);
    HTTPTransfer transfer;
    transfer.SendRequest(quiet.Address(), kRequest);
    AdvanceUntilEnded(clock, transfer);
    transfer.WaitFor();
    EXPECT_EQ(transfer.GetResultCode(), HTTPTransfer::HttpError);
    // 30 seconds in microseconds: the transfer may not give up before the default limit has passed
    // on the hand clock.
    EXPECT_GE(clock.Micros(), 30000 * 1000);

    // An endless body makes progress all the time, and is ended by the cap instead.
    LocalHttpServer::Script endless = Respond("HTTP/1.1 200 OK\r\n\r\n");
    endless.endless = true;
    LocalHttpServer flood(endless);
    transfer.SendRequest(flood.Address(), kRequest);
    // The clock stands still during this wait, so no time limit can run out and the size cap is
    // what has to end the transfer.
    transfer.WaitFor();
    EXPECT_EQ(transfer.GetResultCode(), HTTPTransfer::HttpError);
    // What had arrived before the cap was hit is not handed out.
    EXPECT_EQ(transfer.GetContent(), "");
}

TEST(HTTPTransferTimeLimitTest, StalledSendingEndsWithSendFailed)
{
    Platform::ManualClock clock;
    Platform::ScopedClock scoped(clock);
    LocalHttpServer::Script stall;
    stall.neverRead = true;
    LocalHttpServer server(stall);
    HTTPTransfer transfer;
    transfer.SetTimeLimit(5000);
    // 16 MB is far more than the socket buffers are expected to hold, so sending must stall when
    // the peer reads nothing. The 5 second limit then ends it as SendFailed, not as the HttpError
    // of a silent response.
    transfer.SendRequest(server.Address(), std::string(16 * 1024 * 1024, 'r'));
    AdvanceUntilEnded(clock, transfer);
    transfer.WaitFor();
    EXPECT_EQ(transfer.GetResultCode(), HTTPTransfer::SendFailed);
}

TEST(HTTPTransferAbortTest, AbortAtEachWaitEndsAborted)
{
    // The receive wait: the server takes the request and says nothing.
    LocalHttpServer::Script silent;
    silent.silent = true;
    LocalHttpServer quiet(silent);
    HTTPTransfer transfer;
    transfer.SendRequest(quiet.Address(), kRequest);
    // The abort must land in the receive wait, so the test holds on until the server has the
    // complete request. The check for an empty list comes first because the second half indexes
    // it.
    while (quiet.Requests().empty() || quiet.Requests()[0] != kRequest)
        std::this_thread::yield();
    transfer.Abort();
    transfer.WaitFor();
    EXPECT_EQ(transfer.GetResultCode(), HTTPTransfer::Aborted);

    // The send wait: the server reads nothing, so the request stalls in the buffers.
    LocalHttpServer::Script stall;
    stall.neverRead = true;
    LocalHttpServer stalled(stall);
    transfer.SendRequest(stalled.Address(), std::string(16 * 1024 * 1024, 'r'));
    // Once the server counts the connection, the connect step is over and the abort cannot fall
    // into it.
    while (stalled.Connections() == 0)
        std::this_thread::yield();
    transfer.Abort();
    transfer.WaitFor();
    EXPECT_EQ(transfer.GetResultCode(), HTTPTransfer::Aborted);

    // The connect wait: a listener that accepts nothing, its queue filled, leaves the next
    // connection in progress.
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port is left at 0, so the system picks a free one, and getsockname below reads back
        // which.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listener, 0), 0);
        socklen_t size = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
        std::vector<int> fillers;
        // The connects are non-blocking and their results are ignored: whether one completes or
        // stays pending, it helps to fill the queue of a listener that never calls accept.
        for (int i = 0; i < 4; ++i)
        {
            fillers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
            ::connect(fillers.back(), reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
        transfer.SendRequest("127.0.0.1:" + std::to_string(ntohs(address.sin_port)), kRequest);
        transfer.Abort();
        transfer.WaitFor();
        EXPECT_EQ(transfer.GetResultCode(), HTTPTransfer::Aborted);
        // The fillers stay open until the result is checked; closing them earlier could make room
        // for the transfer's connection.
        for (int filler : fillers)
            ::close(filler);
        ::close(listener);
    }

    // At once, wherever the worker is.
    transfer.SendRequest(quiet.Address(), kRequest);
    // Nothing is waited for between the start and the abort, so the outcome must be Aborted
    // whichever step has been reached.
    transfer.Abort();
    transfer.WaitFor();
    EXPECT_EQ(transfer.GetResultCode(), HTTPTransfer::Aborted);

    // Reset after the end starts anew.
    transfer.Reset();
    EXPECT_EQ(transfer.GetResultCode(), HTTPTransfer::Idle);
}

class DemoApp : public Vesk::VeskAppBase
{
};

TEST(HTTPTransferDemoTest, ResultsReplayFromTheDemoWithoutTheNetwork)
{
    DemoApp recorder;
    recorder.recordingDemo = true;
    // Restarted before the recording and again before the replay, so the first transfer of each
    // run gets the same id. The recorded results are matched by that id.
    HTTPTransfer::RestartTransferIds();
    int recordedId = 0;
    {
        LocalHttpServer server(Respond("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"));
        HTTPTransfer transfer;
        transfer.SetApplication(&recorder);
        transfer.SendRequest(server.Address(), kRequest);
        // This poll may or may not catch the transfer in progress, which is why the replay below
        // accepts a varying number of InProgress results.
        transfer.GetResultCode();
        transfer.WaitFor();
        EXPECT_EQ(transfer.GetResultCode(), HTTPTransfer::Done);
        recordedId = transfer.GetTransferId();
    }

    // The replay runs the same steps from the start of a run, and the server is gone.
    DemoApp player;
    player.playingDemo = true;
    player.demoBuffer = recorder.demoBuffer;
    // Reading has to begin at the first record, not where the recording left off.
    player.demoBuffer.RewindRead();
    HTTPTransfer::RestartTransferIds();
    HTTPTransfer transfer;
    transfer.SetApplication(&player);
    // A live attempt on this port would be refused, so Done and "hello" can come only from the
    // demo.
    transfer.SendRequest("127.0.0.1:" + std::to_string(LocalHttpServer::RefusedPort()), kRequest);
    EXPECT_EQ(transfer.GetTransferId(), recordedId);
    EXPECT_TRUE(transfer.IsPending());
    // One recorded change per poll: InProgress (when the poll saw it), then Done.
    HTTPTransfer::Result result = transfer.GetResultCode();
    // Bounded, so a replay that never reaches Done fails the check below instead of hanging.
    for (int i = 0; i < 3 && result == HTTPTransfer::InProgress; ++i)
        result = transfer.GetResultCode();
    EXPECT_EQ(result, HTTPTransfer::Done);
    EXPECT_EQ(transfer.GetContent(), "hello");
    EXPECT_FALSE(transfer.IsPending());
}

TEST(HTTPTransferDemoTest, AnotherTransfersRecordStaysDue)
{
    DemoApp recorder;
    recorder.recordingDemo = true;
    {
        LocalHttpServer server(Respond("HTTP/1.1 404 Not Found\r\n\r\n"));
        HTTPTransfer transfer;
        transfer.SetApplication(&recorder);
        transfer.SendRequest(server.Address(), kRequest);
        // No result is polled during this recording, so the record checked for at the end has to
        // come from sending and waiting alone.
        transfer.WaitFor();
    }
    DemoApp player;
    player.playingDemo = true;
    player.demoBuffer = recorder.demoBuffer;
    player.demoBuffer.RewindRead();
    // Ids go on counting: this transfer is not the recorded one.
    HTTPTransfer transfer;
    transfer.SetApplication(&player);
    transfer.SendRequest("127.0.0.1:1", kRequest);
    // Two polls, because the first could skip the foreign record and the second then take what
    // follows.
    EXPECT_EQ(transfer.GetResultCode(), HTTPTransfer::InProgress);
    EXPECT_EQ(transfer.GetResultCode(), HTTPTransfer::InProgress);
    // The record belongs to another id, so it must still be due after both polls.
    EXPECT_TRUE(player.DemoReadTime());
}

} // namespace
