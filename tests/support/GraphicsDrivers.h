#pragma once

namespace testing_support {

// Keeps the graphics drivers the process has loaded (the GL driver a real window's renderer brought in) loaded until
// it ends. A driver keeps lists of its own for the life of the process, held by its static data; unloaded when the
// window closes, it would leave them unreachable, and the leak checker would report them at exit from a module it
// can no longer name. Call once the window is open.
void keepGraphicsDriversLoaded();

} // namespace testing_support
