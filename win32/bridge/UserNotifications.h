// The phone's user notifications under the bridge: kept in the shim's store
// ("Notifications", one subkey per handle), so they outlive the process that
// set them. Whoever keeps the phone running (the phone driver) calls
// RunDueNotifications as time passes and FireNotificationEvent for an event;
// each starts the program with its arguments, or sets the named event of a
// "\\.\Notifications\NamedEvents\..." application.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bridge {

// Runs every time notification due by now, earliest first; each runs once.
void RunDueNotifications();
// The local time (milliseconds since 1601) of the earliest time notification,
// or INT64_MAX when none is pending.
int64_t NextNotificationDue();
void FireNotificationEvent(uint32_t event);
// The user set the clock, or changed the time zone: the event's notifications run.
void FireTimeChange();
void FireTimeZoneChange();
// "  0xHANDLE time|event ... "APP" "ARGS"" lines, as qvsim's `notifications` prints them.
std::vector<std::string> DescribeNotifications();

}  // namespace bridge
