// Plays a whole script through a fresh Session and keeps what a scenario run
// would see: the exit status and everything printed, errors included in
// order. The qvsim tests use it.
#pragma once

#include <sstream>
#include <string>

#include "Session.h"

namespace qvtest {

struct Played {
    int status;
    std::string output;
};

inline Played PlayScript(const std::string& script, qvsim::SessionOptions options = {}) {
    std::ostringstream out;
    qvsim::Session session(out, options);
    std::istringstream in(script);
    const int status = session.Run(in);
    return {status, out.str()};
}

}  // namespace qvtest
