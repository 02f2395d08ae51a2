// Where the bridge prints what the handset would print: the service's
// debug-port lines and the phone's "@ YYYY-MM-DD HH:MM:SS what" events, one
// UTF-8 line each to standard output. Every process of the bridge writes the
// same forms, so the lines of a whole run read as one handset's output. With
// QV_TRACE_THREADS set in the environment each line is preceded by
// "[PID.TID] ", so that a comparison can take the lines thread by thread.
#pragma once

#include <string>
#include <string_view>

namespace bridge {

void PrintLine(std::string_view line);
// "@ " and the shim's local time, then what.
void PrintEvent(std::string_view what);

}  // namespace bridge
