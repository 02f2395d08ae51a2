// qvsim: plays a scenario script against the service on a simulated handset,
// or takes the same commands at a prompt, and prints what happens.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "RealtimeInput.h"
#include "Session.h"

namespace {

const char kUsage[] =
    "usage: qvsim [--realtime] [SCRIPT]\n"
    "  Plays SCRIPT (or standard input) against the service on a simulated handset.\n"
    "  --realtime  the handset's clock runs no faster than the wall clock, and runs on\n"
    "              while qvsim waits for input\n"
    "  Type help at the prompt for the commands.\n"
    "  Exit status: 0 all ran and every expect was met, 1 an expect failed,\n"
    "  2 a bad command or argument (or bad usage).\n";

int BadUsage(const std::string& why) {
    std::cerr << "qvsim: " << why << '\n' << kUsage;
    return qvsim::kExitBadCommand;
}

}  // namespace

int main(int argc, char** argv) {
    bool realtime = false;
    const char* scriptPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return qvsim::kExitOk;
        }
        if (arg == "--realtime") {
            realtime = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return BadUsage("unknown option " + arg);
        } else if (!scriptPath) {
            scriptPath = argv[i];
        } else {
            return BadUsage("one script at most");
        }
    }

    std::ifstream script;
    if (scriptPath) {
        script.open(scriptPath, std::ios::binary);
        if (!script) {
            std::cerr << "qvsim: cannot open " << scriptPath << ": " << std::strerror(errno) << '\n';
            return qvsim::kExitBadCommand;
        }
    }

    qvsim::SessionOptions options;
    options.interactive = !scriptPath && isatty(STDIN_FILENO);
    options.realtime = realtime;
    qvsim::Session session(std::cout, options);
    int status;
    if (scriptPath) {
        status = session.Run(script);
    } else if (realtime) {
        qvsim::RealtimeInput input(STDIN_FILENO, [&session](uint64_t ms) { session.LetTimePass(ms); });
        status = session.Run(input);
    } else {
        status = session.Run(std::cin);
    }
    std::cout.flush();
    return status;
}
