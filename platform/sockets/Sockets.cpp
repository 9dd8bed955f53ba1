// TCP connections over the POSIX socket calls.
#include "platform/sockets/Sockets.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

namespace Platform
{

// Takes a TCP connection from a host name to bytes in steps that the caller puts together:
// resolve, open a socket for one address, start connecting, wait until it is writable and ask for
// the outcome, then send and receive. Nothing is remembered between calls, and the caller owns the
// descriptor until it passes it to CloseSocket. A call that cannot go on at once says so in its
// result, and WaitForSocket is the place to wait before trying again.
bool ResolveTcpHost(const std::string& host, std::uint16_t port, std::vector<SocketAddress>& addresses)
{
    addresses.clear();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps getaddrinfo from listing an address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (host.empty() || ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0)
        return false;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next)
    {
        // The copy below must fit the fixed-size storage.
        if (entry->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        SocketAddress address;
        std::memcpy(&address.address, entry->ai_addr, entry->ai_addrlen);
        address.length = entry->ai_addrlen;
        addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    return !addresses.empty();
}

int OpenTcpSocket(const SocketAddress& address)
{
    // The flags are set as the socket is made, so a child started from another thread cannot
    // inherit it in between.
    return ::socket(address.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
}

void CloseSocket(int socket)
{
    // Accepts the -1 of a failed OpenTcpSocket.
    if (socket >= 0)
        ::close(socket);
}

ConnectStart StartConnect(int socket, const SocketAddress& address)
{
    for (;;)
    {
        if (::connect(socket, reinterpret_cast<const sockaddr*>(&address.address), address.length) == 0)
            return ConnectStart::Connected;
        // An interrupted connect goes on by itself; its outcome is read like a slow one's.
        if (errno == EINPROGRESS || errno == EINTR)
            return ConnectStart::InProgress;
        if (errno != EAGAIN)
            return ConnectStart::Refused;
    }
}

bool ConnectSucceeded(int socket)
{
    // Reading SO_ERROR also clears it, so the outcome should be asked for once per connect and
    // kept.
    int error = 0;
    socklen_t size = sizeof error;
    return ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

SocketWait WaitForSocket(int socket, bool read, bool write, int sliceMilliseconds)
{
    pollfd entry{};
    entry.fd = socket;
    entry.events = static_cast<short>((read ? POLLIN : 0) | (write ? POLLOUT : 0));
    // A slice of 0 returns at once; a negative one would wait without limit.
    const int ready = ::poll(&entry, 1, sliceMilliseconds);
    if (ready < 0)
        return errno == EINTR ? SocketWait::NotYet : SocketWait::Failed;
    if (ready == 0)
        return SocketWait::NotYet;
    // A closed or failed peer also counts as ready: the read or write that follows tells how.
    return SocketWait::Ready;
}

long SendSome(int socket, const char* data, std::size_t size)
{
    // With MSG_NOSIGNAL, sending to a closed connection fails with EPIPE, reported as -1, where
    // SIGPIPE would by default end the process.
    const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
    if (sent >= 0)
        return static_cast<long>(sent);
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
}

long ReceiveSome(int socket, char* data, std::size_t size)
{
    // A size of 0 would also give 0 and look like the peer's close, so the buffer must have room.
    const ssize_t got = ::recv(socket, data, size, 0);
    if (got >= 0)
        return static_cast<long>(got);
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? kReceiveAgain : -1;
}

} // namespace Platform
