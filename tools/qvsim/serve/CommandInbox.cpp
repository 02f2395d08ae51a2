/*
 * A mutex-guarded queue passes requests from submitting threads to one taker, oldest first, and a
 * promise inside each carries the answer back.
 */
#include "serve/CommandInbox.h"

#include <nlohmann/json.hpp>

namespace qvsim {

PageReply ErrorReply(int status, const std::string& message) {
    nlohmann::json body = {{"error", message}};
    // Bytes that are not valid UTF-8 become U+FFFD; the default handler would throw.
    return {status, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

std::future<PageReply> CommandInbox::Submit(PageRequest request) {
    // Taken before the move below, which carries the promise into the queue.
    std::future<PageReply> reply = request.reply.get_future();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_closed) {
            m_requests.push_back(std::move(request));
            m_arrived.notify_one();
            return reply;
        }
    }
    request.reply.set_value(ErrorReply(503, "the phone is shutting down"));
    return reply;
}

std::optional<PageRequest> CommandInbox::Take(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate is checked under the lock, so a request queued earlier returns at once and a
    // spurious wake-up does not.
    m_arrived.wait_for(lock, timeout, [this] { return !m_requests.empty(); });
    if (m_requests.empty()) return std::nullopt;
    PageRequest request = std::move(m_requests.front());
    m_requests.pop_front();
    return request;
}

void CommandInbox::Close() {
    std::deque<PageRequest> refused;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
        // Emptied under the same lock that sets m_closed, so each request is either refused here
        // or by Submit.
        refused.swap(m_requests);
    }
    for (PageRequest& request : refused) request.reply.set_value(ErrorReply(503, "the phone is shutting down"));
}

}  // namespace qvsim
