// Two cases where the engine's DMA-BUF renderer (WebKitGTK 2.42 and later) is
// better left off under X11:
// - NVIDIA's proprietary driver: the web view stays blank (the page loads and
//   answers clicks, but nothing is painted). Drop this case once Debian's
//   WebKitGTK paints there without it: start the launcher with the variable
//   unset and look.
// - No GPU render node at all (a virtual machine, a remote desktop): there is
//   no GPU to share buffers with, and the renderer runs its GL compositor on
//   Mesa's software rasteriser instead, which loads LLVM into the page's process
//   and keeps GL surfaces besides: about 60 MiB more for the same page, painted
//   the same.
#include "web/workarounds/dmabuf_renderer.h"

#include <glob.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/display_backend.h"
#include "platform/launcher_environment.h"

namespace vantelo {
namespace {

bool HasGpuRenderNode() {
    glob_t nodes{};
    bool usable = false;
    if (glob("/dev/dri/renderD*", 0, nullptr, &nodes) == 0)
        for (std::size_t i = 0; i < nodes.gl_pathc && !usable; ++i)
            usable = access(nodes.gl_pathv[i], R_OK | W_OK) == 0;
    globfree(&nodes);
    return usable;
}

}  // namespace

void ApplyRenderWorkaround() {
    // A value the user set, either way, stands.
    if (std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER")) return;
    if (!ToolkitOpensX11()) return;
    const bool nvidia = access("/proc/driver/nvidia/version", F_OK) == 0;
    if (nvidia || !HasGpuRenderNode()) SetForLauncher("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
}

}  // namespace vantelo
