#include "serve/PageServer.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <nlohmann/json.hpp>

#include "LineSource.h"
#include "serve/CommandInbox.h"
#include "serve/PhoneFeed.h"
#include "serve/ServeAccess.h"
#include "serve/WebAssets.h"

namespace qvsim {

namespace {

using nlohmann::json;

// Threads that answer requests; every open event stream holds one, and so
// does every connection until its request has come in whole. Far more than
// the event streams, so that many slow or idle clients at once (each
// dropped after kReadTimeout without a byte) leave threads for the page.
constexpr size_t kServerThreads = 128;
constexpr int kMaxEventStreams = 16;
// A connection that sends nothing for this long is closed, and one that
// takes nothing of what it is sent (an event stream nobody reads).
constexpr std::chrono::seconds kReadTimeout(5);
constexpr std::chrono::seconds kWriteTimeout(5);
// An idle kept-alive connection is closed after this.
constexpr time_t kKeepAliveSeconds = 2;
// How long an event stream waits for news before it sends a keep-alive.
constexpr std::chrono::seconds kKeepAlive(5);
// How long a request waits for the controller's reply.
constexpr std::chrono::seconds kReplyWait(300);

const char kJson[] = "application/json";

// The page runs its own script only and loads nothing from elsewhere; the
// bubbles' frames (srcdoc) inherit this on top of their own policy, so
// nothing in them can load or run anything. Inline styles stay allowed for
// the frames' own look.
const char kPagePolicy[] =
    "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src data:; "
    "connect-src 'self'; "
    "frame-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

void SendError(httplib::Response& response, int status, const std::string& message) {
    response.status = status;
    response.set_content(Dump(json{{"error", message}}), kJson);
}

void SendReply(httplib::Response& response, const PageReply& reply) {
    response.status = reply.status;
    response.set_content(reply.body, kJson);
}

// A POST of the page itself: a JSON object.
bool ParseBody(const httplib::Request& request, httplib::Response& response, json* body) {
    const std::string type = request.get_header_value("Content-Type");
    if (type.rfind(kJson, 0) != 0) {
        SendError(response, 415, "the body must be JSON (Content-Type: application/json)");
        return false;
    }
    *body = json::parse(request.body, nullptr, false);
    if (body->is_discarded()) {
        SendError(response, 400, "the body is not well-formed JSON");
        return false;
    }
    if (!body->is_object()) {
        SendError(response, 400, "the body must be a JSON object");
        return false;
    }
    return true;
}

void Await(std::future<PageReply> reply, httplib::Response& response) {
    if (reply.wait_for(kReplyWait) != std::future_status::ready) {
        SendError(response, 503, "the phone did not answer in time");
        return;
    }
    SendReply(response, reply.get());
}

std::string EventText(const char* kind, const std::string& data) {
    return std::string("event: ") + kind + "\ndata: " + data + "\n\n";
}

}  // namespace

PageServer::PageServer(PhoneFeed& feed, CommandInbox& inbox, std::string token)
    : m_feed(feed), m_inbox(inbox), m_server(std::make_unique<httplib::Server>()), m_token(std::move(token)) {
    m_server->new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
    m_server->set_payload_max_length(kMaxBodyBytes);
    m_server->set_read_timeout(kReadTimeout);
    m_server->set_write_timeout(kWriteTimeout);
    m_server->set_keep_alive_timeout(kKeepAliveSeconds);
    // The event stream's small writes go out at once, not held back for the
    // page's acknowledgement of the one before.
    m_server->set_tcp_nodelay(true);
    _Routes();
}

PageServer::~PageServer() { Stop(); }

int PageServer::Bind(const std::string& address, int port, std::string* error) {
    const int bound = port == 0 ? m_server->bind_to_any_port(address)
                                : (m_server->bind_to_port(address, port) ? port : -1);
    if (bound < 0) {
        *error = "cannot listen on " + address + ":" + std::to_string(port);
        return bound;
    }
    m_allowedHosts = AllowedHostsFor(address, bound);
    m_cookieName = "qvsim-token-" + std::to_string(bound);
    return bound;
}

void PageServer::Start() {
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
}

void PageServer::Stop() {
    m_server->stop();
    if (m_thread.joinable()) m_thread.join();
}

void PageServer::_Routes() {
    httplib::Server& server = *m_server;
    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        return _Admit(request, response) ? httplib::Server::HandlerResponse::Unhandled
                                         : httplib::Server::HandlerResponse::Handled;
    });
    server.set_post_routing_handler([](const httplib::Request&, httplib::Response& response) {
        response.set_header("Cache-Control", "no-store");
        response.set_header("X-Content-Type-Options", "nosniff");
    });
    server.set_error_handler([](const httplib::Request& request, httplib::Response& response) {
        if (!response.body.empty()) return;
        if (response.status == 404)
            SendError(response, 404, "no such page: " + request.path);
        else if (response.status == 413)
            SendError(response, 413, "the body is larger than " + std::to_string(kMaxBodyBytes) + " bytes");
        else
            SendError(response, response.status, "bad request");
    });
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            SendError(response, 500, "the server failed to answer");
        });

    server.Get("/state", [this](const httplib::Request&, httplib::Response& response) {
        PageRequest page;
        page.kind = PageRequest::Kind::State;
        Await(m_inbox.Submit(std::move(page)), response);
    });
    server.Get("/lines", [this](const httplib::Request& request, httplib::Response& response) {
        _OnLines(request, response);
    });
    server.Get("/events", [this](const httplib::Request& request, httplib::Response& response) {
        _OnEvents(request, response);
    });
    server.Post("/command", [this](const httplib::Request& request, httplib::Response& response) {
        _OnCommand(request, response);
    });
    server.Post("/clock", [this](const httplib::Request& request, httplib::Response& response) {
        _OnClock(request, response);
    });
    server.Post("/interrupt", [this](const httplib::Request& request, httplib::Response& response) {
        json body;
        if (!ParseBody(request, response, &body)) return;
        m_inbox.RequestInterrupt();
        response.set_content(Dump(json{{"ok", true}}), kJson);
    });
    for (const char* path : {"/command", "/clock", "/interrupt"})
        server.Get(path, [](const httplib::Request&, httplib::Response& response) {
            SendError(response, 405, "use POST with a JSON body");
        });
    server.Get(R"(/[^/]*)", [](const httplib::Request& request, httplib::Response& response) {
        const WebAsset* asset = FindWebAsset(request.path);
        if (asset == nullptr) {
            SendError(response, 404, "no such page: " + request.path);
            return;
        }
        response.set_content(std::string(asset->data), std::string(asset->contentType).c_str());
        if (asset->contentType.rfind("text/html", 0) == 0) response.set_header("Content-Security-Policy", kPagePolicy);
    });
}

bool PageServer::_IsAllowedHost(const std::string& host) const {
    return IsAllowedHost(m_allowedHosts, host);
}

bool PageServer::_Admit(const httplib::Request& request, httplib::Response& response) const {
    const std::string host = request.get_header_value("Host");
    if (!_IsAllowedHost(host)) {
        SendError(response, 403, "this server answers to its own address only, not to \"" + host + "\"");
        return false;
    }
    // A browser names the page a request comes from: it must be one of
    // this server's own, whatever Host the request carries.
    const std::string origin = request.get_header_value("Origin");
    const std::string scheme = "http://";
    if (!origin.empty() && (origin.rfind(scheme, 0) != 0 || !_IsAllowedHost(origin.substr(scheme.size())))) {
        SendError(response, 403, "requests from " + origin + " are not taken");
        return false;
    }
    const bool byQuery = TokenMatches(m_token, request.get_param_value("token"));
    if (byQuery) {
        // The page loaded from the printed address keeps the token for
        // its own later requests; no script can read it.
        response.set_header("Set-Cookie", m_cookieName + "=" + m_token + "; Path=/; HttpOnly; SameSite=Strict");
        return true;
    }
    if (TokenMatches(m_token, TokenFromAuthorization(request.get_header_value("Authorization"))) ||
        TokenMatches(m_token, CookieValue(request.get_header_value("Cookie"), m_cookieName)))
        return true;
    // The page's own files hold nothing of the phone.
    if (request.method == "GET" && FindWebAsset(request.path) != nullptr) return true;
    SendError(response, 403, "this server wants its token: open the address qvsim printed (with ?token=...)");
    return false;
}

void PageServer::_OnCommand(const httplib::Request& request, httplib::Response& response) {
    json body;
    if (!ParseBody(request, response, &body)) return;
    const auto command = body.find("command");
    if (command == body.end() || !command->is_string()) {
        SendError(response, 400, "want {\"command\": \"LINE\"}");
        return;
    }
    PageRequest page;
    page.kind = PageRequest::Kind::Command;
    page.line = command->get<std::string>();
    if (page.line.size() > kMaxLineLength) {
        SendError(response, 400, "the command is longer than " + std::to_string(kMaxLineLength) + " bytes");
        return;
    }
    // One line: a line break would hand the command table a second command.
    if (page.line.find_first_of("\r\n") != std::string::npos) {
        SendError(response, 400, "the command must be one line");
        return;
    }
    Await(m_inbox.Submit(std::move(page)), response);
}

void PageServer::_OnClock(const httplib::Request& request, httplib::Response& response) {
    json body;
    if (!ParseBody(request, response, &body)) return;
    PageRequest page;
    const auto rate = body.find("rate");
    const auto advance = body.find("advance");
    if (rate != body.end() && advance == body.end() && rate->is_number_unsigned()) {
        page.kind = PageRequest::Kind::Pace;
        page.rate = rate->get<uint64_t>() > 1000000 ? 1000000u : static_cast<unsigned>(rate->get<uint64_t>());
    } else if (advance != body.end() && rate == body.end() && *advance == "next") {
        page.kind = PageRequest::Kind::NextDue;
    } else {
        SendError(response, 400, "want {\"rate\": N} (0 paused, 1 real time, 60, 3600) or {\"advance\": \"next\"}");
        return;
    }
    Await(m_inbox.Submit(std::move(page)), response);
}

namespace {

// A count from the query (?NAME=N), at most limit; fallback when absent.
// False, with a 400 sent, when it is there but not a number.
bool QueryCount(const httplib::Request& request, httplib::Response& response, const char* name, uint64_t limit,
                uint64_t fallback, uint64_t* count) {
    *count = fallback;
    if (!request.has_param(name)) return true;
    const std::string text = request.get_param_value(name);
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) {
        SendError(response, 400, std::string(name) + " must be a whole number, not \"" + text + "\"");
        return false;
    }
    *count = std::min<uint64_t>(std::stoull(text), limit);
    return true;
}

json LineJson(const PhoneFeed::Line& line) { return {{"n", line.number}, {"text", line.text}, {"error", line.error}}; }

}  // namespace

void PageServer::_OnLines(const httplib::Request& request, httplib::Response& response) {
    uint64_t before, count;
    if (!QueryCount(request, response, "before", UINT64_MAX, UINT64_MAX, &before) ||
        !QueryCount(request, response, "count", kMaxLinesAsked, 200, &count))
        return;
    uint64_t firstKept;
    json lines = json::array();
    for (const PhoneFeed::Line& line : m_feed.LinesBefore(before, count, &firstKept)) lines.push_back(LineJson(line));
    response.set_content(Dump(json{{"first", firstKept}, {"lines", lines}}), kJson);
}

void PageServer::_OnEvents(const httplib::Request& request, httplib::Response& response) {
    uint64_t tail;
    if (!QueryCount(request, response, "tail", UINT64_MAX, UINT64_MAX, &tail)) return;
    if (++m_eventStreams > kMaxEventStreams) {
        --m_eventStreams;
        SendError(response, 503, "too many pages are open");
        return;
    }
    struct Cursor {
        uint64_t lastLine = 0;
        uint64_t stateVersion = 0;
    };
    auto cursor = std::make_shared<Cursor>();
    // With ?tail=N only the last N lines printed so far come first.
    const uint64_t printed = m_feed.NextLineNumber() - 1;
    if (tail < printed) cursor->lastLine = printed - tail;
    m_feed.Watch(+1);
    response.set_chunked_content_provider(
        "text/event-stream",
        [this, cursor](size_t, httplib::DataSink& sink) {
            // The lines come a bounded piece at a time: a stream never holds
            // a copy of the whole kept log.
            const PhoneFeed::News news = m_feed.WaitForNews(cursor->lastLine, cursor->stateVersion, kKeepAlive);
            if (news.closed) {
                sink.done();
                return false;
            }
            // The state first, so that a page draws the phone before it
            // reads the history. Its text is shared by every stream and
            // written as it is.
            if (news.state != nullptr) {
                const std::string head = "event: state\ndata: ";
                if (!sink.write(head.data(), head.size()) || !sink.write(news.state->data(), news.state->size()) ||
                    !sink.write("\n\n", 2))
                    return false;
            }
            cursor->stateVersion = news.stateVersion;
            std::string text;
            for (const PhoneFeed::Line& line : news.lines) {
                text += EventText("line", Dump(LineJson(line)));
                cursor->lastLine = line.number;
            }
            if (news.state == nullptr && text.empty()) text = ": still here\n\n";
            return text.empty() || sink.write(text.data(), text.size());
        },
        [this](bool) {
            m_feed.Watch(-1);
            --m_eventStreams;
        });
}

}  // namespace qvsim
