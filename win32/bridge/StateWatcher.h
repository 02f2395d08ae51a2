// The watcher thread of StateValues.cpp, which also serves the program
// watches of the shim's store; the phone driver starts it to keep them while
// no service runs.
#pragma once

namespace bridge {

void StartStateWatcher();

}  // namespace bridge
