// `start` and `close`: the commands that start the service and close windows
// as another program would.
#include "CommandHandlers.h"
#include "Handset.h"
#include "Programs.h"
#include "Session.h"
#include "notify/UserNotifications.h"
#include "windows/WindowManager.h"
#include "text/Utf.h"

namespace qvsim {

namespace {
const char16_t kServicePath[] = u"\\Windows\\Quorvale.exe";
}

// The command line is the text after "start" exactly as written, quotes
// included (trimmed, comment left out): the service parses its own command
// line, so a script can hand it any form, well-formed or not.
CommandResult OnStart(Session& session, const CommandArgs& args) {
    if (session.handset().StartProgram(kServicePath, handset::FromUtf8(args.rawText)) == 0)
        return CommandResult::Bad("\\Windows\\Quorvale.exe is not installed on the handset");
    return CommandResult::Done();
}

// As at power-on: the service starts with an empty command line.
CommandResult OnBoot(Session& session, const CommandArgs&) {
    if (!BootService(session.handset()))
        return CommandResult::Bad("\\Windows\\Quorvale.exe is not installed on the handset");
    return CommandResult::Done();
}

CommandResult OnNotifications(Session& session, const CommandArgs&) {
    for (const std::string& line : session.handset().notifications().Describe()) session.Answer(line);
    return CommandResult::Done();
}

// A window that does not exist stops the run with status 1; the message
// names the windows that do, as close takes them.
CommandResult OnClose(Session& session, const CommandArgs& args) {
    if (session.handset().CloseWindowByName(handset::FromUtf8(args[0]), handset::FromUtf8(args[1])))
        return CommandResult::Done();
    std::string windows;
    for (const handset::WindowEntry* window : session.handset().windows().LiveWindows()) {
        windows += windows.empty() ? "; windows:" : ",";
        windows += " \"" + handset::ToUtf8(window->className) + "\" \"" + handset::ToUtf8(window->title) + "\"";
    }
    if (windows.empty()) windows = "; no window exists";
    return CommandResult::WrongState("no window of class \"" + args[0] + "\" titled \"" + args[1] + "\"" + windows);
}

}  // namespace qvsim
