// The serve plumbing without a browser or a socket: requests go into the
// inbox from another thread, as the HTTP threads hand them in, the
// controller runs them on the handset between steps, and each reply says
// what came of it: a command's lines or its error, a pace (up to the
// fastest the page may ask for), a run to the next thing due, the state,
// a long wait stopped by an ask.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "Session.h"
#include "serve/CommandInbox.h"
#include "serve/PageController.h"
#include "serve/PhoneFeed.h"

namespace qvsim {
namespace {

using nlohmann::json;

class PageControllerTest : public ::testing::Test {
protected:
    // Runs the controller on this thread while ask() runs on another; the
    // run ends when ask returns.
    void Serve(const std::function<void()>& ask, std::function<void()> afterStep = nullptr) {
        SessionOptions options;
        options.takeInterrupt = [this] { return inbox.TakeInterrupt(); };
        options.afterStep = std::move(afterStep);
        Session session(out, options);
        PageController controller(session, inbox, feed, stop);
        std::thread asker([&] {
            ask();
            stop.store(true);
        });
        while (!controller.Ended()) session.Run(controller);
        asker.join();
        inbox.Close();
    }

    PageReply Command(const std::string& line) {
        PageRequest request;
        request.kind = PageRequest::Kind::Command;
        request.line = line;
        return inbox.Submit(std::move(request)).get();
    }
    PageReply Pace(unsigned rate) {
        PageRequest request;
        request.kind = PageRequest::Kind::Pace;
        request.rate = rate;
        return inbox.Submit(std::move(request)).get();
    }
    PageReply Simple(PageRequest::Kind kind) {
        PageRequest request;
        request.kind = kind;
        return inbox.Submit(std::move(request)).get();
    }

    std::ostringstream out;
    CommandInbox inbox;
    PhoneFeed feed;
    std::atomic<bool> stop{false};
};

TEST_F(PageControllerTest, EachRequestIsAnsweredWithWhatCameOfIt) {
    PageReply set, shown, bad, failed, fastest, tooFast, nothingDue, state;
    Serve([&] {
        EXPECT_EQ(200, Pace(0).status);
        set = Command("reg set HKCU\\Qv Hour dword 7");
        shown = Command("reg show HKCU\\Qv");
        bad = Command("fly away");
        failed = Command("expect sunrise");
        fastest = Pace(86400);
        tooFast = Pace(86401);
        EXPECT_EQ(200, Pace(0).status);
        nothingDue = Simple(PageRequest::Kind::NextDue);
        state = Simple(PageRequest::Kind::State);
    });
    EXPECT_EQ(200, set.status);
    EXPECT_EQ(true, json::parse(set.body)["ok"]);
    EXPECT_EQ(200, shown.status);
    EXPECT_NE(std::string::npos, out.str().find("  Hour = dword 7")) << out.str();
    EXPECT_EQ(400, bad.status);
    EXPECT_EQ(false, json::parse(bad.body)["ok"]);
    EXPECT_NE(std::string::npos, json::parse(bad.body)["error"].get<std::string>().find("unknown command")) << bad.body;
    EXPECT_EQ(409, failed.status);
    EXPECT_EQ(200, fastest.status) << fastest.body;
    EXPECT_EQ(400, tooFast.status);
    EXPECT_NE(std::string::npos, tooFast.body.find("at most 86400")) << tooFast.body;
    EXPECT_EQ(409, nothingDue.status);
    EXPECT_NE(std::string::npos, nothingDue.body.find("nothing is due"));
    EXPECT_EQ(200, state.status);
    EXPECT_EQ(0, json::parse(state.body)["clock"]["rate"]) << state.body.substr(0, 300);
}

TEST_F(PageControllerTest, ARunToTheNextThingDueRunsWhatIsDue) {
    PageReply next;
    std::string before, after;
    Serve([&] {
        Pace(0);
        Command("boot");
        Command("alarm 1 Hour=10 Minute=0 Name=Ten Use=1 Repeat=1 RepeatMask=127 Snooze=0");
        before = json::parse(Simple(PageRequest::Kind::State).body)["clock"]["local"];
        next = Simple(PageRequest::Kind::NextDue);
        after = json::parse(Simple(PageRequest::Kind::State).body)["clock"]["local"];
    });
    EXPECT_EQ(200, next.status) << next.body;
    EXPECT_LT(before, after);
    EXPECT_GE(after, "2026-01-05 10:00:00");
    EXPECT_NE(std::string::npos, out.str().find("bubble 0x01000001 \"Ring\"")) << out.str();
}

TEST_F(PageControllerTest, ALongWaitStopsWhenAskedAndAnAskMadeBeforeItStopsNothing) {
    PageReply stopped, later;
    Serve([&] {
        Pace(0);
        std::future<PageReply> waiting = [&] {
            PageRequest request;
            request.kind = PageRequest::Kind::Command;
            request.line = "wait until 9999-12-31 00:00";
            return inbox.Submit(std::move(request));
        }();
        // Asked again until the wait has taken the ask and stopped.
        while (waiting.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) inbox.RequestInterrupt();
        stopped = waiting.get();
        inbox.RequestInterrupt();
        later = Command("wait 2h");
    });
    EXPECT_EQ(409, stopped.status);
    EXPECT_NE(std::string::npos, stopped.body.find("interrupted: the clock stands at")) << stopped.body;
    EXPECT_EQ(200, later.status) << later.body;
}

// What follows a step (the state's save, held back while changes come fast)
// is run while the clock is paused too, so a held-back save is not left
// waiting for the clock to run again.
TEST_F(PageControllerTest, WhatFollowsAStepRunsWhileTheClockIsPaused) {
    std::atomic<int> afterSteps{0};
    int whilePaused = 0;
    Serve(
        [&] {
            Pace(0);
            const int before = afterSteps.load();
            for (int i = 0; i < 1000 && afterSteps.load() < before + 3; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            whilePaused = afterSteps.load() - before;
        },
        [&] { ++afterSteps; });
    EXPECT_GE(whilePaused, 3);
}

TEST(CommandInbox, RequestsComeOutInOrderAndAClosedInboxRefusesAtOnce) {
    CommandInbox inbox;
    std::future<PageReply> first, second;
    {
        PageRequest a, b;
        a.line = "one";
        b.line = "two";
        first = inbox.Submit(std::move(a));
        second = inbox.Submit(std::move(b));
    }
    std::optional<PageRequest> taken = inbox.Take(std::chrono::milliseconds(0));
    ASSERT_TRUE(taken);
    EXPECT_EQ("one", taken->line);
    taken->reply.set_value({200, "{}"});
    EXPECT_EQ(200, first.get().status);
    inbox.Close();
    EXPECT_EQ(503, second.get().status);
    PageRequest late;
    EXPECT_EQ(503, inbox.Submit(std::move(late)).get().status);
    EXPECT_FALSE(inbox.Take(std::chrono::milliseconds(0)));
    EXPECT_FALSE(inbox.TakeInterrupt());
    inbox.RequestInterrupt();
    EXPECT_TRUE(inbox.TakeInterrupt());
    EXPECT_FALSE(inbox.TakeInterrupt());
}

}  // namespace
}  // namespace qvsim
