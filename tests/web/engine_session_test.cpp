// The engine's session lives from the first view to the shell's shutdown, and
// no longer: the shell lets go of it after the window and its views are gone.
#include <gtest/gtest.h>

#include "app/main_window_description.h"
#include "tests/support/content_server.h"
#include "tests/support/desktop.h"
#include "tests/support/page.h"
#include "web/engine_session.h"
#include "window/shell.h"

namespace vantelo::test {
namespace {

TEST(EngineSession, IsOneForEveryViewAndEndsWithTheShutdown) {
    ContentServer server;
    server.Put("/index.html", "<!DOCTYPE html><title>Home</title>home");
    server.Start();
    StartDesktopAndShell();
    LoadWindow(MainWindowDescription());
    ASSERT_TRUE(WaitForTitle(BoxView(), "Home"));
    gpointer session = EngineSession();
    EXPECT_EQ(webkit_web_view_get_context(BoxView()), session);
    g_object_add_weak_pointer(G_OBJECT(session), &session);

    ShutDownShell();
    EXPECT_TRUE(PumpUntil([&] { return session == nullptr; }));
}

}  // namespace
}  // namespace vantelo::test
