// What the parts of QvPhone.exe share.
#pragma once

#include <cstdint>
#include <string>

namespace phone {

// The path of Quorvale.exe beside QvPhone.exe.
std::u16string ServicePath();
bool ServiceRuns();
// Starts the threads that run due notifications and the program watches.
void KeepPhoneRunning();
// Plays a script; 0, 1 or 2 as qvsim exits.
int PlayScript(const wchar_t* path);

}  // namespace phone
