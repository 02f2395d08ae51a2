// The HTTP side of qvsim --serve, on cpp-httplib: serves the page's files
// (WebAssets), the phone's state and its lines as Server-Sent Events, and
// takes the page's requests (a qvsim command, a change of the clock's pace,
// a run to the next thing due) as JSON, handing each to the controller
// through the inbox and answering with the controller's reply. Its threads
// touch only the feed and the inbox, never the handset. Every bad request
// gets a 4xx answer with a JSON {"error": ...} and the server goes on.
//
//   GET  /, /NAME       the page and its files
//   GET  /state         the phone's state (JSON)
//   GET  /events        Server-Sent Events: "state" for every change of the
//                       state (the first event), "line" {n, text, error} for
//                       every line printed (error: a report on standard
//                       error); ?tail=N: of the lines printed before, the
//                       last N only
//   GET  /lines         ?before=N&count=M: the last M kept lines below line N,
//                       {first (the oldest line kept), lines}
//   POST /command       {"command": "LINE"}: one qvsim command; the reply
//                       has the lines it printed and, when it failed, the
//                       error and qvsim's report (FILE:LINE: message)
//   POST /clock         {"rate": N} (0 paused, 1 real time, 60, 3600) or
//                       {"advance": "next"} (to the next thing due)
// Every request must name the server by one of its own names (Host, and
// Origin when the browser gives one) and, but for the page's own files,
// carry the run's token (ServeAccess.h); a POST must be JSON.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}

namespace qvsim {

class CommandInbox;
class PhoneFeed;

class PageServer {
public:
    // token: what every request but the page's files must carry.
    PageServer(PhoneFeed& feed, CommandInbox& inbox, std::string token);
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    // Binds address:port (port 0: a free one); the port bound, or -1 with *error.
    int Bind(const std::string& address, int port, std::string* error);
    // Serves on a thread of its own until Stop.
    void Start();
    void Stop();

    // Largest request body taken, in bytes.
    static constexpr size_t kMaxBodyBytes = 64 * 1024;
    // Most lines one GET /lines answers with.
    static constexpr uint64_t kMaxLinesAsked = 2000;

private:
    void _Routes();
    // False, with the 403 in response, for a request this server does not take.
    bool _Admit(const httplib::Request& request, httplib::Response& response) const;
    bool _IsAllowedHost(const std::string& host) const;
    void _OnCommand(const httplib::Request& request, httplib::Response& response);
    void _OnClock(const httplib::Request& request, httplib::Response& response);
    void _OnEvents(const httplib::Request& request, httplib::Response& response);
    void _OnLines(const httplib::Request& request, httplib::Response& response);

    PhoneFeed& m_feed;
    CommandInbox& m_inbox;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::atomic<int> m_eventStreams{0};
    const std::string m_token;
    std::string m_cookieName;  // per port: two runs on one machine keep their own
    // The Host names a request may carry, so that a page elsewhere cannot
    // reach the phone under a name of its own that resolves here.
    std::vector<std::string> m_allowedHosts;
};

}  // namespace qvsim
