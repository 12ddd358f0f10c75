// Where graph-picture finds the live view's server, a module of its own, and
// its loading. The module's place is fixed when graph-picture is built,
// relative to graph-picture's own file, as the kernel names it: the same
// layout in the build tree as installed, and nothing in the environment or
// the input to choose another.
#ifndef PICTURE_LIVE_MODULE_H
#define PICTURE_LIVE_MODULE_H

#include <string>

#include "server.h"

namespace picture {

// Loads the module, kept loaded until the process ends, and puts what it
// gives in `module`. Returns why it could not, in one line, or "".
std::string loadServerModule(const LiveServerModule*& module);

}  // namespace picture

#endif
