// TCP connections for the program's one HTTP client: names resolved with getaddrinfo, sockets
// that never block and never raise SIGPIPE, and waits that come back at least every slice so
// that the caller can look at its stop flag and its time limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace Platform
{

struct SocketAddress
{
    sockaddr_storage address{};
    socklen_t length = 0;
};

// The addresses of a host name or numeric address for a TCP port; false when it resolves to
// none.
bool ResolveTcpHost(const std::string& host, std::uint16_t port, std::vector<SocketAddress>& addresses);

// A non-blocking TCP socket of the address's family, closed on exec; -1 when none can be made.
int OpenTcpSocket(const SocketAddress& address);
void CloseSocket(int socket);

enum class ConnectStart
{
    Connected,
    InProgress,
    Refused,
};
ConnectStart StartConnect(int socket, const SocketAddress& address);
// The outcome of a connection that was in progress once the socket is writable: true when it
// came about (SO_ERROR is 0).
bool ConnectSucceeded(int socket);

enum class SocketWait
{
    Ready,
    // Nothing within the slice (or a signal came): look at the flags and wait again.
    NotYet,
    Failed,
};
// Waits for the socket to be readable or writable for at most the slice.
SocketWait WaitForSocket(int socket, bool read, bool write, int sliceMilliseconds);

// Sends what it can: the bytes sent; 0 when the socket cannot take any now (EAGAIN, EINTR);
// -1 on failure. Never raises SIGPIPE.
long SendSome(int socket, const char* data, std::size_t size);
// Receives what is there: the bytes received; 0 when the peer has closed; kReceiveAgain when
// nothing is there now (EAGAIN, EINTR); -1 on failure.
inline constexpr long kReceiveAgain = -2;
long ReceiveSome(int socket, char* data, std::size_t size);

} // namespace Platform
