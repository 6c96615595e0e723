#pragma once
// Where a download's bytes go on disk. They are written to a fresh part file
// beside the chosen name, made for this download alone, and take the chosen
// name only once the last byte is in: a file of that name stays as it was
// until then, and a download that fails or is stopped leaves nothing behind.
#include <string>

namespace vantelo {

// The longest file name the file systems of the desktop take, in bytes.
inline constexpr std::size_t kLongestFileName = 255;

// The name a site suggests, as the chooser is to offer it: UTF-8 (a name that
// is not is read as code page 936, like the content files), no longer than a
// file name may be (cut in its stem, the extension kept), "download" for none.
// The engine makes bytes that are not UTF-8 U+FFFD; where the name came from
// the address `uri`, its own bytes are read again.
std::string SuggestedFileName(const char* suggested, const char* uri = nullptr);

// A new, empty part file beside `destination`, created where no file was:
// its path, "" when it cannot be made (`error` says why).
std::string CreatePartFile(const std::string& destination, std::string* error);

// Gives the finished part file its chosen name, in one step, replacing a file
// of that name; false (with `error`) when it cannot.
bool PutInPlace(const std::string& part, const std::string& destination, std::string* error);

// Removes a part file that will not be finished.
void RemovePartFile(const std::string& part);

}  // namespace vantelo
