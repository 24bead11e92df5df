#pragma once
// Ctrl-C and termination requests during a render: the handler only raises a
// flag; the render loop looks at it between blocks and stops cleanly, so that
// temporary files are removed and nothing half-written takes a file's place.

namespace bmhost {

void InstallInterruptHandlers();  // SIGINT and SIGTERM raise the flag
bool InterruptRequested();

}  // namespace bmhost
