#pragma once
// The build-time description of MainWindow: the window and its ten controls,
// with their handlers, in stored order.
#include "window/window_records.h"

namespace vantelo {

const WindowDescription& MainWindowDescription();

}  // namespace vantelo
