// qvsim --serve [ADDR:]PORT [SCRIPT]: plays SCRIPT, then keeps the handset
// running and serves the phone as a web page at http://ADDR:PORT/ until the
// page sends `quit` or the process gets SIGINT or SIGTERM. The first line on
// standard output is "serving http://ADDR:PORT/?token=TOKEN" with the port
// bound and the run's token, which every request must carry; the
// run's lines follow as qvsim prints them (errors on standard error), and
// go to the page as well.
// main calls RunServe; the parts are PageServer (HTTP), PageController (the
// controller loop), PhoneFeed and CommandInbox (between the two).
#pragma once

#include <istream>
#include <string>

#include "Session.h"
#include "StateKeeper.h"

namespace qvsim {

// Splits "[ADDR:]PORT" ("8080", "127.0.0.1:0", "[::1]:8080"); false with
// *error when it is not of that form. ADDR defaults to 127.0.0.1.
bool ParseServeAddress(const std::string& text, std::string* address, int* port, std::string* error);

// script (opened by main, null for none) is played first with options;
// the page's lines then report errors as "page:LINE". Returns an ExitStatus
// (the script's, when it did not run to its end; the script's errors end
// the run before the page is served on).
// state (null for none, else loaded) is started on the run's handset, so
// the phone switched on is the one the file kept, and saved when the page
// has ended, while that handset still exists.
int RunServe(const std::string& address, int port, SessionOptions options, std::istream* script,
             StateKeeper* state = nullptr);

}  // namespace qvsim
