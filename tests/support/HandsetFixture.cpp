/*
 * Lets test lambdas act as the entry points of simulated programs. Every program registered here
 * shares one image, whose entry point looks up its own module path in a static map and calls the
 * body found there. The destructor empties that map, so no body outlives its fixture.
 */
#include "support/HandsetFixture.h"

#include "kernel/Scheduler.h"

namespace qvtest {

namespace {

std::map<std::u16string, ProgramBody>& Bodies() {
    static std::map<std::u16string, ProgramBody> bodies;
    return bodies;
}

int WINAPI TestWinMain(HINSTANCE, HINSTANCE, LPWSTR cmdLine, int) {
    WCHAR path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    // at() throws for a path with no body, so the registered spelling must match what
    // GetModuleFileNameW gives.
    return Bodies().at(path)(cmdLine);
}

const PROGRAM_IMAGE kTestImage = {&TestWinMain, nullptr};

}  // namespace

HandsetFixture::HandsetFixture() {
    // The tests read what their programs' threads wrote once the handset is idle.
    hs.scheduler().ObserveFromController();
    hs.SetLineSink([this](const std::string& line) { lines.push_back(line); });
}

HandsetFixture::~HandsetFixture() { Bodies().clear(); }

void HandsetFixture::Program(const std::u16string& path, ProgramBody body) {
    // Registering a path again replaces its body.
    Bodies()[path] = std::move(body);
    hs.RegisterProgram(path, &kTestImage);
}

DWORD HandsetFixture::Start(const std::u16string& path, const std::u16string& cmdLine) {
    return hs.StartProgram(path, cmdLine);
}

DWORD HandsetFixture::RunProcess(ProgramBody body) {
    // The count gives each call its own path: first \Windows\testa.exe, then \Windows\testb.exe.
    std::u16string path = u"\\Windows\\test" + std::u16string(1, static_cast<char16_t>(u'a' + m_programCount++)) + u".exe";
    Program(path, std::move(body));
    DWORD pid = Start(path);
    hs.RunUntilIdle();
    return pid;
}

bool HandsetFixture::HasLine(const std::string& text) const {
    for (auto& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

std::string HandsetFixture::Output() const {
    std::string out;
    for (auto& line : lines) out += line + "\n";
    return out;
}

}  // namespace qvtest
