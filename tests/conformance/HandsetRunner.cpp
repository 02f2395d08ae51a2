// Runs one conformance program on a fresh handset and prints what it wrote to
// the debug port, one line each, so the output can be laid beside the same
// program's output on a desktop Win32. The program is registered as
// "\Windows\QvConformance.exe" and started with an empty command line; the
// handset runs, moving its clock from deadline to deadline, until that process
// has ended. Its handset events ("@ ...") are printed too; compare.sh leaves
// them out, as a desktop has none.
//
// Exit status: 0 when the program ended, 1 when it waits for something that
// never comes or is still running after an hour of handset time.
#include <cstdint>
#include <cstdio>
#include <string>

#include "Handset.h"
#include "debug/DebugPort.h"

// The program linked beside this runner.
int WINAPI _tWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nShowCmd);

namespace {

const char16_t kProgramPath[] = u"\\Windows\\QvConformance.exe";
const uint64_t kRunLimitMs = 60ull * 60 * 1000;
const PROGRAM_IMAGE kProgramImage = {&_tWinMain, nullptr};

void PrintLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

}  // namespace

int main() {
    // Line by line, so a program that never ends still shows how far it came.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    handset::Handset hs;
    hs.SetLineSink(&PrintLine);
    hs.RegisterProgram(kProgramPath, &kProgramImage);
    const DWORD pid = hs.StartProgram(kProgramPath, u"");
    const uint64_t limit = hs.Tick() + kRunLimitMs;
    int status = 0;
    for (;;) {
        hs.RunUntilIdle();
        if (!hs.IsProcessRunning(pid)) break;
        const uint64_t next = hs.NextDueTick();
        if (next == UINT64_MAX || next > limit) {
            std::fprintf(stderr, "conformance: the program %s\n",
                         next == UINT64_MAX ? "waits for something that never comes" : "runs past its hour");
            status = 1;
            break;
        }
        hs.RunFor(next > hs.Tick() ? next - hs.Tick() : 0);
    }
    hs.debugPort().Flush();
    std::fflush(stdout);
    return status;
}
