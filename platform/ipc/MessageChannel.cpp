// Registered messages between the user's processes over local datagram sockets.
#include "platform/ipc/MessageChannel.h"

#include "platform/ipc/RuntimeFolder.h"
#include "platform/system/Unicode.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Platform
{

namespace
{

// Carries named messages with two 32-bit parameters between processes of one user, each process
// binding a datagram socket per open name in the runtime folder. Sending needs no open channel: it
// searches the folder for socket files of the name, passes over its own process and sends one
// encoded record to each of the rest. Receiving polls the open sockets without waiting and drops
// records whose sender, form or name does not fit. The open channels are kept in one list under a
// mutex, and closing them, by call or at exit, also removes their files.
constexpr char kMagic[4] = {'H', 'M', 'W', 'M'};
// The mark is followed by the name's length in UTF-16 units, as two bytes.
constexpr std::size_t kHeaderSize = sizeof(kMagic) + 2;
constexpr std::size_t kParameterSize = 8;
// The longest record that can be valid: header, two bytes for each unit of the name, then both
// parameters.
constexpr std::size_t kMaxRecordSize = kHeaderSize + 2 * kMaxChannelNameLength + kParameterSize;
// The part of a socket's file name that comes from the message name.
constexpr std::size_t kMaxStemLength = 48;
const char* const kSocketPrefix = "wm-";
const char* const kSocketSuffix = ".sock";

// An open name with its bound socket and the file that belongs to it. There is no destructor, so
// copies share the descriptor, and CloseAll closes the socket and removes the file.
struct Channel
{
    std::u16string name; // lower-cased
    std::string path;
    int socket = -1;
};

// The mutex guards both the list and the flag.
struct ChannelState
{
    std::mutex mutex;
    std::vector<Channel> channels;
    bool exitHandlerSet = false;
};

// Never destroyed: the exit handler uses it after other statics may be gone.
ChannelState& State()
{
    static ChannelState* state = new ChannelState;
    return *state;
}

// Folds A to Z only; other letters stay as they are, so names that differ in the case of an
// accented letter are different channels.
std::u16string LowerCase(std::u16string text)
{
    for (char16_t& c : text)
    {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return text;
}

// "wm-<stem>-": the beginning of every socket file of the name.
std::string SocketPrefix(const std::u16string& lowerName)
{
    return std::string(kSocketPrefix) + RuntimeFileStem(Utf16ToUtf8(lowerName), kMaxStemLength) + "-";
}

// Fails when the path and its terminating zero do not fit into sun_path, instead of cutting the
// path short and naming another file.
bool FillAddress(const std::string& path, sockaddr_un* address)
{
    std::memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof(address->sun_path))
        return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Low byte first whatever the machine's own order: 0x1234 in two bytes becomes 34 12. At most 4
// bytes, the width of the value.
void PutLE(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Reads back what PutLE wrote; the caller has to make sure that the bytes are there.
std::uint32_t GetLE(const std::uint8_t* data, int bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    return value;
}

// The process id in a socket file name of the prefix ("wm-<stem>-<pid>.sock"); 0 otherwise.
pid_t SocketOwner(const std::string& fileName, const std::string& prefix)
{
    const std::size_t suffixLength = std::strlen(kSocketSuffix);
    // The length is tested first: it leaves room for at least one digit and keeps the subtractions
    // from wrapping below zero.
    if (fileName.size() <= prefix.size() + suffixLength || fileName.compare(0, prefix.size(), prefix) != 0 ||
        fileName.compare(fileName.size() - suffixLength, suffixLength, kSocketSuffix) != 0)
        return 0;
    const std::string digits = fileName.substr(prefix.size(), fileName.size() - prefix.size() - suffixLength);
    // Needed because one prefix can begin another: wm-a-b-12.sock also starts with wm-a-, but the
    // remaining b-12 is not all digits, so it is not taken for a socket of a.
    if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return static_cast<pid_t>(std::strtol(digits.c_str(), nullptr, 10));
}

// Serves both the exit handler and CloseMessageChannels. An emptied list makes a second run
// harmless, and exitHandlerSet stays true, so channels opened later do not register the handler
// again.
void CloseAll()
{
    ChannelState& state = State();
    std::lock_guard lock(state.mutex);
    for (Channel& channel : state.channels)
    {
        ::close(channel.socket);
        ::unlink(channel.path.c_str());
    }
    state.channels.clear();
}

} // namespace

// The name Hi with parameters 1 and -1 gives the mark, 02 00, 48 00 69 00, 01 00 00 00 and FF FF
// FF FF: 18 bytes. The name's length is not checked here, so the caller has to keep it within the
// limit.
std::vector<std::uint8_t> EncodeChannelMessage(const ChannelMessage& message)
{
    std::vector<std::uint8_t> record(kMagic, kMagic + sizeof(kMagic));
    PutLE(record, static_cast<std::uint32_t>(message.name.size()), 2);
    for (char16_t unit : message.name)
        PutLE(record, unit, 2);
    // Only the low 32 bits of each parameter travel.
    PutLE(record, static_cast<std::uint32_t>(message.wParam), 4);
    PutLE(record, static_cast<std::uint32_t>(message.lParam), 4);
    return record;
}

// Writes to the message only after every check has passed, so a refused record leaves it
// unchanged. A null message just tests the record.
bool DecodeChannelMessage(const std::uint8_t* data, std::size_t size, ChannelMessage* message)
{
    if (data == nullptr || size < kHeaderSize + kParameterSize ||
        std::memcmp(data, kMagic, sizeof(kMagic)) != 0)
        return false;
    const std::size_t length = GetLE(data + sizeof(kMagic), 2);
    // The size must match exactly, which keeps all later reads inside the record: a name of 2
    // units needs 6 + 4 + 8 = 18 bytes, no more and no fewer.
    if (length == 0 || length > kMaxChannelNameLength || size != kHeaderSize + 2 * length + kParameterSize)
        return false;
    std::u16string name;
    for (std::size_t i = 0; i < length; ++i)
    {
        const auto unit = static_cast<char16_t>(GetLE(data + kHeaderSize + 2 * i, 2));
        if (unit == 0)
            return false;
        name += unit;
    }
    bool valid = false;
    // Converted only for the verdict on whether the UTF-16 is well formed; the text itself is not
    // used.
    Utf16ToUtf8(name, &valid);
    if (!valid)
        return false;
    const std::uint8_t* parameters = data + kHeaderSize + 2 * length;
    if (message != nullptr)
    {
        message->name = name;
        message->wParam = GetLE(parameters, 4);
        // Goes through a signed 32-bit type so that FF FF FF FF comes back as -1 even where LPARAM
        // is wider.
        message->lParam = static_cast<std::int32_t>(GetLE(parameters + 4, 4));
    }
    return true;
}

bool OpenMessageChannel(const std::u16string& name)
{
    if (name.empty() || name.size() > kMaxChannelNameLength)
        return false;
    const std::u16string lower = LowerCase(name);
    ChannelState& state = State();
    // Held to the end, because two threads opening the same name at once would otherwise both
    // bind, the second unlinking the first one's file.
    std::lock_guard lock(state.mutex);
    for (const Channel& channel : state.channels)
    {
        if (channel.name == lower)
            return true;
    }
    const std::string folder = GetUserRuntimeFolder();
    if (folder.empty())
        return false;
    Channel channel;
    channel.name = lower;
    channel.path = folder + "/" + SocketPrefix(lower) + std::to_string(::getpid()) + kSocketSuffix;
    sockaddr_un address;
    // Tested before the socket exists, so this return has nothing to close.
    if (!FillAddress(channel.path, &address))
        return false;
    channel.socket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (channel.socket < 0)
        return false;
    // The kernel tells who sent each datagram: only the user's own processes are listened to.
    int on = 1;
    ::setsockopt(channel.socket, SOL_SOCKET, SO_PASSCRED, &on, sizeof(on));
    // A socket under this process id can only be left from a process that has gone.
    ::unlink(channel.path.c_str());
    // Binding creates the file. On failure the socket is closed here, since it is not yet in the
    // list that CloseAll goes through.
    if (::bind(channel.socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
    {
        ::close(channel.socket);
        return false;
    }
    ::chmod(channel.path.c_str(), 0600);
    state.channels.push_back(channel);
    if (!state.exitHandlerSet)
    {
        state.exitHandlerSet = true;
        std::atexit(CloseAll);
    }
    return true;
}

// Returns how many sockets of other processes took the whole record, not how many messages were
// read. It takes no lock because it does not touch the channel list.
int SendToMessageChannels(const std::u16string& name, WPARAM wParam, LPARAM lParam)
{
    if (name.empty() || name.size() > kMaxChannelNameLength)
        return 0;
    const std::string folder = GetUserRuntimeFolder();
    if (folder.empty())
        return 0;
    const std::u16string lower = LowerCase(name);
    const std::string prefix = SocketPrefix(lower);
    // The record carries the name as given, while the file search uses the lower-cased one; the
    // receiver folds the case again before comparing.
    const std::vector<std::uint8_t> record = EncodeChannelMessage(ChannelMessage{name, wParam, lParam});

    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return 0;
    // Collected first, so that removing dead files below does not change the folder while it is
    // being read.
    std::vector<std::string> targets;
    while (dirent* entry = ::readdir(listing))
    {
        const pid_t owner = SocketOwner(entry->d_name, prefix);
        if (owner != 0 && owner != ::getpid())
            targets.push_back(folder + "/" + entry->d_name);
    }
    ::closedir(listing);

    int sender = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sender < 0)
        return 0;
    int reached = 0;
    for (const std::string& target : targets)
    {
        struct stat info;
        sockaddr_un address;
        // Using lstat means that a symbolic link is judged as a link and refused. What remains
        // must be a socket owned by the effective user.
        if (::lstat(target.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid() ||
            !FillAddress(target, &address))
            continue;
        // Does not wait, so a receiver with a full queue is passed over and cannot hold up the
        // sender.
        const ssize_t sent = ::sendto(sender, record.data(), record.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                                      reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        // A refused connection means that the file is there but no socket is bound to it any more,
        // as after a crash, so the file is removed.
        if (sent == static_cast<ssize_t>(record.size()))
            ++reached;
        else if (sent < 0 && errno == ECONNREFUSED)
            ::unlink(target.c_str());
    }
    ::close(sender);
    return reached;
}

// Hands out one message per call, trying channels in the order they were opened; callers repeat it
// until it returns false. With a null message the record is still taken from the queue.
bool ReceiveChannelMessage(ChannelMessage* message)
{
    ChannelState& state = State();
    std::lock_guard lock(state.mutex);
    for (const Channel& channel : state.channels)
    {
        // Goes on past rejected records, so one of them cannot hide a good one behind it. An empty
        // queue or an error moves on to the next channel.
        for (;;)
        {
            // One byte more than the longest valid record, so an oversized one shows up by its
            // length or as truncated.
            std::uint8_t buffer[kMaxRecordSize + 1];
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
            iovec part{buffer, sizeof(buffer)};
            msghdr header{};
            header.msg_iov = &part;
            header.msg_iovlen = 1;
            header.msg_control = control;
            header.msg_controllen = sizeof(control);
            const ssize_t received = ::recvmsg(channel.socket, &header, MSG_DONTWAIT);
            if (received < 0)
                break;
            // Stays false unless the kernel's credentials are found, so a datagram without them is
            // dropped.
            bool fromThisUser = false;
            for (cmsghdr* note = CMSG_FIRSTHDR(&header); note != nullptr; note = CMSG_NXTHDR(&header, note))
            {
                if (note->cmsg_level == SOL_SOCKET && note->cmsg_type == SCM_CREDENTIALS &&
                    note->cmsg_len == CMSG_LEN(sizeof(ucred)))
                {
                    ucred sender;
                    std::memcpy(&sender, CMSG_DATA(note), sizeof(sender));
                    fromThisUser = sender.uid == ::geteuid();
                }
            }
            ChannelMessage decoded;
            // The full name in the record decides, since the file name holds only a stem made from
            // it.
            if (!fromThisUser || (header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0 ||
                !DecodeChannelMessage(buffer, static_cast<std::size_t>(received), &decoded) ||
                LowerCase(decoded.name) != channel.name)
                continue;
            if (message != nullptr)
                *message = decoded;
            return true;
        }
    }
    return false;
}

void CloseMessageChannels()
{
    CloseAll();
}

} // namespace Platform
