// The report's upload: the request byte for byte, its boundary, the fields it refuses, and the
// windows' flow run headless with scripted answers against a server on 127.0.0.1 that the test
// starts itself.
#include "crashreport/CrashReporter.h"
#include "crashreport/CrashWindow.h"
#include "platform/system/Clock.h"
#include "testing/LocalHttpServer.h"
#include "testing/ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>

#include <sys/random.h>

namespace
{

using Testing::LocalHttpServer;

// Fixed, so that whole requests can be written out as expected text. Tests hand it to BuildRequest
// or plant it with SetBoundary.
const std::string kBoundary = "---------------------------7d3e1f30eec";

// The crash reporter's upload state, set for one test and cleared after it.
class UploadTest : public ::testing::Test
{
protected:
    void SetUp() override { Clear(); }
    // The state is static and outlives the fixture. The transfer is reset first, then the fields
    // its request was built from.
    void TearDown() override
    {
        CrashReporter::Transfer.Reset();
        Clear();
    }

    // Runs before and after each test, so none depends on what another left behind. The product,
    // version and error values are the ones the expected requests spell out.
    static void Clear()
    {
        CrashReporter::extraFields.clear();
        CrashReporter::productName = "Hollowmere";
        CrashReporter::productVersion = "1.0";
        CrashReporter::userText.clear();
        CrashReporter::errorTitle = "Exception at 0001:00000010";
        CrashReporter::errorText = "Exception: Access Violation\r\n";
        CrashReporter::attachment.clear();
        CrashReporter::attachmentRead = false;
        CrashReporter::attachFile = false;
        CrashReporter::uploadFileName.clear();
        CrashReporter::ServerHost.clear();
        // A boundary is kept from one request to the next, so the last test's must not carry over.
        CrashReporter::SetBoundary("");
    }
};

// One form field as it stands in the body. An empty value leaves three line ends in a row: two
// that close the header and one that closes the value.
std::string Part(const std::string& name, const std::string& value)
{
    return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value +
           "\r\n";
}

TEST_F(UploadTest, RequestIsByteExact)
{
    // Given as b, then a, but expected as a, then b: extra fields go out in the order of their
    // names, ahead of the fixed ones.
    CrashReporter::extraFields = {{"b", "second"}, {"a", "first"}};
    // The length is given because the text holds a zero byte, where a plain C string would end: 3
    // + 1 + 3 + 1 + 5 + 1 + 4 = 18. The lone \r and \n must also arrive unchanged.
    const std::string attached("one\rtwo\nthree\0four", 18);
    const std::string request = CrashReporter::BuildRequest(CrashReporter::UploadFields(), &attached,
                                                            "reports.example:8080", kBoundary);

    // The attachment is the last part, and the boundary after it ends in two more dashes, which
    // close the form.
    const std::string body =
        Part("a", "first") + Part("b", "second") + Part("prod", "Hollowmere") + Part("version", "1.0") +
        Part("usertext", "") + Part("errortitle", "Exception at 0001:00000010") +
        Part("errortext", "Exception: Access Violation\r\n") + "--" + kBoundary +
        "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"quillo.dmo\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\n" +
        attached + "\r\n--" + kBoundary + "--\r\n";
    const std::string expected = "POST /vorlex_error.php HTTP/1.1\r\n"
                                 "Content-Type: multipart/form-data; boundary=" +
                                 kBoundary +
                                 "\r\n"
                                 "User-Agent: Mozilla/4.0 (compatible; quillo)\r\n"
                                 "Host: reports.example:8080\r\n"
                                 "Content-Length: " +
                                 std::to_string(body.size()) +
                                 "\r\n"
                                 "Connection: close\r\n"
                                 "\r\n" +
                                 body;
    EXPECT_EQ(request, expected);
    // The length is that of everything after the blank line.
    EXPECT_EQ(request.size() - (request.find("\r\n\r\n") + 4), body.size());
    // The empty description: its header line, two line ends, and the next boundary line.
    EXPECT_NE(request.find("name=\"usertext\"\r\n\r\n\r\n--" + kBoundary), std::string::npos);
}

// The boundary is drawn once and then kept, which makes a second request equal to the first. It is
// replaced only when a field or the attachment contains it, since the server would then cut the
// form at the wrong place.
TEST_F(UploadTest, RetryIsByteIdenticalAndABoundaryInAValueIsDrawnAgain)
{
    CrashReporter::ServerHost = "127.0.0.1:8080";
    const std::string first = CrashReporter::ReportRequest();
    EXPECT_EQ(CrashReporter::ReportRequest(), first);
    // Nine is the length of "boundary=", so this is where the value starts; it runs to the end of
    // the header line.
    const std::size_t at = first.find("boundary=") + 9;
    const std::string boundary = first.substr(at, first.find("\r\n", at) - at);
    EXPECT_EQ(boundary.rfind("---------------------------", 0), 0u);
    EXPECT_GT(boundary.size(), 40u);

    // A report that holds the boundary it was to have gets another.
    CrashReporter::errorText = "see " + boundary + " here";
    const std::string second = CrashReporter::ReportRequest();
    EXPECT_EQ(second.find("boundary=" + boundary), std::string::npos);
    const std::size_t at2 = second.find("boundary=") + 9;
    const std::string other = second.substr(at2, second.find("\r\n", at2) - at2);
    EXPECT_EQ(CrashReporter::errorText.find(other), std::string::npos);
    EXPECT_NE(other, boundary);
    // The attachment counts too.
    CrashReporter::SetBoundary(kBoundary);
    const std::vector<CrashReporter::UploadField> fields = CrashReporter::UploadFields();
    const std::string holding = "bytes " + kBoundary;
    EXPECT_NE(CrashReporter::Boundary(fields, &holding), kBoundary);
    // Planted again because the call above replaced it. This time nothing contains it, the error
    // text holding just the earlier drawn one, so it has to be kept.
    CrashReporter::SetBoundary(kBoundary);
    EXPECT_EQ(CrashReporter::Boundary(fields, nullptr), kBoundary);
}

// The system's generator refusing every call, counted.
int gRefusedDraws = 0;
// Has the signature of getrandom, so it can stand in its place, and fails as a system without that
// call would: -1, with errno set to ENOSYS.
ssize_t RefusingSource(void*, std::size_t, unsigned int)
{
    ++gRefusedDraws;
    errno = ENOSYS;
    return -1;
}

TEST_F(UploadTest, AGeneratorThatKeepsFailingGivesWayToAnotherSource)
{
    // Puts the real source back when the test ends, also when the ASSERT below returns early.
    // Otherwise the tests after this one would draw from the refusing source.
    struct Restore
    {
        ~Restore() { CrashReporter::boundaryRandomSource = ::getrandom; }
    } restore;
    CrashReporter::boundaryRandomSource = RefusingSource;
    const std::vector<CrashReporter::UploadField> fields = CrashReporter::UploadFields();
    const std::string first = CrashReporter::Boundary(fields, nullptr);
    EXPECT_EQ(gRefusedDraws, 4) << "a few tries, then the other source";
    // 27 dashes and 24 hex digits, 51 characters. This must hold before the next checks, which
    // look at the digits from position 27 on.
    ASSERT_EQ(first.size(), 27u + 24u);
    EXPECT_EQ(first.find_first_not_of('-'), 27u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef", 27), std::string::npos);

    // A report that holds it still gets another one, and the draws differ.
    const std::string holding = "bytes " + first;
    const std::string second = CrashReporter::Boundary(fields, &holding);
    EXPECT_NE(second, first);
    EXPECT_EQ(holding.find(second), std::string::npos);
    // The system's source is asked afresh for each new boundary: four refusals for the first and
    // four for the second.
    EXPECT_EQ(gRefusedDraws, 8);
}

// A name is written between quotes in a header line, so a quote would end it early and a line
// break would start a new header. Such a field, or one without a name, is left out by itself; the
// others still go.
TEST_F(UploadTest, FieldNamesWithQuotesOrLineBreaksAreRefused)
{
    CrashReporter::extraFields = {
        {"ok", "1"}, {"bad\"name", "2"}, {"line\r\nbreak", "3"}, {"feed\n", "4"}, {"", "5"}};
    std::vector<std::string> names;
    for (const CrashReporter::UploadField& field : CrashReporter::UploadFields())
        names.push_back(field.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"ok", "prod", "version", "usertext", "errortitle", "errortext"}));
}

TEST_F(UploadTest, OnlyValidServerHostsAreOffered)
{
    // A bare name, a name with a port, a full address with scheme and path, and a numeric address
    // with the lowest port are all accepted.
    for (const char* host :
         {"reports.example", "reports.example:8080", "http://reports.example/up", "10.0.0.1:1"})
        EXPECT_TRUE(CrashReporter::IsValidServerHost(host)) << host;
    // Ports must lie between 1 and 65535, so 0 and 99999 fail. Blanks, quotes and line ends are
    // refused wherever they stand, as the host is written into a header line.
    for (const char* host :
         {"", " reports.example", "reports.example\r\n", "name:99999", "name:0", "a b", "na\"me"})
        EXPECT_FALSE(CrashReporter::IsValidServerHost(host)) << host;
    // Scheme and path are dropped and the port stays, except for 80, the default of HTTP, which is
    // left out.
    EXPECT_EQ(CrashReporter::HostHeader("http://reports.example:81/up"), "reports.example:81");
    EXPECT_EQ(CrashReporter::HostHeader("reports.example:80"), "reports.example");
}

// The window, headless, with its scripted answers.
std::unique_ptr<CrashWindowApp> RunWindow(const char* script, bool canSend, bool hasApplication)
{
    // The answers are parted by "|" and taken in turn: the caption of a button, "type:" with a
    // text, or "tick". The variable has to stay set until RunWindow returns, so it lives as long
    // as this function.
    PlatformTesting::ScopedEnv answers("HM_CRASH_WINDOW_ANSWER", script);
    auto window =
        std::make_unique<CrashWindowApp>("Exception: Access Violation\r\n", canSend, hasApplication);
    window->Init();
    window->MakeWidgets();
    window->RunWindow();
    // The window is handed back after its run so that the caller can look at its page and widgets.
    return window;
}

TEST_F(UploadTest, FlowSendsExactlyTheReviewedFields)
{
    LocalHttpServer server(LocalHttpServer::Script{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"});
    CrashReporter::ServerHost = server.Address();
    CrashReporter::uploadFileName = "child.dmo";
    // Ten bytes with a zero among them, 4 + 1 + 5, hence the explicit length.
    CrashReporter::attachment = std::string("demo\0bytes", 10);
    CrashReporter::attachmentRead = true;
    auto window = RunWindow("Send Report|type:It crashed|Continue|Send", true, true);
    EXPECT_TRUE(window->done);
    // Must hold before the first request is read below.
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string received = server.Requests()[0];
    EXPECT_EQ(CrashReporter::userText, "It crashed");
    // What the review listed is what went: and the demo, not ticked, stayed home.
    EXPECT_EQ(received, CrashReporter::ReportRequest());
    EXPECT_NE(received.find("name=\"usertext\"\r\n\r\nIt crashed\r\n"), std::string::npos);
    EXPECT_EQ(received.find("demofile"), std::string::npos);
    const std::vector<Vesk::WString> review = window->ReviewLines();
    // The size is that of the value: "Hollowmere" has ten letters. It comes first because no extra
    // fields are set.
    EXPECT_EQ(review.front(), u"prod (10 bytes):");
    EXPECT_NE(std::find(review.begin(), review.end(),
                        u"attachment: child.dmo (10 bytes), not attached unless ticked above"),
              review.end());
}

TEST_F(UploadTest, TickedAttachmentGoesAlong)
{
    LocalHttpServer server(LocalHttpServer::Script{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"});
    CrashReporter::ServerHost = server.Address();
    CrashReporter::uploadFileName = "child.dmo";
    CrashReporter::attachment = std::string("demo\0bytes", 10);
    CrashReporter::attachmentRead = true;
    // Differs from the flow above by the tick on the review page, which is what adds the
    // attachment.
    RunWindow("Send Report|Continue|tick|Send", true, true);
    ASSERT_EQ(server.Requests().size(), 1u);
    // The part goes out under the fixed name quillo.dmo; child.dmo is the name shown in the
    // review. The whole value is compared, with its zero byte.
    EXPECT_NE(server.Requests()[0].find(
                  "filename=\"quillo.dmo\"\r\nContent-Type: application/octet-stream\r\n\r\n" +
                  CrashReporter::attachment + "\r\n"),
              std::string::npos);
}

TEST_F(UploadTest, NothingIsSentWithoutSendOrApplicationOrHost)
{
    LocalHttpServer server(LocalHttpServer::Script{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"});
    CrashReporter::ServerHost = server.Address();
    struct Run
    {
        const char* script;
        bool canSend;
        bool hasApplication;
        CrashWindowApp::Page endsOn;
    };
    // The host is set for all runs, so what differs is the script and the two flags. The last two
    // scripts go on asking for later pages; as "Send Report" has no effect there, they must still
    // end on the first page.
    const Run runs[] = {
        {"Send Report|Continue|Abort", true, true, CrashWindowApp::Page::Review},
        {"Send Report|Abort", true, true, CrashWindowApp::Page::Details},
        {"Close Now", true, true, CrashWindowApp::Page::Crash},
        // No application: "Send Report" is greyed and does nothing; "Close Now" works.
        {"Send Report|Continue|Send|Close Now", true, false, CrashWindowApp::Page::Crash},
        // No host: no "Send Report" at all.
        {"Send Report|Continue|Send|Close Now", false, true, CrashWindowApp::Page::Crash},
    };
    for (const Run& run : runs)
    {
        auto window = RunWindow(run.script, run.canSend, run.hasApplication);
        EXPECT_TRUE(window->done) << run.script;
        EXPECT_EQ(window->CurrentPage(), run.endsOn) << run.script;
        if (!run.hasApplication)
        {
            // Without an application the button is there but disabled; without a host it is not
            // made at all, and the pointer stays null.
            EXPECT_TRUE(window->sendReportButton->disabled);
        }
        if (!run.canSend)
        {
            EXPECT_EQ(window->sendReportButton, nullptr);
        }
    }
    // One server serves all the runs, and connections are counted, not requests, so even one
    // opened and left unused would show.
    EXPECT_EQ(server.Connections(), 0);
}

TEST_F(UploadTest, DescriptionIsCutAt8191Characters)
{
    CrashReporter::ServerHost = "127.0.0.1:9";
    auto window = std::make_unique<CrashWindowApp>("report\r\n", true, true);
    window->Init();
    window->MakeWidgets();
    window->PressSendReport();
    ASSERT_EQ(window->CurrentPage(), CrashWindowApp::Page::Details);
    // 9000 characters, then a line break and a word. The first 8191 are kept, so the line break
    // and the word are cut off with the rest.
    window->descriptionField->SetText(Vesk::WString(9000, u'x') + u"\nend");
    // The description is taken over into userText here, on leaving the page, so no upload is
    // needed to see it.
    window->PressContinue();
    EXPECT_EQ(CrashReporter::userText, std::string(8191, 'x'));
}

TEST_F(UploadTest, FailureAsksOnceWhileTheDotsCount)
{
    // Time stands still unless the test moves it, so the number of dots does not depend on how
    // fast the machine is.
    Platform::ManualClock clock;
    Platform::ScopedClock scoped(clock);
    // Nothing listens on this port, so the connection is refused and the transfer fails without
    // waiting for a timeout.
    CrashReporter::ServerHost = "127.0.0.1:" + std::to_string(LocalHttpServer::RefusedPort());
    auto window = std::make_unique<CrashWindowApp>("report\r\n", true, true);
    window->Init();
    window->MakeWidgets();
    window->PressSendReport();
    window->PressContinue();
    window->PressSend();
    ASSERT_EQ(window->CurrentPage(), CrashWindowApp::Page::Progress);
    EXPECT_EQ(window->waitField->GetStringAt(0), u"Please Wait");
    // One dot for each full second: 3000 ms give the three dots expected below.
    clock.AdvanceMs(3000);
    // The failure must be in before the first poll, or that poll would find the transfer still
    // running and show no box.
    CrashReporter::Transfer.WaitFor();
    // One box for the failure, answered Cancel (no script is left): the window ends, and the
    // polls after it ask nothing more.
    testing::internal::CaptureStderr();
    window->PollTransfer();
    window->PollTransfer();
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(window->waitField->GetStringAt(0), u"Please Wait . . .");
    EXPECT_TRUE(window->done);
    std::size_t boxes = 0;
    for (std::size_t at = told.find("Failed to connect to server."); at != std::string::npos;
         at = told.find("Failed to connect to server.", at + 1))
        ++boxes;
    EXPECT_EQ(boxes, 1u) << told;
    // The dots start over after nine: 10 seconds give none, and 19 give nine.
    EXPECT_EQ(CrashWindowApp::PleaseWaitText(10), u"Please Wait");
    EXPECT_EQ(CrashWindowApp::PleaseWaitText(19), u"Please Wait . . . . . . . . .");
}

// An answer with status 500 counts as a failure, just as a refused connection does, and brings the
// same question. Retry sends the report again with the boundary it already had, so the two
// requests agree byte for byte; Cancel then ends the window.
TEST_F(UploadTest, RetryAfterFailureSendsTheSameRequest)
{
    LocalHttpServer server(LocalHttpServer::Script{"HTTP/1.1 500 Oops\r\n\r\n"});
    CrashReporter::ServerHost = server.Address();
    auto window = RunWindow("Send Report|Continue|Send|Retry|Cancel", true, true);
    EXPECT_TRUE(window->done);
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[0], server.Requests()[1]);
}

TEST_F(UploadTest, AbortDuringTheUploadEndsTheWindow)
{
    LocalHttpServer::Script silent;
    // The server takes the request and never answers, so the upload is still under way when Abort
    // is pressed. With an answer it could be over first, and the result would not be Aborted.
    silent.silent = true;
    LocalHttpServer server(silent);
    CrashReporter::ServerHost = server.Address();
    auto window = RunWindow("Send Report|Continue|Send|Abort", true, true);
    EXPECT_TRUE(window->done);
    EXPECT_EQ(CrashReporter::Transfer.GetResultCode(), Vesk::HTTPTransfer::Aborted);
}

} // namespace
