// Registered window messages between the processes of one user, standing in for Windows'
// broadcast of a registered message to every top-level window of the desktop. A process that
// registers a message name opens a channel for it: a local datagram socket of its own in the
// user's run-time folder (RuntimeFolder.h, owner-only, so no other user can reach it). A
// broadcast from another process of the user is sent to every socket of the name but its own.
//
// What arrives is checked before anything uses it: the sender must be a process of the same
// user, and the record must be whole and of the exact form below; everything else is dropped.
// Record, little-endian: "HMWM", the name's length in UTF-16 units (16 bits, 1 to
// kMaxChannelNameLength), the name in UTF-16 without a terminator, wParam and lParam (32 bits
// each, as Windows' message parameters are).
//
// Names are compared without regard to case (ASCII letters), as registered messages are.
// Only the main thread uses the channels.
#pragma once

#include "platform/system/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Platform
{

inline constexpr std::size_t kMaxChannelNameLength = 255;

struct ChannelMessage
{
    std::u16string name;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Opens this process's channel of the name; true when it is open (also when it was already).
// False without a safe folder, for an empty or too long name, or when the socket's path does
// not fit a socket address.
bool OpenMessageChannel(const std::u16string& name);
// Sends the message to every other process of the user with a channel of the name; a socket
// whose process has gone is removed. Answers how many processes it reached.
int SendToMessageChannels(const std::u16string& name, WPARAM wParam, LPARAM lParam);
// The next checked message waiting on one of this process's channels; false when none waits.
bool ReceiveChannelMessage(ChannelMessage* message);
// Closes this process's channels and removes their sockets (a normal exit does it too).
void CloseMessageChannels();

// The record of a message, and the check of one; the check fails for anything but a whole
// record of the form above.
std::vector<std::uint8_t> EncodeChannelMessage(const ChannelMessage& message);
bool DecodeChannelMessage(const std::uint8_t* data, std::size_t size, ChannelMessage* message);

} // namespace Platform
