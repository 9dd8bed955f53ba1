// The game asked to crash ("hollowmere -crash") on a virtual X display of the test's own: its
// crash window appears, "Close Now", clicked with xdotool, ends it, and the game then ends by its
// fault, having left crash.txt. Neither process opens a network socket. Skipped when Xvfb or
// xdotool is not installed.
#include "crashreport/tests/support/CrashRun.h"
#include "platform/registry/Registry.h"
#include "testing/LocalHttpServer.h"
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

// The report server setting of the crash reporter, in the settings store that the game and its
// reporter read (the test's scratch settings folder); empty removes it.
void SetServerHost(const std::string& host)
{
    Platform::RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\CrashReporter");
    if (host.empty())
        return;
    Platform::HKEY key = nullptr;
    ASSERT_EQ(Platform::RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\CrashReporter", 0, nullptr, 0,
                                        Platform::KEY_ALL_ACCESS, nullptr, &key, nullptr),
              0);
    Platform::RegSetValueExA(key, "ServerHost", 0, Platform::REG_SZ,
                             reinterpret_cast<const Platform::BYTE*>(host.c_str()),
                             static_cast<Platform::DWORD>(host.size() + 1));
    Platform::RegCloseKey(key);
}

// The game asked to crash, on the test's own display, in a folder of its own.
class CrashedGame
{
public:
    CrashedGame(const Testing::XServer& server, const Testing::TempFolder& folder)
        : mDisplay(server.Display())
    {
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
        pid = fork();
        if (pid == 0)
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
    }

    ~CrashedGame()
    {
        if (pid > 0 && !ended)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }

    std::string Run(const std::string& command) const
    {
        return Testing::Shell("DISPLAY=" + mDisplay + " " + command);
    }

    // The newest visible window of the title, once it is there and still there: a window that
    // is found in the moment it is replaced (the dialog is laid out again as it opens) is
    // looked for anew.
    std::string Window(const std::string& name) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::string window;
        while (std::chrono::steady_clock::now() < deadline)
        {
            window = Run("timeout 60 xdotool search --sync --onlyvisible --name '" + name + "' | tail -1");
            if (window.empty() || !Run("xdotool getwindowpid " + window + " 2>/dev/null").empty())
                return window;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return window;
    }

    // Clicks the point of the window until the window's title changes (or the game ends).
    bool ClickUntil(const std::string& window, int x, int y, const std::string& nextTitle)
    {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline)
        {
            // Not "--sync": a pointer already at the point (the buttons of one row share their
            // places from page to page) would never be seen to move there.
            Run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
                " sleep 0.1 click 1");
            for (int i = 0; i < 40; ++i)
            {
                if (!nextTitle.empty() && Run("xdotool getwindowname " + window) == nextTitle)
                    return true;
                if (nextTitle.empty() && Ended())
                    return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        return false;
    }

    bool Ended()
    {
        if (!ended && waitpid(pid, &status, WNOHANG) == pid)
            ended = true;
        return ended;
    }

    pid_t pid = -1;
    int status = 0;
    bool ended = false;

private:
    std::string mDisplay;
};

TEST(XvfbCrashWindowTest, CloseNowEndsTheCrashedGame)
{
    if (!Testing::OnPath("Xvfb") || !Testing::OnPath("xdotool"))
        GTEST_SKIP() << "Xvfb and xdotool are needed";
    // A server the game is never told of: with the host empty nothing is sent anywhere.
    Testing::LocalHttpServer reportServer(Testing::LocalHttpServer::Script{"HTTP/1.1 200 OK\r\n\r\n"});
    SetServerHost("");
    Testing::XServer server;
    ASSERT_FALSE(server.Display().empty());
    Testing::TempFolder folder;
    CrashedGame game(server, folder);
    ASSERT_GT(game.pid, 0);

    const std::string window = game.Window("Fatal Error!");
    ASSERT_FALSE(window.empty()) << "no crash window";
    const std::string reporter = game.Run("xdotool getwindowpid " + window);
    ASSERT_FALSE(reporter.empty());
    EXPECT_NE(reporter, std::to_string(game.pid)) << "the window is the reporter's own process";

    // Only the display's connection: nothing of either process is on the network.
    const std::set<std::string> network = NetworkSocketInodes();
    for (const std::string& pid : {reporter, std::to_string(game.pid)})
    {
        for (const std::string& inode : SocketsOf(pid))
            EXPECT_EQ(network.count(inode), 0u) << "process " << pid << " has network socket " << inode;
    }

    // "Close Now" spans the window at the bottom: 8 to 392 across, 268 to 292 down. The window may
    // be shown before its loop takes input: the click is repeated until the game has ended.
    ASSERT_TRUE(game.ClickUntil(window, 200, 280, "")) << "the game did not end after Close Now";
    ASSERT_TRUE(WIFSIGNALED(game.status));
    EXPECT_EQ(WTERMSIG(game.status), SIGSEGV);
    const std::string report = CrashTesting::ReadFile(folder.Path() / "crash.txt");
    EXPECT_EQ(report.rfind("Exception: Access Violation (code 0xc0000005)", 0), 0u) << report;
    EXPECT_NE(report.find("Product: Hollowmere\r\n"), std::string::npos) << report;
    // The reporter itself ended well.
    const std::string errors = CrashTesting::ReadFile(folder.Path() / "stderr.txt");
    EXPECT_EQ(errors.find("could not report it"), std::string::npos) << errors;
    EXPECT_EQ(reportServer.Connections(), 0);
}

TEST(XvfbCrashWindowTest, SendReportUploadsExactlyTheReviewedFields)
{
    if (!Testing::OnPath("Xvfb") || !Testing::OnPath("xdotool"))
        GTEST_SKIP() << "Xvfb and xdotool are needed";
    Testing::LocalHttpServer reportServer(
        Testing::LocalHttpServer::Script{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"});
    SetServerHost(reportServer.Address());
    Testing::XServer server;
    ASSERT_FALSE(server.Display().empty());
    Testing::TempFolder folder;
    CrashedGame game(server, folder);
    ASSERT_GT(game.pid, 0);

    const std::string window = game.Window("Fatal Error!");
    ASSERT_FALSE(window.empty()) << "no crash window";
    // "Send Report" is the left half of the button row, "Continue" and "Send" after it too.
    ASSERT_TRUE(game.ClickUntil(window, 100, 280, "Error Details"));
    game.Run("xdotool windowfocus --sync " + window + " type --delay 20 'It crashed'");
    ASSERT_TRUE(game.ClickUntil(window, 100, 280, "Review Report"));
    EXPECT_EQ(reportServer.Connections(), 0) << "nothing goes before the review's Send";
    ASSERT_TRUE(game.ClickUntil(window, 100, 280, "")) << "the game did not end after the upload";
    ASSERT_TRUE(WIFSIGNALED(game.status));
    EXPECT_EQ(WTERMSIG(game.status), SIGSEGV);
    SetServerHost("");

    ASSERT_EQ(reportServer.Requests().size(), 1u);
    const std::string request = reportServer.Requests()[0];
    const std::string report = CrashTesting::ReadFile(folder.Path() / "crash.txt");
    ASSERT_GE(report.size(), 2u);
    const std::size_t at = request.find("boundary=") + 9;
    const std::string boundary = request.substr(at, request.find("\r\n", at) - at);
    auto part = [&](const std::string& name, const std::string& value) {
        return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value +
               "\r\n";
    };
    const std::string body = request.substr(request.find("\r\n\r\n") + 4);
    // Exactly the fields of the review, in its order, and no attachment.
    EXPECT_EQ(body.rfind(part("prod", "Hollowmere"), 0), 0u) << body;
    EXPECT_NE(body.find(part("usertext", "It crashed")), std::string::npos) << body;
    EXPECT_NE(body.find(part("errortext", report.substr(0, report.size() - 2)) + "--" + boundary + "--\r\n"),
              std::string::npos)
        << body;
    EXPECT_EQ(body.find("demofile"), std::string::npos);
    EXPECT_EQ(request.find("Host: " + reportServer.Address() + "\r\n"), request.find("Host: "));
}

} // namespace
