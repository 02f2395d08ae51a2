#include "serve/PageController.h"

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "Handset.h"
#include "Session.h"
#include "serve/PhoneFeed.h"

namespace qvsim {

namespace {

// How often the controller looks at the wall clock while no request waits.
constexpr std::chrono::milliseconds kStep(20);
// The state goes to the pages at most this often while time runs by itself.
constexpr std::chrono::milliseconds kPublishEvery(100);
// Wall time that counts at most in one step: a step that took long (a long
// command, a slow machine) is not made up for with an ever longer one.
constexpr std::chrono::milliseconds kLongestStep(250);
// Steps a run to the next thing due takes at most while none prints an event.
constexpr unsigned kMostUnseenSteps = 1000;
// The fastest pace the page may ask for.
constexpr unsigned kFastestRate = 86400;

}  // namespace

PageController::PageController(Session& session, CommandInbox& inbox, PhoneFeed& feed, const std::atomic<bool>& stop)
    : m_session(session),
      m_inbox(inbox),
      m_feed(feed),
      m_stop(stop),
      m_pacer(m_pace.rate, kLongestStep),
      m_lastPublish(std::chrono::steady_clock::now()) {}

const std::string& PageController::_DescribeNow() {
    return m_snapshot.Describe(m_session.handset(), m_pace, m_session.EventsOnly());
}

void PageController::_Publish(bool force) {
    // The state is built for the pages that watch; with none open it is
    // not built at all, and built at once when one opens.
    if (m_feed.Watchers() == 0) {
        m_unpublished = true;
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!force && !m_unpublished && now - m_lastPublish < kPublishEvery) return;
    m_unpublished = false;
    m_lastPublish = now;
    const std::string& state = _DescribeNow();
    if (m_snapshot.Version() == m_publishedVersion) return;
    m_publishedVersion = m_snapshot.Version();
    m_feed.SetState(state);
}

void PageController::_CatchUp() { m_session.LetTimePass(m_pacer.Take()); }

PageReply PageController::_Reply(int status, bool ok, const std::string& error, uint64_t firstLine) {
    std::string message = error;
    if (!m_saveFailure.empty()) {
        // What the request did holds on the phone, but not in the state file.
        if (ok) {
            status = 500;
            ok = false;
            message = "the state file could not be saved: " + m_saveFailure;
        }
        m_saveFailure.clear();
    }
    nlohmann::json body = {{"ok", ok}, {"lines", m_feed.LinesFrom(firstLine, false)}};
    // The report qvsim wrote to standard error, as FILE:LINE: message.
    const std::vector<std::string> report = m_feed.LinesFrom(firstLine, true);
    if (!report.empty()) body["report"] = report;
    if (!ok) body["error"] = message;
    return {status, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

PageReply PageController::_SetPace(unsigned rate) {
    if (rate > kFastestRate)
        return ErrorReply(400, "rate " + std::to_string(rate) + " is too fast: at most " + std::to_string(kFastestRate));
    m_pace.rate = rate;
    m_pacer.SetRate(rate);
    return _Reply(200, true, "", m_feed.NextLineNumber());
}

// On to the next thing a person would notice: from one thing due to the
// next until a step prints a handset event ("@ "), so that timers nobody
// sees (a sound's one-second ticks, the service's own time-outs) are
// stepped over, within a bounded number of steps.
PageReply PageController::_RunToNextDue() {
    const uint64_t firstLine = m_feed.NextLineNumber();
    handset::Handset& handset = m_session.handset();
    if (handset.NextDueTick() == UINT64_MAX) return _Reply(409, false, "nothing is due", firstLine);
    for (unsigned step = 0; step < kMostUnseenSteps; ++step) {
        const uint64_t due = handset.NextDueTick();
        if (due == UINT64_MAX) break;
        const uint64_t tick = handset.Tick();
        const uint64_t stepLine = m_feed.NextLineNumber();
        m_session.LetTimePass(due > tick ? due - tick : 0);
        bool seen = false;
        for (const std::string& line : m_feed.LinesFrom(stepLine, false)) seen = seen || line.starts_with("@ ");
        if (seen) break;
    }
    return _Reply(200, true, "", firstLine);
}

LineSource::Result PageController::NextLine(std::string* line) {
    for (;;) {
        if (m_stop.load()) {
            m_ended = true;
            return Result::End;
        }
        _Publish(false);
        std::optional<PageRequest> request = m_inbox.Take(kStep);
        _CatchUp();
        // What follows a step (a save held back for its interval) is due
        // while the clock stands still too.
        m_session.AfterStep();
        if (!request) continue;
        switch (request->kind) {
        case PageRequest::Kind::Command:
            m_waiting = std::move(request->reply);
            m_waitingFirstLine = m_feed.NextLineNumber();
            // An ask to stop made before this command began is not for it.
            m_inbox.TakeInterrupt();
            *line = request->line;
            return Result::Line;
        case PageRequest::Kind::Pace:
            request->reply.set_value(_SetPace(request->rate));
            break;
        case PageRequest::Kind::NextDue:
            request->reply.set_value(_RunToNextDue());
            break;
        case PageRequest::Kind::State:
            request->reply.set_value({200, _DescribeNow()});
            continue;
        }
        _Publish(true);
    }
}

void PageController::LineDone(const CommandResult& result) {
    // The time the command took on the wall clock is not handed to the handset.
    m_pacer.RestartNow();
    if (!m_waiting) return;
    PageReply reply;
    switch (result.status) {
    case CommandStatus::Done:
        reply = _Reply(200, true, "", m_waitingFirstLine);
        break;
    case CommandStatus::Quit:
        reply = _Reply(200, true, "", m_waitingFirstLine);
        m_ended = true;
        break;
    case CommandStatus::ExpectFailed:
    case CommandStatus::WrongState:
        reply = _Reply(409, false, result.message, m_waitingFirstLine);
        break;
    case CommandStatus::BadCommand:
        reply = _Reply(400, false, result.message, m_waitingFirstLine);
        break;
    }
    m_waiting->set_value(std::move(reply));
    m_waiting.reset();
    _Publish(true);
}

}  // namespace qvsim
