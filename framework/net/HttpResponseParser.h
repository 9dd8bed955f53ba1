// Reads an HTTP/1.x response as its bytes arrive, in receives of any size: the status line, the
// headers, and the body by its framing (Content-Length, the chunked coding, or up to the close of
// the connection). It says when it needs more bytes, when the response is complete, and when it
// has failed. What it keeps is capped: the status line and the headers at 16 KB, the body at 1 MB.
#pragma once

#include <cstddef>
#include <string>

namespace Vesk
{

class HttpResponseParser
{
public:
    static constexpr std::size_t kMaxHeaderBytes = 16 * 1024;
    static constexpr std::size_t kMaxBodyBytes = 1024 * 1024;

    enum class State
    {
        NeedMore,
        // A "200" response whose body is complete by its framing.
        Done,
        // The status code 404, known from the status line alone.
        NotFound,
        // Any other status, a malformed or overlong response, or one the connection cut short.
        Failed,
    };

    // Takes the next bytes received; the state after them. Bytes after the end are ignored.
    State Feed(const char* data, std::size_t size);
    // The peer closed the connection: a body framed by the close ends here, anything else that
    // is not complete has failed.
    State Close();

    State GetState() const { return mState; }
    // The body so far; empty once the response has failed.
    const std::string& Content() const { return mContent; }
    // Why the response failed, for the logs ("" unless it did).
    const std::string& Problem() const { return mProblem; }

private:
    enum class Phase
    {
        Headers,
        ChunkSize,
        ChunkData,
        ChunkEnd,
        Length,
        UntilClose,
        Over,
    };

    void Fail(const char* problem);
    // One line of the status line and headers (without its line end).
    void HeaderLine(const std::string& line);
    void ChunkSizeLine(const std::string& line);
    void TakeBody(const char* data, std::size_t size);

    State mState = State::NeedMore;
    Phase mPhase = Phase::Headers;
    std::string mLine;
    std::size_t mHeaderBytes = 0;
    bool mSawStatus = false;
    bool mChunked = false;
    bool mHasLength = false;
    std::size_t mLength = 0;
    std::size_t mChunkLeft = 0;
    std::string mContent;
    std::string mProblem;
};

} // namespace Vesk
