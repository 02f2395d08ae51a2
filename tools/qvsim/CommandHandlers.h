// The handlers the command table (Commands.cpp) points to. Each one gets the
// command's arguments, already counted against its row, and works on the
// Session's handset. They live in files by what they touch: the clock,
// programs, the registry, and the run itself.
#pragma once

#include "Commands.h"

namespace qvsim {

// ClockCommands.cpp
CommandResult OnTime(Session& session, const CommandArgs& args);
CommandResult OnWait(Session& session, const CommandArgs& args);

// ProgramCommands.cpp
CommandResult OnStart(Session& session, const CommandArgs& args);
CommandResult OnClose(Session& session, const CommandArgs& args);

// RegistryCommands.cpp
CommandResult OnRegSet(Session& session, const CommandArgs& args);
CommandResult OnRegSetRaw(Session& session, const CommandArgs& args);
CommandResult OnRegDelete(Session& session, const CommandArgs& args);
CommandResult OnRegShow(Session& session, const CommandArgs& args);

// RunCommands.cpp
CommandResult OnFail(Session& session, const CommandArgs& args);
CommandResult OnExpect(Session& session, const CommandArgs& args);
CommandResult OnQuit(Session& session, const CommandArgs& args);
CommandResult OnHelp(Session& session, const CommandArgs& args);

}  // namespace qvsim
