// The framework's small HTTP/1.1 client: sends one prepared request to a server on a worker
// thread of its own, reads the response by its framing, and reports the outcome as a result
// code that the caller polls. Only the crash report's upload uses it.
//
// The worker never waits without end: every wait is a slice of at most 0.1 s, after which it
// looks at the stop flag; connecting, sending and receiving each end the transfer with their
// failure code when they make no progress within the time limit (30 s by default, measured on
// the program's clock).
//
// While the application records a demo, every change of the result is written to it (with the
// body once the transfer has ended); while it plays one back, no network work is done and the
// results come from the demo's records of this transfer.
#pragma once

#include "framework/net/HttpResponseParser.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace Vesk
{

class VeskAppBase;

// The demo record of a transfer's result.
inline constexpr int kDemoHttpResult = 17;

class HTTPTransfer
{
public:
    enum Result : std::int32_t
    {
        Done = 0,
        Idle = 1,
        InProgress = 2,
        NotFound = 3,
        HttpError = 4,
        Aborted = 5,
        SocketError = 6,
        HostNotFound = 7,
        ConnectFailed = 8,
        SendFailed = 9,
    };

    static constexpr std::uint32_t kDefaultTimeLimitMs = 30000;
    static constexpr int kWaitSliceMs = 100;
    static constexpr std::uint16_t kDefaultPort = 80;

    HTTPTransfer();
    virtual ~HTTPTransfer();
    HTTPTransfer(const HTTPTransfer&) = delete;
    HTTPTransfer& operator=(const HTTPTransfer&) = delete;

    // Splits a server address: an optional scheme and "//", the host name or address (IPv6 in
    // brackets), an optional ":" and port 1 to 65535, an optional path. Anything else (blanks,
    // line breaks, other characters, an empty host, a port out of range) is refused.
    static bool ParseServerAddress(const std::string& url, std::string& host, std::uint16_t& port);

    // Starts sending the request (copied) to the server of the address, after stopping and
    // waiting for an earlier transfer. An address that does not parse ends with HostNotFound.
    void SendRequest(const std::string& url, const std::string& request);
    // The result, after the demo's part of polling (UpdateStatus).
    Result GetResultCode();
    void UpdateStatus();
    // Polls until the transfer has ended.
    void WaitFor();
    // Asks the worker to stop; it ends with Aborted within a wait slice.
    void Abort();
    // Stops a running worker and waits for it, then starts anew: Idle, nothing kept.
    void Reset();

    // The application whose demo the results go through (none: no demo part).
    void SetApplication(VeskAppBase* app) { mApp = app; }
    void SetTimeLimit(std::uint32_t milliseconds) { mTimeLimitMs = milliseconds; }
    int GetTransferId() const { return mTransferId; }
    // Counts the transfers' ids from 1 again, as a new run of the program does: a demo's records
    // name the transfers of the recorded run by these ids (tests replay a run in one process).
    static void RestartTransferIds() { sNextTransferId = 1; }
    // The body received (complete once the result is Done).
    std::string GetContent();
    bool IsPending() const { return mPending.load(); }

private:
    void StartThread();
    void RunTransfer();
    void Fail(Result code);
    // Waits for the socket; false when the transfer is to stop (failed with the code when the
    // time limit passed without progress).
    bool WaitForSocket(int socket, bool read, bool write, Result timeoutCode);
    void Finish();
    void JoinWorker();

    static std::atomic<int> sNextTransferId;

    VeskAppBase* mApp = nullptr;
    int mTransferId = 0;
    std::string mRequest;
    std::string mHost;
    std::uint16_t mPort = kDefaultPort;
    bool mAddressValid = false;
    std::uint32_t mTimeLimitMs = kDefaultTimeLimitMs;
    std::uint32_t mProgressTick = 0;

    std::mutex mMutex;
    std::condition_variable mFinished;
    std::string mContent;
    std::thread mWorker;
    std::atomic<bool> mPending{false};
    std::atomic<bool> mThreadRunning{false};
    std::atomic<bool> mStop{false};
    std::atomic<bool> mAborted{false};
    std::atomic<std::int32_t> mResult{Idle};
    std::int32_t mLastRecordedResult = Idle;
};

} // namespace Vesk
