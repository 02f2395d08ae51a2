/*
 * Works out which Host values a server answers to, and makes, extracts and compares the run's
 * token. AllowedHostsFor turns the bound address into numeric forms through Resolve and
 * NumericText, gathers them without duplicates through Add, and appends the port. IsAllowedHost
 * then only looks a folded header value up in that list. Nothing is kept between calls, so the
 * caller holds both the list and the token.
 */
#include "serve/ServeAccess.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "text/AsciiCase.h"

namespace qvsim {

namespace {

// The address in the form a Host header carries it: IPv6 in brackets.
std::string HostForm(const std::string& name) {
    return name.find(':') != std::string::npos ? "[" + name + "]" : name;
}

// Empty for a family other than IPv4 and IPv6; Resolve and Add both drop an empty text, so callers
// need not look at the family first.
std::string NumericText(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    else if (address->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    return text;
}

// The numeric addresses a name stands for (itself, when it is numeric).
std::vector<std::string> Resolve(const std::string& name) {
    std::vector<std::string> found;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // One socket type, or getaddrinfo would list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    // A name that does not resolve gives an empty list, not an error: AllowedHostsFor then keeps
    // the bare name, and IsLoopbackOnly answers false.
    if (getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0) return found;
    for (addrinfo* entry = list; entry; entry = entry->ai_next) {
        const std::string text = NumericText(entry->ai_addr);
        if (!text.empty() && std::find(found.begin(), found.end(), text) == found.end()) found.push_back(text);
    }
    freeaddrinfo(list);
    return found;
}

bool IsWildcard(const std::string& address) { return address == "0.0.0.0" || address == "::"; }

bool IsLoopbackNumeric(const std::string& address) {
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
        // A mapped address holds its IPv4 bytes at 12 to 15, so byte 12 is the first number of the
        // dotted form.
        return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
    }
    return false;
}

// The IPv4 form of an IPv4-mapped IPv6 address ("::ffff:127.0.0.1" ->
// "127.0.0.1"), or empty.
std::string MappedIpv4(const std::string& address) {
    in6_addr v6{};
    if (inet_pton(AF_INET6, address.c_str(), &v6) != 1 || !IN6_IS_ADDR_V4MAPPED(&v6)) return "";
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &v6.s6_addr[12], text, sizeof text);
    return text;
}

// The form stored is the one compared, bracketed and folded, so the same name in another case is
// not added twice.
void Add(std::vector<std::string>* names, const std::string& name) {
    const std::string host = handset::FoldAsciiCase(HostForm(name));
    if (!name.empty() && std::find(names->begin(), names->end(), host) == names->end()) names->push_back(host);
}

void AddNamesOf(std::vector<std::string>* names, const std::string& numeric) {
    Add(names, numeric);
    const std::string mapped = MappedIpv4(numeric);
    if (!mapped.empty()) Add(names, mapped);
    if (numeric == "127.0.0.1" || numeric == "::1" || mapped == "127.0.0.1") Add(names, "localhost");
}

}  // namespace

std::string MakeServeToken() {
    unsigned char bytes[24];
    size_t got = 0;
    // getrandom may deliver fewer bytes than asked, so the loop goes on until all 24 are there. An
    // error throws, so no token is ever made from a partly filled buffer.
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n <= 0) throw std::runtime_error("no random source for the token");
        got += static_cast<size_t>(n);
    }
    std::string token;
    // Two digits and the terminating NUL; 24 bytes make 48 digits.
    char digits[3];
    for (unsigned char byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        token += digits;
    }
    return token;
}

// Only host is folded here: the entries of allowed must be lower case already, or they never
// match.
bool IsAllowedHost(const std::vector<std::string>& allowed, const std::string& host) {
    return std::find(allowed.begin(), allowed.end(), handset::FoldAsciiCase(host)) != allowed.end();
}

std::vector<std::string> AllowedHostsFor(const std::string& address, int port) {
    std::vector<std::string> names;
    const std::string bound = handset::FoldAsciiCase(address);
    if (IsWildcard(bound)) {
        Add(&names, bound);
        for (const char* loopback : {"127.0.0.1", "::1"}) AddNamesOf(&names, loopback);
        // Zeroed, and filled to one byte less than its size, so the name ends in a NUL even if it
        // is cut short.
        char hostName[256] = {};
        if (gethostname(hostName, sizeof hostName - 1) == 0) Add(&names, hostName);
        ifaddrs* interfaces = nullptr;
        if (getifaddrs(&interfaces) == 0) {
            // An interface can be listed without an address, hence the null test before its text
            // is taken.
            for (ifaddrs* entry = interfaces; entry; entry = entry->ifa_next)
                if (entry->ifa_addr) AddNamesOf(&names, NumericText(entry->ifa_addr));
            freeifaddrs(interfaces);
        }
    } else {
        const std::vector<std::string> numeric = Resolve(bound);
        // An address that resolves to just itself is added by the loop below. Anything else, such
        // as a host name or a longer spelling of an IPv6 address, is added as given as well.
        const bool isNumeric = numeric.size() == 1 && handset::FoldAsciiCase(numeric[0]) == bound;
        if (!isNumeric) Add(&names, bound);
        for (const std::string& each : numeric) AddNamesOf(&names, each);
    }
    std::vector<std::string> hosts;
    const std::string portText = ":" + std::to_string(port);
    for (const std::string& name : names) {
        hosts.push_back(name + portText);
        // Browsers leave the default port out of the Host header, so on port 80 "localhost" must
        // pass as well as "localhost:80".
        if (port == 80) hosts.push_back(name);
    }
    return hosts;
}

bool IsLoopbackOnly(const std::string& address) {
    if (IsWildcard(address)) return false;
    const std::vector<std::string> numeric = Resolve(address);
    if (numeric.empty()) return false;
    // One address outside loopback is enough to answer false, since a name can stand for several.
    for (const std::string& each : numeric)
        if (!IsLoopbackNumeric(each)) return false;
    return true;
}

// An empty token matches nothing, not even an empty text. The loop gathers the differences of all
// characters instead of stopping at the first, so the time does not tell how many leading
// characters were right; only a wrong length returns early.
bool TokenMatches(const std::string& token, const std::string& given) {
    if (token.empty() || given.size() != token.size()) return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < token.size(); ++i) difference |= static_cast<unsigned char>(token[i] ^ given[i]);
    return difference == 0;
}

// The scheme is compared in any case and with its space; further spaces are skipped, so "TOKEN
// abc" gives "abc". The token itself keeps its case.
std::string TokenFromAuthorization(const std::string& header) {
    const std::string scheme = "token ";
    if (header.size() <= scheme.size() || handset::FoldAsciiCase(header.substr(0, scheme.size())) != scheme) return "";
    const size_t start = header.find_first_not_of(' ', scheme.size());
    return start == std::string::npos ? "" : header.substr(start);
}

// Walks the parts between semicolons; the first cookie of that name wins, and names are
// case-sensitive. In "a=1; token=xyz" the first part ends at 3, the next starts at 5 after the
// space, and "xyz" is returned.
std::string CookieValue(const std::string& header, const std::string& name) {
    size_t at = 0;
    while (at < header.size()) {
        const size_t end = std::min(header.find(';', at), header.size());
        const size_t start = header.find_first_not_of(' ', at);
        // False for a blank part, where the first non-space is the semicolon itself or does not
        // exist.
        if (start < end) {
            const std::string pair = header.substr(start, end - start);
            const size_t equals = pair.find('=');
            // Split at the first equals sign, so a value may contain more of them.
            if (equals != std::string::npos && pair.substr(0, equals) == name) return pair.substr(equals + 1);
        }
        at = end + 1;
    }
    return "";
}

}  // namespace qvsim
