// A server on 127.0.0.1 that a test starts itself, on a port the system picks, to stand in for
// a report server: it takes each connection in turn, keeps what it receives, and answers by its
// script. It opens no other connection and ends with the test.
#pragma once

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Testing
{

class LocalHttpServer
{
public:
    struct Script
    {
        // What the server sends once it has the request.
        std::string response;
        // One byte per send, so that the client gets it in as many receives.
        bool byteByByte = false;
        // Closes the connection after the response; else keeps it open until the client closes.
        bool closeAfter = true;
        // Sends nothing at all and keeps the connection open.
        bool silent = false;
        // After the response, sends body bytes without end.
        bool endless = false;
        // Reads nothing: the client's sending stalls once the buffers are full.
        bool neverRead = false;
    };

    explicit LocalHttpServer(Script script) : mScript(std::move(script))
    {
        mListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(mListener, 8);
        socklen_t size = sizeof address;
        ::getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &size);
        mPort = ntohs(address.sin_port);
        mThread = std::thread([this] { Serve(); });
    }

    ~LocalHttpServer()
    {
        mStop = true;
        mThread.join();
        ::close(mListener);
    }

    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    std::uint16_t Port() const { return mPort; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(mPort); }
    int Connections() const { return mConnections.load(); }
    // Everything received on each connection so far.
    std::vector<std::string> Requests()
    {
        std::lock_guard lock(mMutex);
        return mRequests;
    }

    // A port on which nothing listens: connections to it are refused.
    static std::uint16_t RefusedPort()
    {
        const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
        ::close(probe);
        return ntohs(address.sin_port);
    }

private:
    static constexpr int kSliceMs = 20;

    bool Wait(int socket, short events)
    {
        while (!mStop)
        {
            pollfd entry{socket, events, 0};
            if (::poll(&entry, 1, kSliceMs) > 0)
                return true;
        }
        return false;
    }

    // The request is whole once its headers and the body of its Content-Length are in.
    static bool RequestComplete(const std::string& request)
    {
        const std::size_t end = request.find("\r\n\r\n");
        if (end == std::string::npos)
            return false;
        const std::size_t length = request.find("Content-Length: ");
        if (length == std::string::npos || length > end)
            return true;
        const std::size_t body = std::stoul(request.substr(length + 16));
        return request.size() >= end + 4 + body;
    }

    void Receive(int connection, std::size_t index)
    {
        char bytes[4096];
        std::string request;
        while (!RequestComplete(request) && Wait(connection, POLLIN))
        {
            const ssize_t got = ::recv(connection, bytes, sizeof bytes, 0);
            if (got <= 0)
                return;
            request.append(bytes, static_cast<std::size_t>(got));
            std::lock_guard lock(mMutex);
            mRequests[index] = request;
        }
    }

    void Send(int connection, const std::string& bytes)
    {
        const std::size_t step = mScript.byteByByte ? 1 : bytes.size();
        for (std::size_t at = 0; at < bytes.size() && Wait(connection, POLLOUT);)
        {
            const ssize_t sent =
                ::send(connection, bytes.data() + at, std::min(step, bytes.size() - at), MSG_NOSIGNAL);
            if (sent <= 0)
                return;
            at += static_cast<std::size_t>(sent);
        }
    }

    void Serve()
    {
        while (Wait(mListener, POLLIN))
        {
            const int connection = ::accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            std::size_t index = 0;
            {
                std::lock_guard lock(mMutex);
                index = mRequests.size();
                mRequests.emplace_back();
            }
            ++mConnections;
            if (!mScript.neverRead)
                Receive(connection, index);
            if (!mScript.silent && !mScript.neverRead)
            {
                Send(connection, mScript.response);
                const std::string endless(4096, 'x');
                while (mScript.endless && !mStop)
                {
                    if (::send(connection, endless.data(), endless.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
                        errno != EAGAIN)
                        break;
                    Wait(connection, POLLOUT);
                }
            }
            if (mScript.silent || mScript.neverRead || !mScript.closeAfter)
            {
                // Open until the client closes (or the test ends).
                char byte;
                while (Wait(connection, POLLIN) && !mScript.neverRead)
                {
                    if (::recv(connection, &byte, 1, 0) <= 0)
                        break;
                }
                while (mScript.neverRead && !mStop)
                    Wait(mListener, 0);
            }
            ::close(connection);
        }
    }

    Script mScript;
    int mListener = -1;
    std::uint16_t mPort = 0;
    std::atomic<bool> mStop{false};
    std::atomic<int> mConnections{0};
    std::mutex mMutex;
    std::vector<std::string> mRequests;
    std::thread mThread;
};

} // namespace Testing
