// What a served phone's state file costs while the phone changes at every
// step: a registry of 50,000 keys, and a second of a page's fastest pace in
// 20 ms steps of the host's clock, each of which changes one value (as an
// alarm that fires writes its own), saved as qvsim --serve saves what time
// passing changes. Against it, one save of the whole state: a phone that
// changes at every step should cost what one save a second costs, not one
// save a step.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "Handset.h"
#include "Session.h"
#include "StateKeeper.h"
#include "bench/ProcessCpu.h"
#include "registry/ControllerRegistry.h"
#include "text/Utf.h"

namespace {

constexpr int kKeys = 50000;
constexpr int kStepsASecond = 50;
constexpr handset::WallMs kStepMs = 1000 / kStepsASecond;

void BM_ServedSecondOfChangingSteps(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "qv-bench-state-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no folder for the state file");
        return;
    }
    for (auto _ : state) {
        qvbench::DiscardingBuffer sink;
        std::ostream out(&sink);
        qvsim::Session session(out, out);
        handset::ControllerRegistry& registry = session.handset().registry();
        for (int i = 0; i < kKeys; ++i)
            registry.SetDword(HKEY_CURRENT_USER,
                              handset::FromUtf8("Software\\Bulk\\K" + std::to_string(i / 100) + "\\S" +
                                                std::to_string(i % 100)),
                              u"V", static_cast<DWORD>(i));
        handset::WallMs hostNow = handset::HostUtcNow();
        qvsim::StateKeeper keeper(folder + "/phone.state", true);
        keeper.SetHostClock([&hostNow] { return hostNow; });
        std::string error;
        if (!keeper.Load(&error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        keeper.Start(session.handset());

        bool saved = true;
        const double secondStart = qvbench::ProcessCpuNs();
        for (int step = 1; step <= kStepsASecond; ++step) {
            hostNow += kStepMs;
            registry.SetDword(HKEY_CURRENT_USER, u"Software\\Busy", u"step", static_cast<DWORD>(step));
            saved = keeper.SaveReporting(out, qvsim::StateKeeper::SaveWhen::Due) && saved;
        }
        const double second = qvbench::ProcessCpuNs() - secondStart;

        registry.SetDword(HKEY_CURRENT_USER, u"Software\\Busy", u"step", 0);
        const double saveStart = qvbench::ProcessCpuNs();
        saved = keeper.Save(&error) && saved;
        const double save = qvbench::ProcessCpuNs() - saveStart;
        if (!saved) state.SkipWithError("a save failed");
        state.counters["second_ns"] = second;
        state.counters["save_ns"] = save;
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ServedSecondOfChangingSteps)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
