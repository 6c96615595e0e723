#pragma once
// Hands an address to the desktop's default handler for its scheme (the user's
// web browser), without waiting for it and without learning anything back.
#include <gtk/gtk.h>

#include "base/memory_blocks.h"

namespace vantelo {

// `url` in code page 936, passed on as it is (not trimmed, completed or encoded),
// from `parent` (the window whose click asked for it, or none).
void OpenUrlExternally(const Text& url, GtkWindow* parent);

}  // namespace vantelo
