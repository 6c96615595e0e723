#pragma once
// How a view shows its pages, as the window's description gives it: nothing of
// the engine lives here, so the description can name it without the engine.
namespace vantelo {

struct HtmlViewerSettings {
    int fontSize = 2;      // 0 smallest .. 4 largest
    bool offline = false;  // true: pages only from the engine's cache (no such mode here: not applied)
    bool silent = false;   // true: the engine shows none of its own dialogs
    const char* address = "";
};

}  // namespace vantelo
