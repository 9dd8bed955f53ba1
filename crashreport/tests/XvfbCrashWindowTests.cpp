// The game asked to crash ("hollowmere -crash") on a virtual X display of the test's own: its
// crash window appears, "Close Now", clicked with xdotool, ends it, and the game then ends by its
// fault, having left crash.txt. Neither process opens a network socket. Skipped when Xvfb or
// xdotool is not installed.
#include "crashreport/tests/support/CrashRun.h"
#include "testing/TempFolder.h"
#include "testing/XServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{

constexpr auto kPatience = std::chrono::seconds(60);

// The socket inodes that the process holds open.
std::set<std::string> SocketsOf(const std::string& pid)
{
    std::set<std::string> inodes;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + pid + "/fd", error))
    {
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (target.rfind("socket:[", 0) == 0)
            inodes.insert(target.substr(8, target.size() - 9));
    }
    return inodes;
}

// The inodes of the machine's network sockets (TCP and UDP, both families).
std::set<std::string> NetworkSocketInodes()
{
    std::set<std::string> inodes;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6", "/proc/net/udp", "/proc/net/udp6"})
    {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line))
        {
            std::istringstream fields(line);
            std::string field;
            for (int i = 0; i < 10 && fields >> field; ++i)
            {
            }
            inodes.insert(field);
        }
    }
    return inodes;
}

TEST(XvfbCrashWindowTest, CloseNowEndsTheCrashedGame)
{
    if (!Testing::OnPath("Xvfb") || !Testing::OnPath("xdotool"))
        GTEST_SKIP() << "Xvfb and xdotool are needed";
    Testing::XServer server;
    ASSERT_FALSE(server.Display().empty());
    Testing::TempFolder folder;

    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        const std::string entry = *variable;
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "DISPLAY" && name != "SDL_VIDEODRIVER" && name != "HM_HEADLESS")
            environment.push_back(entry);
    }
    environment.push_back("DISPLAY=" + server.Display());
    environment.push_back("SDL_VIDEODRIVER=x11");
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string program = (CrashTesting::BinaryFolder() / "hollowmere").string();
    const pid_t game = fork();
    if (game == 0)
    {
        if (chdir(folder.Path().c_str()) != 0)
            _exit(126);
        const int errors = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (errors >= 0)
            dup2(errors, STDERR_FILENO);
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("-crash"), nullptr};
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    ASSERT_GT(game, 0);

    const std::string display = "DISPLAY=" + server.Display() + " ";
    const std::string window = Testing::Shell(
        display + "timeout 60 xdotool search --sync --onlyvisible --name 'Fatal Error!' | tail -1");
    ASSERT_FALSE(window.empty()) << "no crash window";
    const std::string reporter = Testing::Shell(display + "xdotool getwindowpid " + window);
    ASSERT_FALSE(reporter.empty());
    EXPECT_NE(reporter, std::to_string(game)) << "the window is the reporter's own process";

    // Only the display's connection: nothing of either process is on the network.
    const std::set<std::string> network = NetworkSocketInodes();
    for (const std::string& pid : {reporter, std::to_string(game)})
    {
        for (const std::string& inode : SocketsOf(pid))
            EXPECT_EQ(network.count(inode), 0u) << "process " << pid << " has network socket " << inode;
    }

    // "Close Now" spans the window at the bottom: 8 to 392 across, 268 to 292 down. The window may
    // be shown before its loop takes input: the click is repeated until the game has ended.
    int status = 0;
    pid_t ended = 0;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (ended == 0 && std::chrono::steady_clock::now() < deadline)
    {
        Testing::Shell(display + "xdotool mousemove --sync --window " + window + " 200 280 click 1");
        for (int i = 0; i < 40 && (ended = waitpid(game, &status, WNOHANG)) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (ended == 0)
    {
        kill(game, SIGKILL);
        waitpid(game, &status, 0);
        FAIL() << "the game did not end after Close Now";
    }
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const std::string report = CrashTesting::ReadFile(folder.Path() / "crash.txt");
    EXPECT_EQ(report.rfind("Exception: Access Violation (code 0xc0000005)", 0), 0u) << report;
    EXPECT_NE(report.find("Product: Hollowmere\r\n"), std::string::npos) << report;
    // The reporter itself ended well.
    const std::string errors = CrashTesting::ReadFile(folder.Path() / "stderr.txt");
    EXPECT_EQ(errors.find("could not report it"), std::string::npos) << errors;
}

} // namespace
