#include "platform/server_input.h"

namespace vantelo {

std::unique_ptr<ServerInput> ListenToServerInput() {
    if (std::unique_ptr<ServerInput> x11 = NewX11ServerInput()) return x11;
    return std::make_unique<ServerInput>();
}

}  // namespace vantelo
