// The response reader takes a response in receives of any size and tells Done only for a "200"
// whose body is complete by its framing.
#include "framework/net/HttpResponseParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

using State = Vesk::HttpResponseParser::State;

// Feeds responses to HttpResponseParser in differently sized pieces and checks that the state and
// the body depend on the bytes and the close, not on the cuts. The table cases run whole and byte
// by byte, the malformed files in steps of 1 to 7 bytes, and the fuzz files in two alternating
// steps taken from their own first bytes. Each run starts a fresh parser, feeds it in order, calls
// Close if the peer is to hang up, and then reads the outcome. A separate test pushes the headers
// and the body past their caps and fills the body exactly to its own.
struct Case
{
    const char* name;
    std::string bytes;
    // Whether the peer closes after the bytes.
    bool close;
    // The state after all the bytes and, where close is set, after Close as well.
    State state;
    std::string content;
};

// EXTRA lies past the 5 declared bytes and must be ignored. The "a " row stops after "0" and its
// line end, so the zero size line alone completes the body, without a final blank line. The size
// 100001 is hexadecimal for 1048577, one byte over the cap, as is the decimal length further down;
// both fail before a body byte arrives. In "hiXX0" the two data bytes are followed by XX where a
// line end is due. Failed rows expect no content, even where "hel" had arrived.
const Case kCases[] = {
    {"length on an open connection", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloEXTRA", false,
     State::Done, "hello"},
    {"length zero", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, State::Done, ""},
    {"not found at once", "HTTP/1.1 404 Not Found\r\n", false, State::NotFound, ""},
    {"redirect", "HTTP/1.1 302 Found\r\nLocation: x\r\n\r\n", true, State::Failed, ""},
    {"short status line", "HTTP/1.1 2\r\n\r\n", true, State::Failed, ""},
    {"no status line", "SMTP ready\r\n\r\n", true, State::Failed, ""},
    {"identity coding up to the close", "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\n\r\nhello", true,
     State::Done, "hello"},
    {"gzip read as chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
     false, State::Done, "hello"},
    {"chunked hello", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", false,
     State::Done, "hello"},
    {"size line a and a blank",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\na \r\n0123456789\r\n0\r\n", false, State::Done,
     "0123456789"},
    {"unreadable chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n", false,
     State::Failed, ""},
    {"negative chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-5\r\nhello\r\n", false,
     State::Failed, ""},
    {"chunk over the cap", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n100001\r\n", false,
     State::Failed, ""},
    {"chunk without its line end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nhiXX0\r\n",
     false, State::Failed, ""},
    {"close before a status line", "", true, State::Failed, ""},
    {"close within the status line", "HTTP/1.1 200", true, State::Failed, ""},
    {"close within the headers", "HTTP/1.1 200 OK\r\nContent-Len", true, State::Failed, ""},
    {"close short of the length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhel", true, State::Failed, ""},
    {"close within a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", true,
     State::Failed, ""},
    {"length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: five\r\n\r\nhello", true, State::Failed,
     ""},
    {"length over the cap", "HTTP/1.1 200 OK\r\nContent-Length: 1048577\r\n\r\n", false, State::Failed, ""},
    {"body up to the close", "HTTP/1.0 200 OK\r\n\r\nall of it", true, State::Done, "all of it"},
};

class HttpResponseParserTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(HttpResponseParserTest, WholeAndByteByByteAgree)
{
    const Case& c = GetParam();
    // The second round splits every line end, header and chunk size across calls, so whatever the
    // parser needs later it must have kept itself.
    for (bool byteByByte : {false, true})
    {
        Vesk::HttpResponseParser parser;
        if (byteByByte)
        {
            // The pointer passed to Feed is to a loop variable that changes with each byte, so the
            // parser has to take the byte during the call. Feeding goes on after the end, which
            // must not disturb the state.
            for (char byte : c.bytes)
                parser.Feed(&byte, 1);
        }
        else
            parser.Feed(c.bytes.data(), c.bytes.size());
        // Some rows, such as the redirect, have failed before this point, and the close must leave
        // them so.
        if (c.close)
            parser.Close();
        EXPECT_EQ(parser.GetState(), c.state)
            << c.name << (byteByByte ? ", byte by byte" : "") << ": " << parser.Problem();
        EXPECT_EQ(parser.Content(), c.content) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Responses, HttpResponseParserTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p != '\0'; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(HttpResponseLimitsTest, HeadersAndBodyAreCapped)
{
    Vesk::HttpResponseParser headers;
    // 17 is the length of the status line with its line end.
    headers.Feed("HTTP/1.1 200 OK\r\n", 17);
    // Each filler line is 10 + 1000 + 2 = 1012 bytes. Sixteen of them and the status line make
    // 16209 bytes, under the cap of 16384; the seventeenth brings it to 17221.
    const std::string filler = "X-Filler: " + std::string(1000, 'x') + "\r\n";
    for (int i = 0; i < 17 && headers.GetState() == State::NeedMore; ++i)
        headers.Feed(filler.data(), filler.size());
    EXPECT_EQ(headers.GetState(), State::Failed);

    // A body framed by the close may not grow without end either.
    Vesk::HttpResponseParser body;
    body.Feed("HTTP/1.1 200 OK\r\n\r\n", 19);
    // Sixteen blocks of 64 KB are exactly the 1 MB cap, so the seventeenth has to fail.
    const std::string block(64 * 1024, 'b');
    for (int i = 0; i < 17 && body.GetState() == State::NeedMore; ++i)
        body.Feed(block.data(), block.size());
    EXPECT_EQ(body.GetState(), State::Failed);
    // Holds whether the body is emptied on failure or kept up to the cap.
    EXPECT_LE(body.Content().size(), Vesk::HttpResponseParser::kMaxBodyBytes);

    // Exactly the cap is taken.
    Vesk::HttpResponseParser whole;
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 1048576\r\n\r\n";
    whole.Feed(head.data(), head.size());
    const std::string all(Vesk::HttpResponseParser::kMaxBodyBytes, 'c');
    // Done comes from Feed itself, since the declared length is reached without a close.
    EXPECT_EQ(whole.Feed(all.data(), all.size()), State::Done);
}

// Malformed responses kept as files: each is read whole, cut into receives of every size from 1
// to 7 bytes, and closed; the outcome never depends on the cuts.
TEST(HttpResponseFixturesTest, MalformedResponsesEndTheSameHoweverCut)
{
    struct Fixture
    {
        const char* file;
        State state;
    };
    // The chunk extension is the one row that ends Done; the others must fail however they are
    // cut.
    const Fixture fixtures[] = {
        {"chunk-size-too-long.txt", State::Failed}, {"chunk-extension.txt", State::Done},
        {"negative-length.txt", State::Failed},     {"huge-length.txt", State::Failed},
        {"headers-cut.txt", State::Failed},         {"nul-before-status.txt", State::Failed},
        {"empty-chunk-size.txt", State::Failed},    {"status-cut.txt", State::Failed},
    };
    const std::filesystem::path folder =
        std::filesystem::path(HM_SOURCE_DIR) / "framework/net/tests/fixtures/http";
    for (const Fixture& fixture : fixtures)
    {
        // Opened as binary so that carriage returns and zero bytes reach the parser as stored.
        std::ifstream in(folder / fixture.file, std::ios::binary);
        // A missing file would read as empty and end Failed after Close, just what seven of the
        // rows expect, so it has to stop the test here.
        ASSERT_TRUE(in) << fixture.file;
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::size_t cut = 1; cut <= 7; ++cut)
        {
            Vesk::HttpResponseParser parser;
            // The last piece is cut to what is left: 10 bytes in steps of 4 go as 4, 4 and 2.
            for (std::size_t at = 0; at < bytes.size(); at += cut)
                parser.Feed(bytes.data() + at, std::min(cut, bytes.size() - at));
            parser.Close();
            EXPECT_EQ(parser.GetState(), fixture.state) << fixture.file << " in receives of " << cut;
        }
    }
}

// The fuzzer's inputs kept as files (two bytes of receive sizes, then the response): the outcome
// and the body are the same however the response is cut.
TEST(HttpResponseFixturesTest, FuzzInputsDoNotDependOnTheCuts)
{
    const std::filesystem::path folder =
        std::filesystem::path(HM_SOURCE_DIR) / "framework/net/tests/fixtures/http";
    int read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (entry.path().filename().string().rfind("fuzz-", 0) != 0)
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Needed before the two size bytes are read, and because substr(2) throws on a shorter
        // string.
        ASSERT_GE(bytes.size(), 2u);
        const std::string response = bytes.substr(2);
        Vesk::HttpResponseParser whole;
        whole.Feed(response.data(), response.size());
        whole.Close();
        // Adding 1 gives steps of 1 to 256; a step of 0 would keep the loop below from advancing.
        // The cast stops bytes above 127 from turning negative.
        const std::size_t steps[2] = {static_cast<unsigned char>(bytes[0]) + 1u,
                                      static_cast<unsigned char>(bytes[1]) + 1u};
        Vesk::HttpResponseParser cut;
        for (std::size_t at = 0, i = 0; at < response.size(); ++i)
        {
            // The two steps take turns: size bytes 0 and 2 give receives of 1, 3, 1, 3 and so on.
            const std::size_t take = std::min(steps[i % 2], response.size() - at);
            cut.Feed(response.data() + at, take);
            at += take;
        }
        cut.Close();
        EXPECT_EQ(cut.GetState(), whole.GetState()) << entry.path();
        EXPECT_EQ(cut.Content(), whole.Content()) << entry.path();
        ++read;
    }
    // Without this, a folder with no fuzz files would pass with nothing tested.
    EXPECT_GE(read, 5);
}

} // namespace
