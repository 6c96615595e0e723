#include "tests/support/bounded_loop.h"

#include <gtk/gtk.h>

#include "window/shell.h"

namespace vantelo::test {

LoopEnd RunMessageLoopAtMost(std::chrono::seconds limit) {
    bool bounded = false;
    const guint bound = g_timeout_add_seconds(
        static_cast<guint>(limit.count()),
        +[](gpointer b) {
            *static_cast<bool*>(b) = true;
            gtk_main_quit();
            return G_SOURCE_REMOVE;
        },
        &bounded);
    LoopEnd end;
    end.status = RunMessageLoop();
    end.byItself = !bounded;
    if (!bounded) g_source_remove(bound);
    return end;
}

}  // namespace vantelo::test
