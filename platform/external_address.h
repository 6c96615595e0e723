#pragma once
// Which addresses may be handed to the desktop's default handler: http and
// https addresses (either case) only. The text comes from a plain-http server,
// and the desktop's "open" of anything else (a file, a program's desktop entry)
// would let a tampered reply start local programs.
#include <string_view>

namespace vantelo {

bool MayOpenExternally(std::string_view address);

}  // namespace vantelo
