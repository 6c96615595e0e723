#pragma once
// A download from the user's "save" on: where its bytes go (a part file first,
// `download_file.h`, so a file of the chosen name is replaced only by a whole
// download), how far it is and how it ended. And the list of those still
// running, which the launcher asks about before it closes (BrowserView's
// downloads). Its window is `download_window.h`; the question where to save
// it, `download_chooser.h`.
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/gobject_ref.h"

namespace vantelo {

class Download {
public:
    enum class State { Running, Finished, Failed, Cancelled };

    // Follows `download`, whose bytes go to the part file `part` until the
    // last is in and then take the name `destination`. Without a part file
    // (none could be made, `why` says why) the download was stopped: it has
    // failed from the start.
    Download(WebKitDownload* download, std::string destination, std::string part, const std::string& why);
    // Its part file goes with it, and it leaves the list.
    ~Download();
    Download(const Download&) = delete;
    Download& operator=(const Download&) = delete;

    const std::string& name() const { return name_; }
    const std::string& destination() const { return destination_; }
    State state() const { return state_; }
    const std::string& failure() const { return failure_; }  // why it failed
    double progress() const;
    std::uint64_t received() const;
    std::uint64_t total() const;  // 0 where the server gave no length

    // `changed` runs whenever what it would show changes: more bytes, its end.
    void OnChange(std::function<void()> changed) { changed_ = std::move(changed); }
    // The user's cancel; nothing once it is over.
    void Cancel();
    // Stopped with the launcher: it ends now, its part file gone.
    void Stop();

private:
    void Ended(State state);
    static void OnReceivedData(WebKitDownload*, guint64, gpointer self);
    static void OnFailed(WebKitDownload*, GError* error, gpointer self);
    static void OnFinished(WebKitDownload*, gpointer self);

    GObjectRef<WebKitDownload> download_;
    std::string name_;
    std::string destination_;
    std::string part_;  // where the bytes go until the last is in; "" once gone or in place
    State state_ = State::Running;
    std::string failure_;
    std::function<void()> changed_;
};

// Whether any download runs, the names of those that do, and stopping them all.
bool AnyDownloadRunning();
std::vector<std::string> RunningDownloadNames();
void StopAllDownloads();

}  // namespace vantelo
