// scripts/install-deps.sh, run against stand-in package tools in a scratch folder: it waits
// for another installation that holds the package manager's lock, saying so, and gives up only
// after apt's lock timeout.
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

class InstallDeps : public ::testing::Test
{
protected:
    // Stand-ins on the PATH: every package is missing, sudo runs its command, sleep only notes
    // how long it was asked to wait, and apt-get finds the lock held for its first `busyRuns`
    // runs (as apt-get does: it stops at once with exit code 100), then notes its arguments.
    void MakeStandIns(int busyRuns)
    {
        Tool("dpkg-query", "exit 1\n");
        Tool("sudo", "exec \"$@\"\n");
        Tool("sleep", "echo \"$1\" >> '" + folder.Str() + "slept'\n");
        Tool("apt-get",
             "runs=$(cat '" + folder.Str() +
                 "runs' 2>/dev/null || echo 0)\n"
                 "echo $((runs + 1)) > '" +
                 folder.Str() +
                 "runs'\n"
                 "if [ \"$runs\" -lt " +
                 std::to_string(busyRuns) +
                 " ]; then\n"
                 "  echo 'E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242"
                 " (apt-get)' >&2\n"
                 "  echo 'E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is"
                 " another process using it?' >&2\n"
                 "  exit 100\n"
                 "fi\n"
                 "echo \"$1\" >> '" +
                 folder.Str() + "installed'\n");
    }

    void Tool(const std::string& name, const std::string& body)
    {
        const std::filesystem::path path = folder.Write("bin/" + name, "#!/bin/sh\n" + body);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }

    // Runs the script; its exit code, with its output kept.
    int Run()
    {
        const std::string command = "PATH='" + folder.Str() +
                                    "bin':\"$PATH\" timeout 60 bash '" HM_SOURCE_DIR
                                    "/scripts/install-deps.sh' >'" +
                                    folder.Str() + "out' 2>&1";
        const int status = std::system(command.c_str());
        output = Testing::TempFolder::Read(folder.Path() / "out");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Noted(const std::string& name) const
    {
        return std::filesystem::exists(folder.Path() / name) ? Testing::TempFolder::Read(folder.Path() / name)
                                                             : std::string();
    }

    Testing::TempFolder folder;
    std::string output;
};

TEST_F(InstallDeps, WaitsForTheLockOfAnotherInstallation)
{
    MakeStandIns(3);
    EXPECT_EQ(Run(), 0) << output;
    EXPECT_NE(output.find("Another package installation is running; waiting for it to finish"),
              std::string::npos)
        << output;
    EXPECT_EQ(Noted("slept"), "5\n5\n5\n");
    EXPECT_EQ(Noted("installed"), "update\ninstall\n");
}

TEST_F(InstallDeps, GivesUpAfterTheLockTimeout)
{
    MakeStandIns(1000);
    EXPECT_EQ(Run(), 100) << output;
    EXPECT_NE(output.find("Could not get lock"), std::string::npos) << output;
    // Five minutes of waiting, in steps of five seconds.
    std::string slept = Noted("slept");
    EXPECT_EQ(std::count(slept.begin(), slept.end(), '\n'), 60);
    EXPECT_EQ(Noted("installed"), "");
}

TEST_F(InstallDeps, OtherFailuresStopAtOnce)
{
    MakeStandIns(0);
    Tool("apt-get", "echo 'E: Unable to locate package nothing-like-it' >&2\nexit 100\n");
    EXPECT_EQ(Run(), 100) << output;
    EXPECT_EQ(Noted("slept"), "");
    EXPECT_EQ(output.find("waiting"), std::string::npos) << output;
}

} // namespace
