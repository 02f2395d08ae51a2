// Fuzz target "regfile": any bytes as a file given to `reg import` or to
// `qvsim --state`. Reading must not crash, and a refusal names a line of the
// file. A file that imports must survive the round trip: what the import
// made, exported, read back into an empty registry and exported again, gives
// the same text; so the writer never writes what the reader reads otherwise.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "registry/ControllerRegistry.h"
#include "registry/RegExportFormat.h"
#include "registry/RegistryStore.h"
#include "state/HandsetState.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// The rest of the handset, for a registry that nobody watches.
class QuietHost : public handset::RegistryHost {
public:
    DWORD CurrentProcessId() override { return 0; }
    void Event(const std::string&) override {}
    bool PostToWindowByName(const std::u16string&, const std::u16string&, UINT, WPARAM, LPARAM) override {
        return false;
    }
    BOOL PostToWindow(HWND, UINT, WPARAM, LPARAM) override { return FALSE; }
    void StartProgram(const std::u16string&, const std::u16string&) override {}
    void RunCallbackThread(DWORD, std::function<void()>) override {}
};

// Both roots as one export text; false when a name cannot be written.
bool ExportAll(const handset::ControllerRegistry& registry, std::string* text) {
    text->clear();
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        std::vector<std::string> lines;
        std::string error;
        if (!handset::FormatRegExport(registry, root, u"", &lines, &error)) return false;
        *text += handset::EncodeRegExportFile(lines);
    }
    return true;
}

bool Import(const std::string& bytes, std::vector<handset::RegChange>* changes, handset::TextError* error) {
    std::vector<std::string> lines;
    return handset::DecodeTextLines(bytes, &lines, error) && handset::ParseRegExport(lines, 1, changes, error);
}

// The number of lines in the file, counted on its bytes: line breaks plus one.
size_t LinesIn(const std::string& bytes) {
    size_t count = 1;
    if (bytes.compare(0, 2, "\xFF\xFE") == 0) {
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) count += bytes[i] == '\n' && bytes[i + 1] == 0;
    } else {
        for (char c : bytes) count += c == '\n';
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const auto namesALine = [&bytes](const handset::TextError& error) {
        return error.line >= 1 && error.line <= LinesIn(bytes) && !error.message.empty();
    };
    handset::HandsetState state;
    handset::TextError stateError;
    if (!handset::ParseHandsetState(bytes, &state, &stateError)) Check(namesALine(stateError));

    std::vector<handset::RegChange> changes;
    handset::TextError error;
    if (!Import(bytes, &changes, &error)) {
        Check(namesALine(error));
        return 0;
    }
    QuietHost host;
    handset::RegistryStore firstStore(host);
    handset::ControllerRegistry first(firstStore);
    std::string applyError;
    Check(handset::ApplyRegChanges(first, changes, &applyError));
    std::string exported;
    if (!ExportAll(first, &exported)) return 0;   // a name with a NUL: refused, not written

    // Each root's file read back into an empty registry.
    handset::RegistryStore secondStore(host);
    handset::ControllerRegistry second(secondStore);
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        std::vector<std::string> lines;
        std::string why;
        Check(handset::FormatRegExport(first, root, u"", &lines, &why));
        std::vector<handset::RegChange> again;
        Check(Import(handset::EncodeRegExportFile(lines), &again, &error));
        Check(handset::ApplyRegChanges(second, again, &applyError));
    }
    std::string reexported;
    Check(ExportAll(second, &reexported));
    Check(reexported == exported);
    return 0;
}
