// Fuzz target "startargs": the service started with any command line, with an
// instance running or none. A start that finds a running instance forwards
// and exits with 1; one that finds none becomes the instance; either way
// exactly one instance runs afterwards, and the service does not crash.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzInput.h"
#include "Handset.h"
#include "Session.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qvfuzz::FuzzInput in(data, size);
    const bool running = in.Byte() & 1;
    std::u16string cmdLine;
    if (in.Byte() & 1) {
        // The known arguments with the input after them.
        const char16_t* const prefixes[] = {u"AppArgTimer:", u"AppArgTimeChanged", u"AppArgTzChanged",
                                            u"AppArgCheckRun"};
        cmdLine = prefixes[in.Below(4)];
    }
    while (!in.Empty()) {
        const char16_t low = in.Byte();
        cmdLine.push_back(static_cast<char16_t>(low | in.Byte() << 8));
    }
    cmdLine = cmdLine.substr(0, cmdLine.find(u'\0'));

    std::ostringstream out;
    qvsim::Session session(out);
    handset::Handset& phone = session.handset();
    if (running) {
        std::istringstream boot("boot");
        Check(session.Run(boot) == qvsim::kExitOk);
    }
    const DWORD pid = phone.StartProgram(u"\\Windows\\Quorvale.exe", cmdLine);
    Check(pid != 0);
    phone.RunFor(3000);
    if (running) Check(phone.ProcessExitCode(pid) == 1);
    else Check(phone.IsProcessRunning(pid));

    // One instance: a check-run start now always forwards.
    std::istringstream probe("start AppArgCheckRun");
    Check(session.Run(probe) == qvsim::kExitOk);
    const size_t forwarded = running && cmdLine == u"AppArgCheckRun" ? 2 : 1;
    Check(Count(out.str(), "Previous instance exists, exit") == forwarded);
    return 0;
}
