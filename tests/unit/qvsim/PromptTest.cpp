// qvsim at a terminal: a session driven through a pseudo-terminal, as a
// person types it: history across sessions, completion, Ctrl-C at the
// prompt and during a long wait, an error that does not end the session, and the prompt redrawn below what the
// phone prints under --realtime.
#if QV_HAS_READLINE

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunProgram.h"

namespace {

// qvsim on the far side of a pseudo-terminal, with HOME in a folder of the test's.
class TerminalSession {
public:
    // term: the terminal type readline is told (a dumb one has no bracketed paste).
    TerminalSession(const std::string& home, const std::vector<std::string>& args, const char* term = "dumb") {
        m_child = forkpty(&m_master, nullptr, nullptr, nullptr);
        if (m_child == 0) {
            setenv("HOME", home.c_str(), 1);
            setenv("TERM", term, 1);
            unsetenv("INPUTRC");
            std::vector<char*> argv{const_cast<char*>(QVSIM_PATH)};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(QVSIM_PATH, argv.data());
            _exit(127);
        }
    }
    ~TerminalSession() {
        if (m_child > 0 && !m_exited) {
            kill(m_child, SIGKILL);
            waitpid(m_child, nullptr, 0);
        }
        if (m_master >= 0) close(m_master);
    }

    void Type(const std::string& keys) { ASSERT_EQ(write(m_master, keys.data(), keys.size()), ssize_t(keys.size())); }

    // Reads until text has appeared after what earlier waits consumed; false after a while without it.
    bool WaitFor(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            const size_t found = m_output.find(text, m_consumed);
            if (found != std::string::npos) {
                m_consumed = found + text.size();
                return true;
            }
            if (std::chrono::steady_clock::now() > deadline || !_ReadSome()) return false;
        }
    }

    // Ends the input with Ctrl-D at the next prompt and gives the exit
    // status; -1 when qvsim does not end within a while.
    int End() {
        EXPECT_TRUE(WaitFor("qv> ")) << m_output;
        Type("\x04");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (_ReadSome() && std::chrono::steady_clock::now() < deadline) {
        }
        int status = 0;
        while (waitpid(m_child, &status, WNOHANG) != m_child) {
            if (std::chrono::steady_clock::now() > deadline) return -1;  // the destructor kills it
            usleep(10000);
        }
        m_exited = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    const std::string& output() const { return m_output; }
    size_t consumed() const { return m_consumed; }

private:
    bool _ReadSome() {
        pollfd wanted{m_master, POLLIN, 0};
        if (poll(&wanted, 1, 200) < 0) return false;
        if (!(wanted.revents & (POLLIN | POLLHUP))) return true;
        char buffer[4096];
        const ssize_t got = read(m_master, buffer, sizeof buffer);
        if (got <= 0) return false;  // the far side has closed
        m_output.append(buffer, static_cast<size_t>(got));
        return true;
    }

    int m_master = -1;
    pid_t m_child = -1;
    bool m_exited = false;
    std::string m_output;
    size_t m_consumed = 0;
};

TEST(Prompt, EditingHistoryCompletionAndCtrlC) {
    qvtest::TempFolder home;
    {
        TerminalSession session(home.path(), {});
        ASSERT_TRUE(session.WaitFor("qv> "));
        session.Type("say first\r");
        ASSERT_TRUE(session.WaitFor("# first")) << session.output();
        // An error is reported and the session goes on.
        session.Type("wiat 1s\r");
        ASSERT_TRUE(session.WaitFor("-:2: unknown command \"wiat\"")) << session.output();
        // Line editing: Ctrl-A goes to the start of the line.
        session.Type("still here\x01say \r");
        ASSERT_TRUE(session.WaitFor("# still here")) << session.output();
        // Ctrl-C drops the line being typed.
        session.Type("frobnicate");
        ASSERT_TRUE(session.WaitFor("frobnicate"));
        session.Type("\x03");
        ASSERT_TRUE(session.WaitFor("qv> ")) << session.output();
        session.Type("say after\r");
        ASSERT_TRUE(session.WaitFor("# after")) << session.output();
        EXPECT_EQ(session.output().find("unknown command \"frobnicate\""), std::string::npos) << session.output();
        // Tab completes command names and help topics.
        session.Type("hel\tmd\t\r");
        ASSERT_TRUE(session.WaitFor("usage: mday NAME")) << session.output();
        session.Type("say remembered\r");
        ASSERT_TRUE(session.WaitFor("# remembered"));
        EXPECT_EQ(session.End(), 2);  // the status of the first failure
    }
    std::ifstream historyFile(home.path() + "/.qvsim_history");
    std::stringstream history;
    history << historyFile.rdbuf();
    EXPECT_NE(history.str().find("say first\n"), std::string::npos) << history.str();
    EXPECT_NE(history.str().find("help mday"), std::string::npos) << history.str();
    EXPECT_EQ(history.str().find("frobnicate"), std::string::npos) << history.str();

    // The next session has the history: Ctrl-P brings the last line back.
    TerminalSession next(home.path(), {});
    ASSERT_TRUE(next.WaitFor("qv> "));
    next.Type("\x10\r");
    ASSERT_TRUE(next.WaitFor("# remembered")) << next.output();
    EXPECT_EQ(next.End(), 0);
}

TEST(Prompt, CtrlCStopsALongWaitWhereTheClockStands) {
#if defined(QV_TSAN)
    // The race detector holds an asynchronous signal back until the thread
    // reaches one of its own checkpoints, which a wait of the virtual clock
    // may never pass: Ctrl-C's timing is tested in the other builds.
    GTEST_SKIP() << "signals are deferred by the race detector";
#endif
    qvtest::TempFolder home;
    TerminalSession session(home.path(), {});
    ASSERT_TRUE(session.WaitFor("qv> "));
    // Hundreds of millions of simulated hours: far longer than the test waits.
    session.Type("time 2026-01-05 06:00\rwait until 9999-12-31 00:00\r");
    ASSERT_TRUE(session.WaitFor("wait until 9999-12-31 00:00")) << session.output();
    usleep(200000);
    session.Type("\x03");
    ASSERT_TRUE(session.WaitFor("-:2: interrupted: the clock stands at ")) << session.output();
    ASSERT_TRUE(session.WaitFor("qv> ")) << session.output();
    // The clock stopped on a whole hour of the wait, and the session goes on.
    session.Type("now\r");
    ASSERT_TRUE(session.WaitFor(":00:00 ")) << session.output();
    EXPECT_EQ(session.output().find("9999-12-31", session.consumed()), std::string::npos) << session.output();
    session.Type("say still here\r");
    ASSERT_TRUE(session.WaitFor("# still here")) << session.output();
    EXPECT_EQ(session.End(), 1);  // the wait did not finish
}

TEST(Prompt, UnderRealtimeThePhonesLinesAppearAboveTheLineBeingTyped) {
    qvtest::TempFolder home;
    TerminalSession session(home.path(), {"--realtime", "--events"});
    ASSERT_TRUE(session.WaitFor("qv> "));
    session.Type("time 2026-01-05 06:59:59\ralarm 1 Hour=7 Minute=0 Name=Up\rboot\r");
    ASSERT_TRUE(session.WaitFor("start 100")) << session.output();
    // A second of wall time later the alarm rings while "say typed" waits at the prompt.
    session.Type("say typed");
    ASSERT_TRUE(session.WaitFor("bubble 0x01000001 \"Ring\" [Dismiss Snooze] Up")) << session.output();
    ASSERT_TRUE(session.WaitFor("qv> say typed")) << session.output();
    session.Type("\r");
    ASSERT_TRUE(session.WaitFor("# typed")) << session.output();
    EXPECT_EQ(session.End(), 0);
}

TEST(Prompt, APastedBlockRunsLineByLineAsIfTyped) {
    qvtest::TempFolder home;
    {
        TerminalSession session(home.path(), {"--events"}, "xterm");
        ASSERT_TRUE(session.WaitFor("qv> "));
        // What a terminal with bracketed paste sends for five pasted lines (one
        // of them empty), then Enter.
        session.Type("\x1b[200~time 2026-01-05 06:58\nalarm 1 Hour=7 Minute=0 Name=Pasted\n\nboot\n"
                     "wait until 07:00:10\x1b[201~\r");
        ASSERT_TRUE(session.WaitFor("bubble 0x01000001 \"Ring\" [Dismiss Snooze] Pasted")) << session.output();
        EXPECT_EQ(session.output().find("control character"), std::string::npos) << session.output();
        // An error in the block is reported with its own line, and the lines after it still run.
        session.Type("\x1b[200~say before\nwiat 1s\nsay after\x1b[201~\r");
        ASSERT_TRUE(session.WaitFor("# before")) << session.output();
        ASSERT_TRUE(session.WaitFor(":7: unknown command \"wiat\"")) << session.output();
        ASSERT_TRUE(session.WaitFor("# after")) << session.output();
        EXPECT_EQ(session.End(), 2);
    }
    // Each pasted line is remembered on its own.
    std::ifstream historyFile(home.path() + "/.qvsim_history");
    std::stringstream history;
    history << historyFile.rdbuf();
    EXPECT_NE(history.str().find("\nboot\nwait until 07:00:10\n"), std::string::npos) << history.str();
}

TEST(Prompt, AHintAtTheStartTheViewSwitchAndCompletionBeyondCommandNames) {
    qvtest::TempFolder home;
    const std::string exports = home.path() + "/exports";
    ASSERT_EQ(::mkdir(exports.c_str(), 0700), 0);
    std::ofstream(exports + "/clock-backup.reg") << "";
    TerminalSession session(home.path(), {"--files", exports});
    ASSERT_TRUE(session.WaitFor("type help for the commands")) << session.output();
    // A sub-command, a keyword, the Clock's value names (no space after "="), a file name.
    session.Type("reg sh\tHKCU\\Nope\r");
    ASSERT_TRUE(session.WaitFor("no such key: HKCU\\Nope")) << session.output();
    session.Type("alarm 1 Ho\t7 Mi\t30 Na\tUp\rreg show HKCU\\Software\\Harnova\\Clock\\Alarm\\1\r");
    ASSERT_TRUE(session.WaitFor("  Hour = dword 7")) << session.output();
    ASSERT_TRUE(session.WaitFor("  Minute = dword 30")) << session.output();
    ASSERT_TRUE(session.WaitFor("  Name = sz \"Up\"")) << session.output();
    session.Type("view tr\t\rboot\r");
    ASSERT_TRUE(session.WaitFor("Quorvale alarm service, version")) << session.output();
    session.Type("view ev\t\rpower un\t\rsay after\r");
    ASSERT_TRUE(session.WaitFor("# after")) << session.output();
    // File names complete inside the folder --files confines them to.
    session.Type("reg import clock-b\t\r");
    ASSERT_TRUE(session.WaitFor("qv> reg import clock-backup.reg")) << session.output();
    EXPECT_EQ(session.output().find("unknown"), std::string::npos) << session.output();
    EXPECT_EQ(session.output().find("usage:"), std::string::npos) << session.output();
    session.End();
}

}  // namespace

#endif  // QV_HAS_READLINE
