// A session followed live: standard input copied to standard output as it
// comes, read step by step on the way, each step drawn and served to the
// pages that follow it, until SIGINT or SIGTERM ends the run.
#ifndef PICTURE_LIVE_SESSION_H
#define PICTURE_LIVE_SESSION_H

#include "command_line.h"

namespace picture {

// Runs the live view that `options` ask for; returns the exit status.
int runLive(const Options& options);

}  // namespace picture

#endif
