// The help of the command line.
#pragma once

namespace tw {

// Writes the plain-text help of a command-line run (--help, -h, or no
// words): every parameter, an example, the exit codes.
void CommandLineHelp();

}  // namespace tw
