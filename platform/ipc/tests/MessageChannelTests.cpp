// The user's run-time folder and the message channels between processes: the folder is the
// user's alone, a broadcast from another process arrives whole, and anything that is not a
// whole record of the right form, or that comes from a socket of the past, is dropped.
#include "platform/ipc/MessageChannel.h"
#include "platform/ipc/RuntimeFolder.h"
#include "testing/ScopedEnv.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

using namespace Platform;
namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path)
{
    struct stat info;
    EXPECT_EQ(::lstat(path.c_str(), &info), 0);
    return info.st_mode & 0777;
}

// Sends raw bytes to a socket file, as any process of the user could.
void SendRaw(const std::string& socketPath, const std::vector<std::uint8_t>& bytes)
{
    int sender = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    ASSERT_GE(sender, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
    EXPECT_EQ(::sendto(sender, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address),
                       sizeof(address)),
              static_cast<ssize_t>(bytes.size()));
    ::close(sender);
}

class MessageChannelTest : public ::testing::Test
{
protected:
    void TearDown() override { CloseMessageChannels(); }

    Testing::TempFolder mRuntime;
    PlatformTesting::ScopedEnv mEnv{"XDG_RUNTIME_DIR", mRuntime.Path().c_str()};
};

TEST_F(MessageChannelTest, TheRuntimeFolderIsTheUsersAlone)
{
    const fs::path expected = mRuntime.Path() / "hollowmere";
    EXPECT_EQ(GetUserRuntimeFolder(), expected.string());
    EXPECT_EQ(ModeOf(expected), 0700u);

    // Opened up by somebody: closed again before use.
    fs::permissions(expected, fs::perms::all);
    EXPECT_EQ(GetUserRuntimeFolder(), expected.string());
    EXPECT_EQ(ModeOf(expected), 0700u);

    // A link in its place is never followed.
    fs::remove(expected);
    Testing::TempFolder elsewhere;
    fs::create_directory_symlink(elsewhere.Path(), expected);
    EXPECT_EQ(GetUserRuntimeFolder(), "");
    fs::remove(expected);
    mRuntime.Write("hollowmere", "not a folder");
    EXPECT_EQ(GetUserRuntimeFolder(), "");
}

TEST_F(MessageChannelTest, WithoutARuntimeFolderTheSettingsFolderServes)
{
    Testing::TempFolder config;
    PlatformTesting::ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    PlatformTesting::ScopedEnv settings("XDG_CONFIG_HOME", config.Path().c_str());
    const fs::path expected = config.Path() / "hollowmere" / "run";
    EXPECT_EQ(GetUserRuntimeFolder(), expected.string());
    EXPECT_EQ(ModeOf(expected), 0700u);
}

TEST(ChannelRecord, OnlyAWholeRecordOfTheFormIsTaken)
{
    ChannelMessage sent{u"HollowmereNotify", 7, -3};
    const std::vector<std::uint8_t> good = EncodeChannelMessage(sent);
    ChannelMessage read;
    ASSERT_TRUE(DecodeChannelMessage(good.data(), good.size(), &read));
    EXPECT_EQ(read.name, sent.name);
    EXPECT_EQ(read.wParam, 7u);
    EXPECT_EQ(read.lParam, -3);

    struct Damage
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Damage> damaged;
    damaged.push_back({"empty", {}});
    damaged.push_back({"cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)});
    damaged.push_back({"trailing byte", good});
    damaged.back().bytes.push_back(0);
    damaged.push_back({"other magic", good});
    damaged.back().bytes[0] = 'X';
    damaged.push_back({"name longer than the record", good});
    damaged.back().bytes[4] = 0xFF;
    damaged.push_back({"no name", EncodeChannelMessage(ChannelMessage{u"", 0, 0})});
    damaged.push_back(
        {"NUL in the name", EncodeChannelMessage(ChannelMessage{std::u16string(u"Ab\0c", 4), 0, 0})});
    damaged.push_back({"unpaired surrogate", EncodeChannelMessage(ChannelMessage{u"A\xD800", 0, 0})});
    damaged.push_back(
        {"name too long", EncodeChannelMessage(ChannelMessage{std::u16string(256, u'a'), 0, 0})});
    for (const Damage& d : damaged)
        EXPECT_FALSE(DecodeChannelMessage(d.bytes.data(), d.bytes.size(), &read)) << d.what;
}

TEST_F(MessageChannelTest, ABroadcastOfAnotherProcessArrivesWhole)
{
    // The other process is a copy of this one made here, in the same run-time folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    ASSERT_TRUE(OpenMessageChannel(u"HollowmereNotify"));
    const fs::path folder = GetUserRuntimeFolder();
    int sockets = 0;
    for (const auto& entry : fs::directory_iterator(folder))
    {
        ++sockets;
        EXPECT_EQ(ModeOf(entry.path()), 0600u) << entry.path();
    }
    EXPECT_EQ(sockets, 1);

    // The other process's name differs in case only: registered names are one name.
    EXPECT_EXIT(_exit(SendToMessageChannels(u"HOLLOWMERENOTIFY", 0, 5)), ::testing::ExitedWithCode(1), "");
    ChannelMessage message;
    ASSERT_TRUE(ReceiveChannelMessage(&message));
    EXPECT_EQ(message.name, u"HOLLOWMERENOTIFY");
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_EQ(message.lParam, 5);
    EXPECT_FALSE(ReceiveChannelMessage(&message));

    // A process never sends to itself through its channel.
    EXPECT_EQ(SendToMessageChannels(u"HollowmereNotify", 0, 0), 0);
    EXPECT_FALSE(ReceiveChannelMessage(&message));
}

TEST_F(MessageChannelTest, MalformedAndMisdirectedDatagramsAreDropped)
{
    ASSERT_TRUE(OpenMessageChannel(u"HollowmereNotify"));
    const std::string socketPath =
        GetUserRuntimeFolder() + "/wm-hollowmerenotify-" + std::to_string(::getpid()) + ".sock";
    ASSERT_TRUE(fs::exists(socketPath));

    std::vector<std::uint8_t> good = EncodeChannelMessage(ChannelMessage{u"HollowmereNotify", 0, 0});
    std::vector<std::uint8_t> cut(good.begin(), good.end() - 2);
    SendRaw(socketPath, cut);
    SendRaw(socketPath, std::vector<std::uint8_t>(7000, 0x41));
    // Another name that reached the socket: not this channel's message.
    SendRaw(socketPath, EncodeChannelMessage(ChannelMessage{u"HollowmereNotifyX", 0, 0}));
    SendRaw(socketPath, good);

    ChannelMessage message;
    ASSERT_TRUE(ReceiveChannelMessage(&message));
    EXPECT_EQ(message.name, u"HollowmereNotify");
    EXPECT_FALSE(ReceiveChannelMessage(&message));
}

TEST_F(MessageChannelTest, ASocketLeftByAGoneProcessIsRemoved)
{
    const std::string folder = GetUserRuntimeFolder();
    const std::string stale = folder + "/wm-hollowmerenotify-999999999.sock";
    int old = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, stale.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(old, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(old);
    ASSERT_TRUE(fs::exists(stale));

    EXPECT_EQ(SendToMessageChannels(u"HollowmereNotify", 0, 0), 0);
    EXPECT_FALSE(fs::exists(stale));
}

} // namespace
