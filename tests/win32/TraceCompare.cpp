// qv_trace_compare HANDSET WINE: holds a run of the service on the handset
// (qvsim --threads) to the same run under Wine (QV_TRACE_THREADS=1), thread
// by thread. Each line's "[PID.TID] " tells the thread that printed it:
//  - processes are known by the order of their "@ ... start PID" events (the
//    ids themselves differ), and a process's start and exit events form one
//    stream of their own;
//  - within a process each thread's lines must come in the same order on both
//    sides, while the interleaving between threads is free, so the threads of
//    a process are compared as a set of line sequences;
//  - lines of no started process (the phone itself: the user's soft key, a
//    driver) are one stream, and so are untagged lines (narration, answers).
// Clock readings, tick counts and handles differ from run to run and are
// normalized away before the comparison. Status 0 when the two agree, 1 with
// the differing streams on standard error, 2 when a file cannot be read.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Lines;

// One side of the comparison, taken apart.
struct Run {
    std::map<std::string, Lines> streams;           // "phone", "front", "P1 life", ...
    std::map<int, std::map<std::string, Lines>> threads;  // process ordinal -> thread id -> lines
};

std::string Normalize(std::string text) {
    static const std::vector<std::pair<std::regex, std::string>> kRules = {
        {std::regex(R"(^@ \d{4}-\d\d-\d\d \d\d:\d\d:\d\d )"), "@ "},
        {std::regex(R"(\d{4}-\d{1,2}-\d{1,2} \d{1,2}:\d{1,2}(:\d{1,2})?)"), "DATE TIME"},
        {std::regex(R"(TickCount : \d+)"), "TickCount : N"},
        {std::regex(R"(0x00a[0-9a-f]{5}\b)"), "0xNOTIFY"},
        {std::regex(R"(\b(CloseHandle|m_hWnd)\([0-9a-f]+\))"), "$1(HANDLE)"},
        {std::regex(R"(CActionHook::Start\(\d+,)"), "CActionHook::Start(HWND,"},
        {std::regex(R"(\bh=[0-9a-f]+/)"), "h=NOTIFY/"},
        {std::regex(R"(User Notification [0-9a-f]+ is)"), "User Notification NOTIFY is"},
    };
    for (const auto& [pattern, replacement] : kRules) text = std::regex_replace(text, pattern, replacement);
    return text;
}

bool Read(const char* path, Run* run) {
    std::ifstream file(path);
    if (!file) return false;
    static const std::regex kTag(R"(^\[(\d+)\.(\d+)\] (.*)$)");
    static const std::regex kLife(R"(^(@ \S+ \S+ (start|exit) )(\d+)(.*)$)");
    std::map<std::string, int> ordinals;  // process id -> its place among the starts
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::smatch tag;
        if (!std::regex_match(line, tag, kTag)) {
            run->streams["front"].push_back(line);
            continue;
        }
        std::string pid = tag[1], text = tag[3];
        std::smatch life;
        if (std::regex_match(text, life, kLife)) {
            if (life[2] == "start" && ordinals.count(life[3]) == 0) {
                const int ordinal = static_cast<int>(ordinals.size()) + 1;
                ordinals[life[3]] = ordinal;
            }
            const auto it = ordinals.find(life[3]);
            const std::string process = it != ordinals.end() ? "P" + std::to_string(it->second) : "P?";
            run->streams[process + " start and exit"].push_back(
                Normalize(life[1].str() + process + life[4].str()));
            continue;
        }
        const auto it = ordinals.find(pid);
        if (it == ordinals.end()) {
            run->streams["phone"].push_back(Normalize(text));
        } else {
            run->threads[it->second][tag[2]].push_back(Normalize(text));
        }
    }
    return true;
}

void ShowLines(const char* side, const Lines& lines) {
    std::cerr << "  " << side << " (" << lines.size() << " lines):\n";
    for (const std::string& line : lines) std::cerr << "    " << line << '\n';
}

bool SameStream(const std::string& name, const Lines& handset, const Lines& wine) {
    if (handset == wine) return true;
    std::cerr << "stream " << name << " differs";
    const auto first = std::mismatch(handset.begin(), handset.end(), wine.begin(), wine.end());
    std::cerr << " from line " << (first.first - handset.begin()) + 1 << ":\n";
    ShowLines("handset", handset);
    ShowLines("Wine", wine);
    return false;
}

// The threads of one process as a set of sequences.
std::vector<Lines> ThreadSet(const std::map<std::string, Lines>& threads) {
    std::vector<Lines> set;
    for (const auto& [tid, lines] : threads) set.push_back(lines);
    std::sort(set.begin(), set.end());
    return set;
}

bool SameThreads(int process, const std::vector<Lines>& handset, const std::vector<Lines>& wine) {
    if (handset == wine) return true;
    std::cerr << "the threads of process P" << process << " differ (" << handset.size() << " on the handset, "
              << wine.size() << " under Wine); the sequences found on one side only:\n";
    std::vector<Lines> onlyHandset, onlyWine;
    std::set_difference(handset.begin(), handset.end(), wine.begin(), wine.end(), std::back_inserter(onlyHandset));
    std::set_difference(wine.begin(), wine.end(), handset.begin(), handset.end(), std::back_inserter(onlyWine));
    for (const Lines& lines : onlyHandset) ShowLines("handset thread", lines);
    for (const Lines& lines : onlyWine) ShowLines("Wine thread", lines);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: qv_trace_compare HANDSET_TRACE WINE_TRACE\n";
        return 2;
    }
    Run handset, wine;
    for (int i = 1; i <= 2; ++i)
        if (!Read(argv[i], i == 1 ? &handset : &wine)) {
            std::cerr << "qv_trace_compare: cannot read " << argv[i] << '\n';
            return 2;
        }
    bool same = true;
    std::map<std::string, bool> names;
    for (const auto& [name, lines] : handset.streams) names[name] = true;
    for (const auto& [name, lines] : wine.streams) names[name] = true;
    for (const auto& [name, unused] : names) same = SameStream(name, handset.streams[name], wine.streams[name]) && same;
    std::map<int, bool> processes;
    for (const auto& [process, threads] : handset.threads) processes[process] = true;
    for (const auto& [process, threads] : wine.threads) processes[process] = true;
    for (const auto& [process, unused] : processes)
        same = SameThreads(process, ThreadSet(handset.threads[process]), ThreadSet(wine.threads[process])) && same;
    if (same) std::cout << "the handset and Wine agree, thread by thread\n";
    return same ? 0 : 1;
}
