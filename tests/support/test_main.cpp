// Every test process: its own home for the engine's data (removed when the
// tests end; under tests/support/in-private-network the whole /tmp the test saw
// goes with it however it ends), no accessibility bus to look for, any GLib
// warning or critical from the program fails the test, and running out of
// memory ends it as it ends the program.
#include <gtest/gtest.h>
#include <glib.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/out_of_memory.h"
#include "remote/content_fetch.h"
#include "window/shell.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    char home[] = "/tmp/vantelo-test-home-XXXXXX";
    std::string h;
    if (mkdtemp(home)) {
        h = home;
        setenv("HOME", home, 1);
        setenv("XDG_DATA_HOME", (h + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (h + "/cache").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (h + "/config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", h.c_str(), 1);
    }
    setenv("NO_AT_BRIDGE", "1", 1);
    // No session bus: the settings the toolkit saves (the file chooser's) stay in the process.
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("GDK_BACKEND", "x11", 1);
    unsetenv("http_proxy");
    unsetenv("https_proxy");
    vantelo::SetOutOfMemoryHandler(vantelo::ReportOutOfMemory);
    g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_FATAL_MASK | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING));
    const int result = RUN_ALL_TESTS();
    // As the program does: a fetch a silent server still holds is not waited for.
    const bool fetchesEnded = vantelo::EndFetchThreads(std::chrono::seconds(2));
    std::error_code ignored;  // an engine process may still be writing its cache there
    if (!h.empty()) std::filesystem::remove_all(h, ignored);
    if (!fetchesEnded) {
        std::fflush(nullptr);
        _exit(result);
    }
    return result;
}
