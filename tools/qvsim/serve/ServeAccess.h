// Who may use a running qvsim --serve. Two checks on every request, made by
// PageServer before any route runs:
// - the Host (and the Origin, when the browser names one) must be one of the
//   names the bound address answers to, so that a page elsewhere cannot
//   reach the phone under a name of its own that resolves here (DNS
//   rebinding);
// - the request must carry the run's token, made at random at each start
//   and printed in the address qvsim shows: as the `token` query parameter,
//   as the header "Authorization: Token TOKEN", or as the cookie the page
//   gets with its first load. Only the page's own files go without it.
// The parts are free functions so that a test can try them without sockets.
#pragma once

#include <string>
#include <vector>

namespace qvsim {

// A fresh token: 48 hexadecimal digits from the system's random source.
std::string MakeServeToken();

// The Host header values ("NAME:PORT", lower case, IPv6 in brackets; also
// "NAME" alone on port 80) a server bound to address:port answers to: the
// address itself and the names it has. A loopback address adds "localhost"
// where that is the same address; a wildcard (0.0.0.0, ::) adds the loopback
// names, this machine's host name and every address of its interfaces; a
// host name adds the addresses it resolves to.
std::vector<std::string> AllowedHostsFor(const std::string& address, int port);

// True when a Host header value (any case) is one of allowed, as AllowedHostsFor gives them.
bool IsAllowedHost(const std::vector<std::string>& allowed, const std::string& host);

// True when every address that address stands for is a loopback one (no
// other machine can connect).
bool IsLoopbackOnly(const std::string& address);

// Token comparison that takes as long whatever the text given.
bool TokenMatches(const std::string& token, const std::string& given);

// The token a request carries in the header "Authorization: Token TOKEN",
// or empty.
std::string TokenFromAuthorization(const std::string& header);

// The value of the cookie name in a Cookie header, or empty.
std::string CookieValue(const std::string& header, const std::string& name);

}  // namespace qvsim
