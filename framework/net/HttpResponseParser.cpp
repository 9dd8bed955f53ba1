// The response reader: lines are gathered across receives, the body is taken by its framing.
#include "framework/net/HttpResponseParser.h"

#include "framework/util/Common.h"

#include <algorithm>
#include <cstring>

namespace Vesk
{

namespace
{

// Turns a response that arrives in pieces of any size into a body and a verdict. Feed() steers by
// mPhase, which says what the next bytes are, and hands finished lines to HeaderLine() or
// ChunkSizeLine() and body bytes to TakeBody(); these choose the next phase. mState is the answer
// for the caller, and once the phase is Over neither Feed() nor Close() changes it. The caller
// must report the end of the connection through Close(), because a body without length or chunks
// has no other end.
constexpr const char* kStatusPrefix = "HTTP/1.";
// In "HTTP/1.1 200" the prefix fills positions 0 to 6, the minor version is at 7, a space at 8 and
// the code at 9 to 11, so a status line needs at least 12 characters.
constexpr std::size_t kStatusCodeAt = 9;
constexpr std::size_t kStatusCodeLength = 3;
constexpr const char* kTransferEncoding = "Transfer-Encoding: ";
constexpr const char* kContentLength = "Content-Length: ";
// A chunk size line, once trimmed, is at most this many hexadecimal digits.
constexpr std::size_t kMaxChunkDigits = 8;

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

void HttpResponseParser::Fail(const char* problem)
{
    mState = State::Failed;
    // This ends the loop in Feed(), so callers need only return or break after a failure.
    mPhase = Phase::Over;
    mProblem = problem;
    // A body that failed is no body.
    mContent.clear();
}

void HttpResponseParser::HeaderLine(const std::string& line)
{
    if (!mSawStatus)
    {
        mSawStatus = true;
        if (!StartsWith(line, kStatusPrefix) || line.size() < kStatusCodeAt + kStatusCodeLength)
            return Fail("no status line");
        const std::string code = line.substr(kStatusCodeAt, kStatusCodeLength);
        if (code == "404")
        {
            // The answer is known from the status line alone, so the remaining headers and any
            // body are not read.
            mState = State::NotFound;
            mPhase = Phase::Over;
            return;
        }
        if (code != "200")
            return Fail("the status is not 200");
        return;
    }
    if (line.empty())
    {
        // The empty line ends the headers and picks the framing; chunked wins over a length if
        // both were sent.
        if (mChunked)
            mPhase = Phase::ChunkSize;
        else if (mHasLength && mLength == 0)
        {
            mState = State::Done;
            mPhase = Phase::Over;
        }
        else
            mPhase = mHasLength ? Phase::Length : Phase::UntilClose;
        return;
    }
    if (StartsWith(line, kTransferEncoding))
    {
        // Any coding but identity is taken for chunked, the coding every HTTP/1.1 server must
        // put last.
        if (line.substr(std::strlen(kTransferEncoding)) != "identity")
            mChunked = true;
        return;
    }
    if (StartsWith(line, kContentLength))
    {
        const std::string value = Trim(line.substr(std::strlen(kContentLength)));
        std::size_t length = 0;
        for (char c : value)
        {
            if (c < '0' || c > '9')
                return Fail("the content length is not a number");
            length = length * 10 + static_cast<std::size_t>(c - '0');
            // Checked after every digit, so a long row of digits is refused well before the number
            // could overflow.
            if (length > kMaxBodyBytes)
                return Fail("the body is longer than the cap");
        }
        // An empty value never enters the loop above and would otherwise pass as length 0.
        if (value.empty())
            return Fail("the content length is not a number");
        mHasLength = true;
        mLength = length;
    }
}

void HttpResponseParser::ChunkSizeLine(const std::string& line)
{
    // Chunk extensions (after ";") say nothing this reader needs.
    const std::string size = Trim(line.substr(0, line.find(';')));
    if (size.empty() || size.size() > kMaxChunkDigits)
        return Fail("the chunk size is unreadable");
    // For "1A;x=y" the extension is cut off and "1A" gives 1 * 16 + 10 = 26 bytes.
    std::size_t value = 0;
    for (char c : size)
    {
        const int digit = HexDigit(c);
        if (digit < 0)
            return Fail("the chunk size is unreadable");
        value = value * 16 + static_cast<std::size_t>(digit);
    }
    // Written as a subtraction because the content never exceeds the cap, so this cannot wrap,
    // while a sum with a huge chunk size might.
    if (value > kMaxBodyBytes - mContent.size())
        return Fail("the body is longer than the cap");
    if (value == 0)
    {
        // The last chunk: what may follow (trailers) is not needed.
        mState = State::Done;
        mPhase = Phase::Over;
        return;
    }
    mChunkLeft = value;
    mPhase = Phase::ChunkData;
}

// Takes all the bytes or none. A failure here changes the phase to Over, which is why Feed() looks
// at the phase again before it moves on.
void HttpResponseParser::TakeBody(const char* data, std::size_t size)
{
    if (size > kMaxBodyBytes - mContent.size())
        return Fail("the body is longer than the cap");
    mContent.append(data, size);
}

// Input may be cut anywhere: after "HTTP/1.1 2" the piece waits in mLine, and "00 OK" with its
// line end completes it in the next call. Bytes after the end of the response are ignored.
HttpResponseParser::State HttpResponseParser::Feed(const char* data, std::size_t size)
{
    std::size_t at = 0;
    while (at < size && mPhase != Phase::Over)
    {
        switch (mPhase)
        {
        case Phase::Headers:
        case Phase::ChunkSize:
        case Phase::ChunkEnd: {
            const char* end = static_cast<const char*>(std::memchr(data + at, '\n', size - at));
            const std::size_t take =
                end != nullptr ? static_cast<std::size_t>(end - (data + at)) + 1 : size - at;
            if (mPhase == Phase::Headers)
            {
                // The header cap covers all header lines together, whereas the lines around chunks
                // are each measured alone.
                mHeaderBytes += take;
                if (mHeaderBytes > kMaxHeaderBytes)
                {
                    Fail("the headers are longer than the cap");
                    break;
                }
            }
            else if (mLine.size() + take > kMaxHeaderBytes)
            {
                Fail("a chunk line is longer than the cap");
                break;
            }
            mLine.append(data + at, take);
            at += take;
            // The line is still incomplete and all input is used up, so the loop ends and mLine
            // keeps the piece.
            if (end == nullptr)
                break;
            // Lines end with CR LF; a bare LF is taken too.
            mLine.pop_back();
            if (!mLine.empty() && mLine.back() == '\r')
                mLine.pop_back();
            const std::string line = std::move(mLine);
            // A moved-from string has no promised content, so it is emptied before the next line
            // is gathered.
            mLine.clear();
            if (mPhase == Phase::Headers)
                HeaderLine(line);
            else if (mPhase == Phase::ChunkSize)
                ChunkSizeLine(line);
            else if (!line.empty())
                Fail("a chunk does not end with a line end");
            else
                mPhase = Phase::ChunkSize;
            break;
        }
        case Phase::ChunkData: {
            // Takes no more than the chunk has left, so the line end behind it stays for the next
            // round of the loop.
            const std::size_t take = std::min(mChunkLeft, size - at);
            TakeBody(data + at, take);
            at += take;
            mChunkLeft -= take;
            if (mChunkLeft == 0 && mPhase == Phase::ChunkData)
                mPhase = Phase::ChunkEnd;
            break;
        }
        case Phase::Length: {
            const std::size_t take = std::min(mLength, size - at);
            TakeBody(data + at, take);
            at += take;
            mLength -= take;
            if (mLength == 0 && mPhase == Phase::Length)
            {
                mState = State::Done;
                mPhase = Phase::Over;
            }
            break;
        }
        case Phase::UntilClose:
            // No amount of data completes this kind of body; only the cap stops it here.
            TakeBody(data + at, size - at);
            at = size;
            break;
        case Phase::Over:
            break;
        }
    }
    return mState;
}

HttpResponseParser::State HttpResponseParser::Close()
{
    // A result already reached stands, whether the server closes the connection afterwards or not.
    if (mPhase == Phase::Over)
        return mState;
    if (mPhase == Phase::UntilClose)
    {
        mState = State::Done;
        mPhase = Phase::Over;
    }
    else if (mPhase == Phase::Headers)
        Fail(mSawStatus ? "the connection closed within the headers"
                        : "the connection closed before a status line");
    else
        Fail("the connection closed before the body was complete");
    return mState;
}

} // namespace Vesk
