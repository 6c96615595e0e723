#include "web/download_list.h"

#include <algorithm>

#include "web/download_file.h"

namespace vantelo {
namespace {

// The downloads still running, in the order they started.
std::vector<Download*>& Running() {
    static std::vector<Download*> running;
    return running;
}

}  // namespace

Download::Download(WebKitDownload* download, std::string destination, std::string part, const std::string& why)
    : download_(GObjectRef<WebKitDownload>::Retain(download)),
      destination_(std::move(destination)),
      part_(std::move(part)) {
    GCharsRef base(g_path_get_basename(destination_.c_str()));
    name_ = base.get();
    if (part_.empty()) {  // no file could be made in that folder; the download was stopped
        state_ = State::Failed;
        failure_ = why;
        return;
    }
    g_debug("downloading %s by way of %s", destination_.c_str(), part_.c_str());
    Running().push_back(this);
    g_signal_connect(download, "received-data", G_CALLBACK(OnReceivedData), this);
    g_signal_connect(download, "failed", G_CALLBACK(OnFailed), this);
    g_signal_connect(download, "finished", G_CALLBACK(OnFinished), this);
}

Download::~Download() {
    g_signal_handlers_disconnect_by_data(download_.get(), this);
    std::erase(Running(), this);
    RemovePartFile(part_);  // closed or cancelled before the end
}

double Download::progress() const { return webkit_download_get_estimated_progress(download_.get()); }

std::uint64_t Download::received() const { return webkit_download_get_received_data_length(download_.get()); }

std::uint64_t Download::total() const {
    WebKitURIResponse* response = webkit_download_get_response(download_.get());
    return response ? webkit_uri_response_get_content_length(response) : 0;
}

void Download::Cancel() {
    if (state_ == State::Running) webkit_download_cancel(download_.get());
}

void Download::Stop() {
    g_debug("download of %s stopped with the launcher", destination_.c_str());
    if (state_ == State::Running) state_ = State::Cancelled;
    std::erase(Running(), this);
    RemovePartFile(part_);
    part_.clear();
    webkit_download_cancel(download_.get());
}

void Download::Ended(State state) {
    if (state_ == State::Running) state_ = state;
    std::erase(Running(), this);
}

void Download::OnReceivedData(WebKitDownload*, guint64, gpointer data) {
    auto& self = *static_cast<Download*>(data);
    if (self.changed_) self.changed_();
}

void Download::OnFailed(WebKitDownload*, GError* error, gpointer data) {
    auto& self = *static_cast<Download*>(data);
    const bool byUser = g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
    self.Ended(byUser ? State::Cancelled : State::Failed);
    // A file the download was to replace is still there as it was.
    RemovePartFile(self.part_);
    self.part_.clear();
    if (byUser) self.state_ = State::Cancelled;  // the user's own doing: nothing to say
    else self.failure_ = error && error->message ? error->message : "";
    g_debug("download of %s %s %s", self.destination_.c_str(), byUser ? "cancelled" : "failed:", self.failure_.c_str());
    if (self.changed_) self.changed_();
}

void Download::OnFinished(WebKitDownload*, gpointer data) {
    auto& self = *static_cast<Download*>(data);
    if (self.state_ != State::Running) return;  // failed, or stopped with the launcher
    self.Ended(State::Finished);
    std::string why;
    const bool inPlace = PutInPlace(self.part_, self.destination_, &why);
    self.part_.clear();
    if (!inPlace) {
        self.state_ = State::Failed;
        self.failure_ = why;
    }
    g_debug("download of %s finished%s%s", self.destination_.c_str(),
            inPlace ? "" : ", not put in place: ", why.c_str());
    if (self.changed_) self.changed_();
}

bool AnyDownloadRunning() { return !Running().empty(); }

std::vector<std::string> RunningDownloadNames() {
    std::vector<std::string> names;
    for (const Download* d : Running()) names.push_back(d->name());
    return names;
}

void StopAllDownloads() {
    const std::vector<Download*> running = Running();
    for (Download* d : running) d->Stop();
}

}  // namespace vantelo
