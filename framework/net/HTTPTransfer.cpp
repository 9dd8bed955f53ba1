// The HTTP client's worker: resolve, connect, send, receive until the response is complete by its
// framing, each step in slices that look at the stop flag and the time limit.
#include "framework/net/HTTPTransfer.h"

#include "framework/app/VeskAppBase.h"
#include "platform/crash/Exceptions.h"
#include "platform/sockets/Sockets.h"
#include "platform/system/Clock.h"

#include <chrono>
#include <system_error>
#include <vector>

namespace Vesk
{

namespace
{

// SendRequest() parses the address and stores the request on the caller's thread, then starts a
// worker that runs RunTransfer() and ends in Finish(). The worker reads the host, port and request
// without a lock, which holds because they change only after an earlier worker has been joined.
// Flags and the result are atomics, while the body is guarded by mMutex. The caller learns the
// outcome by polling, and that polling is also what writes results to a demo or takes them from
// one.
constexpr std::size_t kReceiveBytes = 4096;
constexpr int kPollMs = 20;

bool IsHostCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

bool IsAddress6Character(char c)
{
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' || c == '.';
}

bool IsSchemeCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
}

bool ParsePort(const std::string& text, std::uint16_t& port)
{
    // Five digits at most keep the value within 99999, so it cannot overflow; "65536" passes here
    // and is refused by the range check below.
    if (text.empty() || text.size() > 5)
        return false;
    unsigned value = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value < 1 || value > 65535)
        return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

} // namespace

std::atomic<int> HTTPTransfer::sNextTransferId{1};

HTTPTransfer::HTTPTransfer() : mTransferId(sNextTransferId.fetch_add(1)) {}

HTTPTransfer::~HTTPTransfer()
{
    // The worker uses this object's members, and destroying a std::thread that is still joinable
    // ends the program, so it has to be joined here. Aborting first keeps that wait short.
    Abort();
    JoinWorker();
}

bool HTTPTransfer::ParseServerAddress(const std::string& url, std::string& host, std::uint16_t& port)
{
    for (char c : url)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F)
            return false;
    }
    std::string rest = url;
    const std::size_t slashes = url.find("//");
    if (slashes != std::string::npos)
    {
        // Only a scheme ("http:") may stand before the two slashes.
        const std::string scheme = url.substr(0, slashes);
        if (!scheme.empty())
        {
            // The size test refuses a lone ":" before the slashes.
            if (scheme.back() != ':' || scheme.size() < 2)
                return false;
            for (std::size_t i = 0; i + 1 < scheme.size(); ++i)
            {
                if (!IsSchemeCharacter(scheme[i]))
                    return false;
            }
        }
        rest = url.substr(slashes + 2);
    }
    const std::string authority = rest.substr(0, rest.find('/'));
    std::string name;
    std::string portText;
    bool hasPort = false;
    if (!authority.empty() && authority[0] == '[')
    {
        const std::size_t close = authority.find(']');
        // The opening bracket is at 0, so a closing one at 1 would mean an empty address.
        if (close == std::string::npos || close < 2)
            return false;
        name = authority.substr(1, close - 1);
        for (char c : name)
        {
            if (!IsAddress6Character(c))
                return false;
        }
        const std::string after = authority.substr(close + 1);
        if (!after.empty())
        {
            if (after[0] != ':')
                return false;
            hasPort = true;
            portText = after.substr(1);
        }
    }
    else
    {
        // The first colon splits name from port, so an IPv6 address without brackets, such as
        // "::1", leaves an empty name and is refused below.
        const std::size_t colon = authority.find(':');
        name = authority.substr(0, colon);
        if (colon != std::string::npos)
        {
            hasPort = true;
            portText = authority.substr(colon + 1);
        }
        for (char c : name)
        {
            if (!IsHostCharacter(c))
                return false;
        }
    }
    if (name.empty())
        return false;
    std::uint16_t number = kDefaultPort;
    // A colon with nothing after it is refused, not given the default port, because hasPort is set
    // and ParsePort() rejects empty text.
    if (hasPort && !ParsePort(portText, number))
        return false;
    host = name;
    port = number;
    return true;
}

void HTTPTransfer::JoinWorker()
{
    if (mWorker.joinable())
        mWorker.join();
}

void HTTPTransfer::Abort()
{
    // This flag goes first: a worker that sees mStop then also sees mAborted, and Finish() reports
    // Aborted. In the other order it could end in between with another code.
    mAborted = true;
    mStop = true;
}

void HTTPTransfer::Reset()
{
    if (mThreadRunning || mWorker.joinable())
    {
        // The old worker must be gone before anything below is cleared, since it reads the request
        // and host without a lock and would miss a stop flag that was already lowered.
        Abort();
        JoinWorker();
    }
    mTransferId = sNextTransferId.fetch_add(1);
    mResult = Idle;
    mLastRecordedResult = Idle;
    mPending = false;
    {
        std::lock_guard lock(mMutex);
        mContent.clear();
    }
    mRequest.clear();
    mHost.clear();
    // Fail() raises this flag too, so without clearing it the next transfer would stop at once.
    mStop = false;
    mAborted = false;
}

void HTTPTransfer::SendRequest(const std::string& url, const std::string& request)
{
    Reset();
    // Each prepared transfer takes an id of its own, so that a demo's records of an earlier one
    // are never taken for it.
    mTransferId = sNextTransferId.fetch_add(1);
    mPort = kDefaultPort;
    mAddressValid = ParseServerAddress(url, mHost, mPort);
    mRequest = request;
    mResult = InProgress;
    StartThread();
}

void HTTPTransfer::StartThread()
{
    // Set for playback too, where no worker will clear it: UpdateStatus() does so when a final
    // result is read.
    mPending = true;
    if (mApp != nullptr && mApp->playingDemo)
        return;
    // Raised before the thread exists, because a quick worker may reach Finish() and lower it
    // before the constructor returns.
    mThreadRunning = true;
    try
    {
        mWorker = std::thread([this] {
            Platform::ThreadFaultGuard faultGuard;
            RunTransfer();
        });
    }
    catch (const std::system_error&)
    {
        mResult = SocketError;
        // With no worker to end the transfer, the caller's thread does it, or WaitFor() would
        // never return.
        Finish();
    }
}

// Raising mStop makes the loops of the worker end and keeps later steps from replacing the code;
// mAborted stays down, so Finish() keeps it.
void HTTPTransfer::Fail(Result code)
{
    mResult = code;
    mStop = true;
}

bool HTTPTransfer::WaitForSocket(int socket, bool read, bool write, Result timeoutCode)
{
    for (;;)
    {
        if (mStop)
            return false;
        switch (Platform::WaitForSocket(socket, read, write, kWaitSliceMs))
        {
        case Platform::SocketWait::Ready:
            return true;
        case Platform::SocketWait::Failed:
            Fail(SocketError);
            return false;
        case Platform::SocketWait::NotYet:
            break;
        }
        // Time counts from the last progress, which the callers of this method note, not from the
        // start of this wait. With the defaults, about 300 empty slices of 100 ms pass before the
        // transfer fails.
        if (Platform::GetTickCount() - mProgressTick >= mTimeLimitMs)
        {
            Fail(timeoutCode);
            return false;
        }
    }
}

void HTTPTransfer::RunTransfer()
{
    mProgressTick = Platform::GetTickCount();
    std::vector<Platform::SocketAddress> addresses;
    if (!mAddressValid || !Platform::ResolveTcpHost(mHost, mPort, addresses))
    {
        Fail(HostNotFound);
        return Finish();
    }

    int socket = -1;
    // Tells two failures apart once all addresses are used up: no socket could be opened, or
    // sockets opened but none connected.
    bool madeSocket = false;
    for (const Platform::SocketAddress& address : addresses)
    {
        if (mStop)
            break;
        const int attempt = Platform::OpenTcpSocket(address);
        if (attempt < 0)
            continue;
        madeSocket = true;
        mProgressTick = Platform::GetTickCount();
        Platform::ConnectStart start = Platform::StartConnect(attempt, address);
        if (start == Platform::ConnectStart::InProgress)
        {
            // A socket becomes writable when its connect has ended, well or badly, so the outcome
            // is asked for separately. A refusal moves on to the next address; a timeout raises
            // mStop and ends the loop.
            if (WaitForSocket(attempt, false, true, ConnectFailed))
                start = Platform::ConnectSucceeded(attempt) ? Platform::ConnectStart::Connected
                                                            : Platform::ConnectStart::Refused;
        }
        if (start == Platform::ConnectStart::Connected)
        {
            socket = attempt;
            break;
        }
        Platform::CloseSocket(attempt);
    }
    if (socket < 0)
    {
        // When mStop is up, a timeout has already set its code or an abort is under way, and
        // neither may be overwritten.
        if (!mStop)
            Fail(madeSocket ? ConnectFailed : SocketError);
        return Finish();
    }

    mProgressTick = Platform::GetTickCount();
    std::size_t sent = 0;
    while (sent < mRequest.size() && !mStop)
    {
        if (!WaitForSocket(socket, false, true, SendFailed))
            break;
        const long count = Platform::SendSome(socket, mRequest.data() + sent, mRequest.size() - sent);
        if (count < 0)
            Fail(SendFailed);
        else if (count > 0)
        {
            // A send may take only part of the request; the next round goes on from this offset.
            sent += static_cast<std::size_t>(count);
            mProgressTick = Platform::GetTickCount();
        }
    }

    HttpResponseParser parser;
    mProgressTick = Platform::GetTickCount();
    char bytes[kReceiveBytes];
    // The loop ends as soon as the framing is complete, so a server that keeps the connection open
    // does not hold up the result.
    while (!mStop && parser.GetState() == HttpResponseParser::State::NeedMore)
    {
        const long count = Platform::ReceiveSome(socket, bytes, sizeof bytes);
        if (count > 0)
        {
            parser.Feed(bytes, static_cast<std::size_t>(count));
            mProgressTick = Platform::GetTickCount();
        }
        else if (count == 0)
            parser.Close();
        else if (count == Platform::kReceiveAgain)
            WaitForSocket(socket, true, false, HttpError);
        else
            Fail(SocketError);
    }
    Platform::CloseSocket(socket);
    if (!mStop)
    {
        switch (parser.GetState())
        {
        case HttpResponseParser::State::Done: {
            // The body is stored before the result turns to Done, so a caller that sees Done and
            // asks for the content gets all of it.
            std::lock_guard lock(mMutex);
            mContent = parser.Content();
            mResult = Done;
            break;
        }
        case HttpResponseParser::State::NotFound:
            mResult = NotFound;
            break;
        case HttpResponseParser::State::Failed:
        case HttpResponseParser::State::NeedMore:
            mResult = HttpError;
            break;
        }
    }
    Finish();
}

void HTTPTransfer::Finish()
{
    // An abort overrides whatever the worker reached. The result is settled before mPending falls,
    // so whoever sees the transfer ended reads its final code.
    if (mAborted)
        mResult = Aborted;
    else if (mResult == InProgress)
        mResult = HttpError;
    {
        std::lock_guard lock(mMutex);
        mThreadRunning = false;
        mPending = false;
    }
    mFinished.notify_all();
}

std::string HTTPTransfer::GetContent()
{
    std::lock_guard lock(mMutex);
    return mContent;
}

HTTPTransfer::Result HTTPTransfer::GetResultCode()
{
    UpdateStatus();
    return static_cast<Result>(mResult.load());
}

void HTTPTransfer::UpdateStatus()
{
    if (mApp == nullptr)
        return;
    VeskAppBase& app = *mApp;
    if (app.playingDemo)
    {
        if (!app.DemoReadTime() || app.demoShortRecord || app.demoCommand != kDemoHttpResult)
            return;
        const int position = app.demoBuffer.GetReadBitPos();
        if (app.demoBuffer.ReadLong() != mTransferId)
        {
            // Another transfer's record: it stays due for that one.
            app.demoBuffer.SetReadBitPos(position);
            return;
        }
        // The fields are read in the order the recording branch below writes them: id, result
        // byte, body.
        const auto result = static_cast<std::int32_t>(app.demoBuffer.ReadByte());
        const std::string content = app.demoBuffer.ReadString();
        {
            std::lock_guard lock(mMutex);
            mContent = content;
        }
        mResult = result;
        mLastRecordedResult = result;
        // Set only after the whole record is used; the return for another transfer's id leaves it
        // alone.
        app.demoNeedRecord = true;
        // No worker runs during playback: the transfer has ended when its recorded result says so.
        if (result != InProgress && result != Idle)
            mPending = false;
        return;
    }
    if (!app.recordingDemo)
        return;
    // Loaded once, so the comparison, the record and the remembered value agree even if the worker
    // changes the result meanwhile. Ten polls during InProgress write one record, and the end
    // writes another.
    const std::int32_t result = mResult.load();
    if (result == mLastRecordedResult)
        return;
    app.DemoWriteLongCommand(static_cast<DemoCommand>(kDemoHttpResult));
    app.demoBuffer.WriteLong(mTransferId);
    app.demoBuffer.WriteByte(static_cast<std::uint8_t>(result));
    app.demoBuffer.WriteString(result == InProgress ? std::string() : GetContent());
    mLastRecordedResult = result;
}

void HTTPTransfer::WaitFor()
{
    // During playback the results come with the demo's updates, which do not move while this
    // waits: the records due now are taken, and the caller polls on.
    if (mApp != nullptr && mApp->playingDemo)
        return UpdateStatus();
    std::unique_lock lock(mMutex);
    while (mPending)
    {
        // UpdateStatus() may lock mMutex itself through GetContent(), and a std::mutex cannot be
        // locked twice by one thread.
        lock.unlock();
        UpdateStatus();
        lock.lock();
        mFinished.wait_for(lock, std::chrono::milliseconds(kPollMs), [this] { return !mPending.load(); });
    }
    lock.unlock();
    // The final result may have come after the last poll in the loop, and would otherwise go
    // unrecorded.
    UpdateStatus();
    if (!mThreadRunning)
        JoinWorker();
}

} // namespace Vesk
