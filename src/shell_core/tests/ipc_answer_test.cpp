/*
 * Checks how command answers become a status, a content type and a body, and which callers and
 * addresses are let through. The first tests cover the answer forms and the refusal of calls from
 * foreign pages. The last two cover the list of origins the HTTP service may reach and the page's
 * content policy, which must agree that some hosts are reached by the service alone.
 */
#include "shell_core/ipc_answer.h"
#include "shell_core/web_origins.h"

#include <gtest/gtest.h>

using namespace voltane::commands;
using namespace voltane::shell;

namespace {

// Turns the body bytes into a string so that they can be compared with expected text.
std::string text(const IpcAnswer &answer) {
    return {answer.body.begin(), answer.body.end()};
}

TEST(IpcAnswer, EachAnswerFormHasItsStatusAndType) {
    // "b" stays before "a": the body keeps the order in which members were added instead of
    // sorting them.
    auto json = to_ipc_answer(JsonAnswer{{{"b", 1}, {"a", 2}}});
    EXPECT_EQ(json.status, 200);
    EXPECT_EQ(json.content_type, "application/json");
    EXPECT_EQ(text(json), R"({"b":1,"a":2})");

    auto bytes = to_ipc_answer(BytesAnswer{{0, 1, 2}});
    EXPECT_EQ(bytes.status, 200);
    EXPECT_EQ(bytes.content_type, "application/octet-stream");
    EXPECT_EQ(bytes.body, (std::vector<std::uint8_t>{0, 1, 2}));

    // The frame starts with the JSON length in four bytes, lowest first, then the JSON, then the
    // raw bytes. {"k":1} is 7 characters, so the body is 7,0,0,0, the text and the single byte 9:
    // 4 + 7 + 1 = 12 bytes.
    auto framed = to_ipc_answer(FramedAnswer{{{"k", 1}}, {9}});
    EXPECT_EQ(framed.content_type, "application/octet-stream");
    EXPECT_EQ(framed.body,
              (std::vector<std::uint8_t>{7, 0, 0, 0, '{', '"', 'k', '"', ':', '1', '}', 9}));

    // Both error forms answer 400, so the content type is what tells a plain message from a
    // structured one.
    auto plain = to_ipc_answer(TextError{"Failed to read file 'x': gone"});
    EXPECT_EQ(plain.status, 400);
    EXPECT_EQ(plain.content_type, "text/plain");
    EXPECT_EQ(text(plain), "Failed to read file 'x': gone");

    auto structured = to_ipc_answer(JsonError{{{"code", "no-signal"}, {"detail", "silence"}}});
    EXPECT_EQ(structured.status, 400);
    EXPECT_EQ(structured.content_type, "application/json");
    EXPECT_EQ(text(structured), R"({"code":"no-signal","detail":"silence"})");
}

TEST(IpcAnswer, OnlyTheMainViewOnItsOwnOriginMayCall) {
    // An empty result means the call may go on.
    EXPECT_FALSE(refuse_caller("po32_render_kit", "voltane://localhost", true,
                               "voltane://localhost/index.html"));
    // Each case breaks a condition of the accepted call above: the caller's origin, the main view,
    // or the page that view currently shows.
    struct Case {
        const char *origin;
        bool main_view;
        const char *uri;
    } refused[] = {
        {"null", true, "voltane://localhost/index.html"}, // a sandboxed frame inside our page
        {"http://127.0.0.1:8000", true,
         "voltane://localhost/index.html"},                               // a frame of another site
        {"voltane://localhost", false, "voltane://localhost/index.html"}, // another view
        {"voltane://localhost", true, "https://example.com/"}, // the main view navigated away
        {"", true, "voltane://localhost/index.html"},          // no origin at all
        {"voltane://localhost.evil", true, "voltane://localhost.evil/index.html"},
    };
    for (const auto &c : refused) {
        auto refusal = refuse_caller("read_file_bytes", c.origin, c.main_view, c.uri);
        // An ASSERT, since the lines below dereference the refusal.
        ASSERT_TRUE(refusal) << c.origin << " " << c.uri;
        EXPECT_EQ(refusal->status, 403);
        EXPECT_EQ(text(*refusal), "command `read_file_bytes` is not allowed from this page");
    }
}

// Scheme and host match without regard to case, and ":443" equals no port because it is the
// default for https, while ":8443" is another origin. An allowed name in the query, before an '@'
// or at the start of a longer host does not count.
TEST(WebOrigins, HttpAllowListMatchesWholeOrigins) {
    const std::pair<const char *, bool> cases[] = {
        {"https://voltane.app/api/items?page=2", true},
        {"https://network.voltane.app", true},
        {"HTTPS://Downloads.Voltane.App/latest.json", true},
        {"https://teenage.engineering:443/products/po-32", true},
        {"http://voltane.app/", false},           // not TLS
        {"https://voltane.app.evil.com/", false}, // a longer host
        {"https://evil.com/?https://voltane.app", false},
        {"https://voltane.app@evil.com/", false}, // user information hiding the host
        {"https://voltane.app:8443/", false},
        {"voltane.app", false},
    };
    for (auto [url, allowed] : cases)
        EXPECT_EQ(http_origin_allowed(url), allowed) << url;
}

TEST(WebOrigins, ContentPolicyLetsThePageReachOnlyTheListedPlaces) {
    // The checks look for fragments of the policy text, so the order of sources inside a directive
    // matters too.
    const std::string policy = content_security_policy();
    EXPECT_NE(
        policy.find("default-src 'self' blob: data: filesystem: ws: wss: voltane: 'unsafe-inline'"),
        std::string::npos);
    EXPECT_NE(policy.find("img-src 'self' voltane: data: blob: https:"), std::string::npos);
    EXPECT_NE(policy.find("connect-src 'self' ipc: ipc://localhost https://events.voltane.app"),
              std::string::npos);
    // Listing this host would let the page connect to it directly, though http_origin_allowed
    // accepts it.
    EXPECT_EQ(policy.find("network.voltane.app"),
              std::string::npos); // fetched through the HTTP service only
}

} // namespace
