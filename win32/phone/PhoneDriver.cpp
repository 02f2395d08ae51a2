// QvPhone.exe: the phone around Quorvale.exe under Wine, playing what the
// handset does outside the service. It keeps the user notifications running
// (starting each program at its time), serves the program watches of the
// state values, and plays the user and the Clock application:
//
//   QvPhone.exe alive            status 0 when the service's window exists, else 1
//   QvPhone.exe run [ARGS]       starts Quorvale.exe with ARGS; with no instance
//                                running it stays as the phone until ended
//                                (scripts/win32.sh stop); otherwise its status
//                                is the started program's exit code
//   QvPhone.exe play SCRIPT      plays a qvsim script (the commands in
//                                ScriptPlayer.cpp) in real time
//   QvPhone.exe clock DATE TIME  sets the phone's clock
//
// Built on the bridge's shim (its store, clock and program starts), not on
// the service.
#include <windows.h>

#include <cstdio>
#include <string>

#include "PhoneClock.h"
#include "PhoneDriver.h"
#include "PhonePrograms.h"
#include "ScriptClock.h"
#include "StateWatcher.h"
#include "UserNotifications.h"
#include "text/Utf.h"

namespace phone {

std::u16string ServicePath() {
    wchar_t path[MAX_PATH] = {0};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring text(path);
    text = text.substr(0, text.find_last_of(L"\\/") + 1) + L"Quorvale.exe";
    return std::u16string(text.begin(), text.end());
}

bool ServiceRuns() { return FindWindowW(L"QVWND:MainClass", L"QVWND:MainWindow") != nullptr; }

void KeepPhoneRunning() {
    bridge::StartStateWatcher();
    CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            for (;;) {
                bridge::RunDueNotifications();
                Sleep(50);
            }
        },
        nullptr, 0, nullptr);
}

}  // namespace phone

namespace {

int Usage() {
    std::fprintf(stderr, "usage: QvPhone.exe alive | run [ARGS] | play SCRIPT | clock DATE TIME\n");
    return 2;
}

std::u16string JoinArguments(int argc, wchar_t** argv, int first) {
    std::u16string text;
    for (int i = first; i < argc; ++i) {
        if (i > first) text += u' ';
        text += std::u16string(argv[i], argv[i] + wcslen(argv[i]));
    }
    return text;
}

int Run(const std::u16string& arguments) {
    const bool instance = phone::ServiceRuns();
    void* process = nullptr;
    if (!bridge::StartPhoneProgram(phone::ServicePath(), arguments, &process)) {
        std::fprintf(stderr, "QvPhone: cannot start Quorvale.exe (error %lu)\n", GetLastError());
        return 2;
    }
    if (!instance) {
        // The phone itself: notifications and watches go on until the prefix is ended.
        phone::KeepPhoneRunning();
        for (;;) Sleep(INFINITE);
    }
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return static_cast<int>(code);
}

}  // namespace

extern "C" int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return Usage();
    const std::wstring command = argv[1];
    if (command == L"alive" && argc == 2) return phone::ServiceRuns() ? 0 : 1;
    if (command == L"run") return Run(JoinArguments(argc, argv, 2));
    if (command == L"play" && argc == 3) return phone::PlayScript(argv[2]);
    if (command == L"clock" && argc == 4) {
        const std::string text = handset::ToUtf8(JoinArguments(argc, argv, 2));
        int64_t when = 0;
        std::string error;
        if (!phone::ParseMoment(text, &when, &error)) {
            std::fprintf(stderr, "QvPhone: %s\n", error.c_str());
            return 2;
        }
        bridge::SetLocalNowMs(when);
        return 0;
    }
    return Usage();
}
