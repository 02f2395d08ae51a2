#include "serve/ServeMain.h"

#include <signal.h>

#include <atomic>
#include <iostream>
#include <streambuf>

#include "Programs.h"
#include "Session.h"
#include "serve/CommandInbox.h"
#include "serve/PageController.h"
#include "serve/PageServer.h"
#include "serve/PhoneFeed.h"
#include "serve/ServeAccess.h"

namespace qvsim {

namespace {

std::atomic<bool> g_stopRequested{false};

extern "C" void OnStopSignal(int) { g_stopRequested.store(true); }

// One of the run's streams: each byte goes on to standard output (or
// error) as it would without --serve, and each finished line to the feed.
class FeedTeeBuffer : public std::streambuf {
public:
    FeedTeeBuffer(std::streambuf& out, PhoneFeed& feed, bool errors) : m_out(out), m_feed(feed), m_errors(errors) {}

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        if (m_out.sputc(byte) == traits_type::eof()) return traits_type::eof();
        if (byte == '\n') {
            m_feed.AddLine(m_line, m_errors);
            m_line.clear();
            m_out.pubsync();
        } else {
            m_line += byte;
        }
        return c;
    }
    int sync() override { return m_out.pubsync(); }

private:
    std::streambuf& m_out;
    PhoneFeed& m_feed;
    const bool m_errors;
    std::string m_line;
};

bool ParsePort(const std::string& text, int* port) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    *port = std::stoi(text);
    return *port <= 65535;
}

}  // namespace

bool ParseServeAddress(const std::string& text, std::string* address, int* port, std::string* error) {
    std::string host = "127.0.0.1";
    std::string portText = text;
    if (!text.empty() && text[0] == '[') {
        const size_t close = text.find("]:");
        if (close == std::string::npos) {
            *error = "bad address \"" + text + "\": want [ADDR]:PORT";
            return false;
        }
        host = text.substr(1, close - 1);
        portText = text.substr(close + 2);
    } else if (const size_t colon = text.rfind(':'); colon != std::string::npos) {
        host = text.substr(0, colon);
        portText = text.substr(colon + 1);
    }
    if (host.empty() || host.find_first_of(" /[]") != std::string::npos) {
        *error = "bad address \"" + text + "\": want [ADDR:]PORT";
        return false;
    }
    if (!ParsePort(portText, port)) {
        *error = "bad port \"" + portText + "\": want 0 to 65535";
        return false;
    }
    *address = host;
    return true;
}

int RunServe(const std::string& address, int port, SessionOptions options, std::istream* script,
             StateKeeper* state) {
    PhoneFeed feed;
    CommandInbox inbox;
    const std::string token = MakeServeToken();
    PageServer server(feed, inbox, token);
    std::string error;
    const int bound = server.Bind(address, port, &error);
    if (bound < 0) {
        std::cerr << "qvsim: " << error << '\n';
        return kExitBadCommand;
    }
    if (!IsLoopbackOnly(address)) {
        std::cerr << "qvsim: warning: " << address
                  << " is reachable from other machines, over plain HTTP: anyone who learns the token "
                     "can drive this phone";
        if (options.hostFiles.Confined()) std::cerr << " and read and write the files in " << options.hostFiles.Folder();
        std::cerr << "; serve on 127.0.0.1 unless that is meant" << std::endl;
    }
    const std::string shownHost = address.find(':') != std::string::npos ? "[" + address + "]" : address;
    const std::string serving = "serving http://" + shownHost + ":" + std::to_string(bound) + "/?token=" + token;
    std::cout << serving << std::endl;

    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A page that goes away mid-answer must not end the process.
    signal(SIGPIPE, SIG_IGN);

    FeedTeeBuffer outBuffer(*std::cout.rdbuf(), feed, false);
    FeedTeeBuffer errBuffer(*std::cerr.rdbuf(), feed, true);
    std::ostream out(&outBuffer);
    std::ostream err(&errBuffer);
    options.interactive = false;
    // A long command (wait 36500d) runs in slices: a stop from the page, or
    // SIGINT or SIGTERM, ends it between two.
    options.takeInterrupt = [&inbox] { return g_stopRequested.load() || inbox.TakeInterrupt(); };
    // A page's command is saved as soon as it has run, so that its answer
    // says whether it was: a failure goes to the page as an error line and
    // makes that answer not ok. What a script's lines and the running clock
    // change is saved once a second at most (a held-back change at the next
    // step after that, and at the end), so that a phone that changes at
    // every step is not written whole at every step.
    PageController* answering = nullptr;
    if (state)
        options.afterStep = [state, &err, &answering] {
            const bool command = answering && answering->Answering();
            std::string why;
            if (!state->SaveReporting(err, command ? StateKeeper::SaveWhen::IfChanged : StateKeeper::SaveWhen::Due,
                                      &why) &&
                answering)
                answering->NoteSaveFailure(why);
        };
    int status = kExitOk;
    {
        Session session(out, err, options);
        // Without a script nothing would start the service: the phone is
        // switched on as a state file's is. A script decides for itself.
        if (state)
            state->Start(session.handset());
        else if (!script)
            SwitchOn(session.handset());
        PageController controller(session, inbox, feed, g_stopRequested);
        answering = &controller;
        controller.Publish();
        server.Start();
        if (script) {
            StreamLineSource source(*script);
            status = session.Run(source);
        }
        if (status == kExitOk) {
            // Once more after a script's lines, where it stays on the screen.
            if (script) {
                out.flush();
                std::cout << serving << std::endl;
            }
            session.SetScriptName("page");
            controller.Publish();
            // A command the table rejects ends Run, as it ends a script; the
            // page goes on with the next one, and its lines go on counting.
            unsigned long firstLine = 1;
            while (!controller.Ended()) {
                session.Run(controller, firstLine);
                firstLine = session.LinesRead() + 1;
            }
        }
        if (state) state->SaveReporting(err, StateKeeper::SaveWhen::Always);
        inbox.Close();
        feed.Close();
        server.Stop();
    }
    out.flush();
    err.flush();
    return status;
}

}  // namespace qvsim
