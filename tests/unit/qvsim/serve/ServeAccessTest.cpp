// Who a served phone answers: the names each bind answers to (and no name
// a page elsewhere could point here), and the token in each of its forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "serve/ServeAccess.h"

namespace qvsim {
namespace {

// The list for a bind is built from its address and port, and a request's host must equal one
// entry with its port: on 8080 plain "localhost" and port 8081 are both refused. Letter case does
// not count, and an IPv6 address needs its brackets, so "::1:8080" fails where "[::1]:8080"
// passes.
TEST(ServeAccess, EachBindAnswersToItsOwnNamesOnly) {
    const struct {
        const char* address;
        std::vector<std::string> allowed;
        std::vector<std::string> refused;
    } cases[] = {
        {"127.0.0.1", {"127.0.0.1:8080", "localhost:8080", "LOCALHOST:8080"},
         {"127.0.0.1:8081", "[::1]:8080", "rebound.example:8080", "127.0.0.1", "localhost", "127.0.0.2:8080"}},
        {"127.0.0.2", {"127.0.0.2:8080"}, {"localhost:8080", "127.0.0.1:8080"}},
        {"::1", {"[::1]:8080", "localhost:8080"}, {"::1:8080", "127.0.0.1:8080"}},
        {"::ffff:127.0.0.1", {"[::ffff:127.0.0.1]:8080", "127.0.0.1:8080", "localhost:8080"}, {"rebound.example:8080"}},
        {"localhost", {"localhost:8080", "127.0.0.1:8080"}, {"rebound.example:8080"}},
        {"0.0.0.0", {"0.0.0.0:8080", "127.0.0.1:8080", "localhost:8080"}, {"rebound.example:8080", "0.0.0.0"}},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> hosts = AllowedHostsFor(c.address, 8080);
        for (const std::string& want : c.allowed)
            EXPECT_TRUE(IsAllowedHost(hosts, want)) << c.address << " should answer to " << want;
        for (const std::string& refused : c.refused)
            EXPECT_FALSE(IsAllowedHost(hosts, refused)) << c.address << " should not answer to " << refused;
    }
    // Port 80 is HTTP's default, which clients leave out of the host, so here the bare address
    // must pass, though the same form is refused for 8080.
    EXPECT_TRUE(IsAllowedHost(AllowedHostsFor("127.0.0.1", 80), "127.0.0.1"));
}

TEST(ServeAccess, OnlyLoopbackBindsGoWithoutAWarning) {
    for (const char* quiet : {"127.0.0.1", "127.9.9.9", "::1", "::ffff:127.0.0.1", "localhost"})
        EXPECT_TRUE(IsLoopbackOnly(quiet)) << quiet;
    for (const char* loud : {"0.0.0.0", "::", "192.168.1.20", "::ffff:10.0.0.1", "10.1.2.3"})
        EXPECT_FALSE(IsLoopbackOnly(loud)) << loud;
}

TEST(ServeAccess, TheTokenInEachForm) {
    const std::string token = MakeServeToken();
    EXPECT_EQ(48u, token.size());
    EXPECT_EQ(std::string::npos, token.find_first_not_of("0123456789abcdef"));
    EXPECT_NE(token, MakeServeToken());

    // Only the whole token matches, and an empty one does not match even itself, so an unset token
    // cannot let in a request that carries none.
    EXPECT_TRUE(TokenMatches(token, token));
    EXPECT_FALSE(TokenMatches(token, ""));
    EXPECT_FALSE(TokenMatches(token, token.substr(1)));
    EXPECT_FALSE(TokenMatches(token, token + "0"));
    EXPECT_FALSE(TokenMatches("", ""));

    // The scheme word is read without regard to case and extra spaces are skipped; another scheme
    // or a missing value gives the empty string, which TokenMatches refuses.
    EXPECT_EQ(token, TokenFromAuthorization("Token " + token));
    EXPECT_EQ(token, TokenFromAuthorization("token  " + token));
    EXPECT_EQ("", TokenFromAuthorization("Bearer " + token));
    EXPECT_EQ("", TokenFromAuthorization("Token"));

    // The cookie's name must match in full: "qvsim-token-8080" begins with the name sought but is
    // another cookie.
    EXPECT_EQ("abc", CookieValue("a=1; qvsim-token-80=abc; b=2", "qvsim-token-80"));
    EXPECT_EQ("abc", CookieValue("qvsim-token-80=abc", "qvsim-token-80"));
    EXPECT_EQ("", CookieValue("qvsim-token-8080=abc", "qvsim-token-80"));
    EXPECT_EQ("", CookieValue("", "qvsim-token-80"));
}

}  // namespace
}  // namespace qvsim
