#include "app/startup_captions.h"

#include <string>

#include "base/startup_trace.h"
#include "remote/bytes_to_text.h"
#include "remote/content_addresses.h"
#include "remote/http_read_file.h"
#include "window/controls.h"
#include "window/live_window.h"

namespace vantelo {

void OnMainWindowCreated() {
    static const char* const kButtons[] = {"按钮1", "按钮2", "按钮3", "按钮4", "按钮5"};
#ifdef VANTELO_STARTUP_TRACE
    static const char* const kFetched[] = {"caption-1", "caption-2", "caption-3", "caption-4", "caption-5"};
#endif
    for (int n = 1; n <= 5; ++n) {
        ByteString bytes = HttpReadFile(CaptionFileAddress(n).c_str());
        Text text = BytesToText(bytes);
        bytes.Release();
        if (Control* button = FindControl(kButtons[n - 1])) WriteCaption(*button, text);
        text.Release();
        VANTELO_TRACE(kFetched[n - 1]);
    }
}

}  // namespace vantelo
