#pragma once
// The engine's session for every page the program shows: one per process, kept
// in the user's XDG data and cache folders so that cookies and site data (a
// login, say) survive a restart, as they do in a desktop browser. Its page
// processes run in the engine's bubblewrap sandbox, and every download it
// starts asks the user first.
#include <webkit2/webkit2.h>

namespace vantelo {

// Made on first use, before the first view; nullptr if it cannot be made.
WebKitWebContext* EngineSession();
// Lets go of the session once the last view is gone (at shutdown).
void ReleaseEngineSession();

}  // namespace vantelo
