#include <glib.h>

#include <cstdint>
#include <cstdlib>

#include "checker/file_findings.h"

// Whatever a content file holds, the checker's judgement of it ends, and every
// message it gives is valid UTF-8 (it goes into JSON for publishing scripts).
// The first byte picks the file: a caption, an address file or the more
// resources file, found or not.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const auto files = vantelo::ContentFiles();
    vantelo::ReadFile read;
    read.file = &files[data[0] % files.size()];
    read.found = (data[0] & 0x80) == 0;
    read.status = read.found ? 200 : 404;
    read.bytes = vantelo::ByteString(data + 1, size - 1);
    for (const vantelo::Finding& f : vantelo::FileFindings(read, true))
        if (!g_utf8_validate(f.message.data(), static_cast<gssize>(f.message.size()), nullptr)) std::abort();
    return 0;
}
