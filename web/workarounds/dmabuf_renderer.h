#pragma once
// Engine workaround: the DMA-BUF renderer left off under X11 where it does not
// pay (the cases and their evidence are in dmabuf_renderer.cpp).
//
// Seen on: WebKitGTK 2.42 to 2.50.6 (Debian 12's webkit2gtk-4.1).
// Upstream: NVIDIA's blank view is https://bugs.webkit.org/show_bug.cgi?id=262607,
// whose change (https://github.com/WebKit/WebKit/pull/18614) was closed without
// being merged; Debian's package carries a patch of its own for it
// (debian/patches/disable-nvidia-dmabuf.patch, from 2.42.1-2 on). No report was
// found of the software path's memory.
// Remove when: Debian's WebKitGTK paints under NVIDIA's driver with the
// renderer on, and its software path costs no more memory than the plain one:
// start the launcher with WEBKIT_DISABLE_DMABUF_RENDERER unset and compare a
// page's picture and the memory bench/run reports. Look again at 2.52, whose
// renderer changed.
namespace vantelo {

// Sets the engine's environment for it; once, before the toolkit starts any
// thread, since the engine reads it when its first view is made. A value the
// user set stands.
void ApplyRenderWorkaround();

}  // namespace vantelo
