#include "platform/desktop_identity.h"

#include <gdk/gdk.h>
#include <glib.h>

namespace vantelo {

void NameProgramForTheDesktop() {
    g_set_prgname(kDesktopEntryId);
    g_set_application_name("Vantelo软件");
}

void NameWindowClassForTheDesktop() { gdk_set_program_class(kDesktopEntryId); }

}  // namespace vantelo
