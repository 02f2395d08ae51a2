// The controller side of qvsim --serve: the line source the Session plays
// after the script. Between simulated steps it takes the page's requests
// from the inbox, one at a time, as a script's lines would come: a command
// line goes to the Session and through the command table, and its result
// (LineDone) becomes the reply; a change of pace or a run to the next thing
// due it carries out itself. While no request waits it lets handset time
// pass with the wall clock at the chosen rate (paused, 1x, 60x, 3600x),
// the way RealtimeInput does at a terminal, and it publishes the phone's
// state to the feed while a page watches (and builds it for a page that
// asks), never while none does. Runs on the qvsim main thread only, the one thread
// that touches the handset.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <optional>
#include <string>

#include "LineSource.h"
#include "RealTimePacer.h"
#include "serve/CommandInbox.h"
#include "serve/PhoneSnapshot.h"

namespace qvsim {

class Session;
class PhoneFeed;

class PageController : public LineSource {
public:
    // stop is set (by a signal handler) to end the run at the next step.
    PageController(Session& session, CommandInbox& inbox, PhoneFeed& feed, const std::atomic<bool>& stop);

    Result NextLine(std::string* line) override;
    void LineDone(const CommandResult& result) override;

    // True once the run is over: stopped, or the page sent `quit`.
    bool Ended() const { return m_ended; }
    // True while a page's command runs (until its answer is sent).
    bool Answering() const { return m_waiting.has_value(); }
    // A save of the state failed while the current request ran: its answer
    // says so (not ok) with why.
    void NoteSaveFailure(const std::string& why) { m_saveFailure = why; }
    // Publishes the state now (after the script, before the page's first request).
    void Publish() { _Publish(true); }

private:
    // Lets the wall time since the last step pass on the handset at the rate.
    void _CatchUp();
    void _Publish(bool force);
    const std::string& _DescribeNow();
    PageReply _SetPace(unsigned rate);
    PageReply _RunToNextDue();
    PageReply _Reply(int status, bool ok, const std::string& error, uint64_t firstLine);

    Session& m_session;
    CommandInbox& m_inbox;
    PhoneFeed& m_feed;
    const std::atomic<bool>& m_stop;
    PaceInfo m_pace;
    RealTimePacer m_pacer;
    std::chrono::steady_clock::time_point m_lastPublish;
    std::optional<std::promise<PageReply>> m_waiting;  // the reply of the line being run
    uint64_t m_waitingFirstLine = 0;
    bool m_ended = false;
    bool m_unpublished = true;  // the phone may have changed since the state was last built
    PhoneSnapshot m_snapshot;
    uint64_t m_publishedVersion = 0;  // the snapshot's version the feed holds
    std::string m_saveFailure;  // empty: every save since the last answer went well
};

}  // namespace qvsim
