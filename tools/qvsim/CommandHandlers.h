// The handlers the command table (Commands.cpp) points to. Each one gets the
// command's arguments, already counted against its row, and works on the
// Session's handset. They live in files by what they touch: the clock,
// programs, the registry, and the run itself.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "Commands.h"

namespace qvsim {

// For handlers whose argument is one of a few words (DeviceCommands.cpp):
// the index of word in choices, or nullopt with *bad set to the usage
// "usage: COMMAND a|b|c".
std::optional<size_t> Choice(const std::string& word, std::initializer_list<const char*> choices,
                             const char* command, CommandResult* bad);

// The answer to a key that is not there, naming it: "no such key: KEY"
// (RegistryCommands.cpp). An inspection's answer, not an error: Done.
CommandResult NoSuchKey(Session& session, const std::string& key);

// ClockCommands.cpp
CommandResult OnTime(Session& session, const CommandArgs& args);
CommandResult OnWait(Session& session, const CommandArgs& args);
CommandResult OnSetTime(Session& session, const CommandArgs& args);
CommandResult OnSetZone(Session& session, const CommandArgs& args);

// ProgramCommands.cpp
CommandResult OnStart(Session& session, const CommandArgs& args);
CommandResult OnClose(Session& session, const CommandArgs& args);
CommandResult OnBoot(Session& session, const CommandArgs& args);
CommandResult OnNotifications(Session& session, const CommandArgs& args);

// RegistryCommands.cpp
CommandResult OnRegSet(Session& session, const CommandArgs& args);
CommandResult OnRegSetRaw(Session& session, const CommandArgs& args);
CommandResult OnRegDelete(Session& session, const CommandArgs& args);
CommandResult OnRegShow(Session& session, const CommandArgs& args);
CommandResult OnRegExport(Session& session, const CommandArgs& args);
CommandResult OnRegImport(Session& session, const CommandArgs& args);

// RunCommands.cpp
CommandResult OnFail(Session& session, const CommandArgs& args);
CommandResult OnExpect(Session& session, const CommandArgs& args);
CommandResult OnQuit(Session& session, const CommandArgs& args);
CommandResult OnHelp(Session& session, const CommandArgs& args);

// NarrationCommands.cpp
CommandResult OnSay(Session& session, const CommandArgs& args);
CommandResult OnNow(Session& session, const CommandArgs& args);
CommandResult OnView(Session& session, const CommandArgs& args);

// CatalogueCommands.cpp
CommandResult OnAlarm(Session& session, const CommandArgs& args);
CommandResult OnMDay(Session& session, const CommandArgs& args);

// InputCommands.cpp
CommandResult OnKey(Session& session, const CommandArgs& args);
CommandResult OnTap(Session& session, const CommandArgs& args);
CommandResult OnLock(Session& session, const CommandArgs& args);
CommandResult OnPower(Session& session, const CommandArgs& args);

// DeviceCommands.cpp
CommandResult OnCall(Session& session, const CommandArgs& args);
CommandResult OnEarphone(Session& session, const CommandArgs& args);
CommandResult OnMute(Session& session, const CommandArgs& args);
CommandResult OnRingTone(Session& session, const CommandArgs& args);
CommandResult OnFmRegion(Session& session, const CommandArgs& args);
CommandResult OnOperator(Session& session, const CommandArgs& args);

// PhoneCommands.cpp
CommandResult OnImeiCountry(Session& session, const CommandArgs& args);
CommandResult OnFmRadio(Session& session, const CommandArgs& args);
CommandResult OnMediaPlayer(Session& session, const CommandArgs& args);
CommandResult OnCamera(Session& session, const CommandArgs& args);
CommandResult OnFile(Session& session, const CommandArgs& args);

// ShellCommands.cpp
CommandResult OnBubbles(Session& session, const CommandArgs& args);
CommandResult OnSoftKey(Session& session, const CommandArgs& args);
CommandResult OnDismiss(Session& session, const CommandArgs& args);

// NewestBubbleCommands.cpp
CommandResult OnNewest(Session& session, const CommandArgs& args);
CommandResult OnResources(Session& session, const CommandArgs& args);

}  // namespace qvsim
