// The page's process, seen from outside through /proc: it runs in the engine's
// bubblewrap sandbox, where the user's home is out of its sight.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_window_description.h"
#include "tests/support/content_server.h"
#include "tests/support/desktop.h"
#include "tests/support/files.h"
#include "tests/support/page.h"
#include "tests/support/processes.h"
#include "window/shell.h"

namespace vantelo::test {
namespace {

namespace fs = std::filesystem;

std::string Namespace(const std::string& proc, const char* kind) {
    std::error_code e;
    return fs::read_symlink(proc + "/ns/" + kind, e).string();
}

TEST(PageSandbox, ThePageRunsInAMountNamespaceOfItsOwnWithoutTheUsersHome) {
    // A file of the user's where a home lies on a real system, on a disk the
    // sandbox does not show (not the temporary folder, which it replaces with
    // its own anyway): a file system of the test's own on /mnt, mounted in the
    // test's private mount namespace only.
    ASSERT_EQ(mount("user-files", "/mnt", "tmpfs", 0, "mode=0755"), 0) << std::strerror(errno);
    const fs::path folder = fs::path("/mnt") / "home" / "user";
    fs::create_directories(folder);
    const std::string secret = (folder / "private-notes.txt").string();
    std::ofstream(secret) << "not for web pages";
    ContentServer server;
    server.Put("/index.html", "<!DOCTYPE html><title>Home</title>home");
    server.Start();
    StartDesktopAndShell();
    LoadWindow(MainWindowDescription());
    ASSERT_TRUE(WaitForTitle(BoxView(), "Home"));

    const std::set<pid_t> pages = OurPageProcesses();
    ASSERT_FALSE(pages.empty()) << "no page process found";
    for (pid_t pid : pages) {
        const std::string proc = "/proc/" + std::to_string(pid);
        const std::string own = Namespace(proc, "mnt");
        ASSERT_FALSE(own.empty()) << "no mount namespace read for " << pid;
        EXPECT_NE(own, Namespace("/proc/self", "mnt")) << pid;
        // Its own view of the file system, through which we look: the system's
        // libraries are there, the user's file is not.
        EXPECT_TRUE(fs::exists(proc + "/root/usr/lib")) << pid;
        EXPECT_FALSE(fs::exists(proc + "/root" + secret)) << pid;
        EXPECT_TRUE(fs::exists(secret));
    }
    umount2("/mnt", MNT_DETACH);
}

}  // namespace
}  // namespace vantelo::test
