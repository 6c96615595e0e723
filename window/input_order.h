#pragma once
// Input reaches MainWindow in the order the user made it.
//
// A window manager that focuses and raises a window on a click takes the press
// of a pointer button first, with a synchronous grab: the display server holds
// back everything the pointer does from then on until the manager has seen the
// press and handed it on. Keys are not held back, so on a busy machine a key
// made after a click reaches the program before the click does, and Space or an
// access key acts on the button that had the focus before the click. The shell
// therefore dispatches every event itself: a key for MainWindow waits while a
// press inside the window is still on its way, and goes out before the first
// pointer event stamped later than the key.

namespace vantelo {

// Makes the toolkit's events go through the ordering; after the toolkit started.
void KeepInputInOrder();
// Drops what is still waiting, and what is kept of the server's input (at the
// end of the run).
void DropHeldInput();

}  // namespace vantelo
