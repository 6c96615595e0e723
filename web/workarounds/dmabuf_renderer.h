#pragma once
// Engine workaround: the DMA-BUF renderer left off under X11 where it does not
// pay (the cases and their evidence are in dmabuf_renderer.cpp).
//
// Seen on: WebKitGTK 2.42 to 2.50.6 (Debian 12's webkit2gtk-4.1).
// Remove when: Debian's WebKitGTK paints under NVIDIA's driver with the
// renderer on, and its software path costs no more memory than the plain one:
// start the launcher with WEBKIT_DISABLE_DMABUF_RENDERER unset and compare a
// page's picture and the memory bench/run reports.
namespace vantelo {

// Sets the engine's environment for it; once, before the toolkit starts any
// thread, since the engine reads it when its first view is made. A value the
// user set stands.
void ApplyRenderWorkaround();

}  // namespace vantelo
