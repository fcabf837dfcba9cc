#include <gtest/gtest.h>

#include "platform/http/curl/Charset.h"
#include "platform/http/curl/ProxyChoice.h"

namespace {

using namespace kr;

TEST(UrlPartsTest, SplitsUrls) {
    EXPECT_EQ(PartsOf("http://Host/x"), (UrlParts{"http", "host", "80"}));
    EXPECT_EQ(PartsOf("HTTPS://host:8443?x=/y"), (UrlParts{"https", "host", "8443"}));
    EXPECT_EQ(PartsOf("http://user:pass@host/"), (UrlParts{"http", "host", "80"}));
    EXPECT_EQ(PartsOf("http://[::1]:81/"), (UrlParts{"http", "::1", "81"}));
    EXPECT_EQ(PartsOf("host/path"), UrlParts());
    EXPECT_EQ(PartsOf(""), UrlParts());
}

/// Where a quick look and the exchange might see different hosts.
TEST(UrlPartsTest, SeesTheHostThatIsTalkedTo) {
    EXPECT_EQ(PartsOf("http://one\\@other/"), (UrlParts{"http", "other", "80"}));
    EXPECT_EQ(PartsOf("http://one:80@other:81/"), (UrlParts{"http", "other", "81"}));
    EXPECT_EQ(PartsOf("http://one#@other/"), (UrlParts{"http", "one", "80"}));
    EXPECT_EQ(PartsOf("http://one?@other/"), (UrlParts{"http", "one", "80"}));
    EXPECT_EQ(PartsOf("http://%6Fne/"), (UrlParts{"http", "one", "80"}));
    for (const char* url : {"http://[::1", "http://user:pa@ss@host/", "http://one two/",
                            "http://one:99999/", "http://one:x/", "http://", "http://?x"})
        EXPECT_EQ(PartsOf(url), UrlParts()) << url;
}

TEST(ProxyForTest, TakesTheSchemesOwnElseTheOneForAll) {
    const UrlParts http{"http", "h", "80"}, https{"https", "h", "443"};
    EXPECT_EQ(ProxyFor(http, "proxy"), "http://proxy:80");
    EXPECT_EQ(ProxyFor(https, "proxy:3128"), "http://proxy:3128");
    EXPECT_EQ(ProxyFor(http, "http=one https=two:81"), "http://one:80");
    EXPECT_EQ(ProxyFor(https, "http=one;HTTPS=two:81"), "http://two:81");
    EXPECT_EQ(ProxyFor(https, "http=one"), "");
    EXPECT_EQ(ProxyFor(https, "https=https://secure:444"), "https://secure:444");
    EXPECT_EQ(ProxyFor(http, "[::1]"), "http://[::1]:80");
    EXPECT_EQ(ProxyFor(http, "[::1]:9"), "http://[::1]:9");
    EXPECT_EQ(ProxyFor(http, "  ;; "), "");
}

TEST(BypassesTest, MatchesWildcardsAndLocalNames) {
    const UrlParts inner{"http", "web.corp.example", "80"}, local{"http", "intranet", "80"};
    EXPECT_TRUE(Bypasses(inner, "*.Corp.example"));
    EXPECT_TRUE(Bypasses(inner, "other;web.corp.example"));
    EXPECT_TRUE(Bypasses(inner, "*"));
    EXPECT_TRUE(Bypasses(inner, "w*b*example"));
    EXPECT_FALSE(Bypasses(inner, "corp.example"));
    EXPECT_FALSE(Bypasses(inner, "<local>"));
    EXPECT_TRUE(Bypasses(local, "x;<local>"));
    EXPECT_FALSE(Bypasses(local, ""));
}

TEST(EncodeUrlTest, LeavesWhatMayStand) {
    EXPECT_EQ(EncodeUrl("http://h/a b\t%20'\"|"), "http://h/a%20b%09%20'\"|");
    EXPECT_EQ(EncodeUrl("http://h/\xC3\xA9"), "http://h/%C3%A9");
}

TEST(DecodeBodyTest, GoesByMarkThenCharsetThenLook) {
    EXPECT_EQ(DecodeBody("\xEF\xBB\xBF\xC3\xA9", "text/html; charset=iso-8859-1"), "\xC3\xA9");
    EXPECT_EQ(DecodeBody(std::string_view("\xFF\xFE"
                                          "e\0",
                                          4),
                         ""),
              "e");
    EXPECT_EQ(DecodeBody("\xE9", "text/html; charset=\"ISO-8859-1\""), "\xC3\xA9");
    EXPECT_EQ(DecodeBody("\x82\xA0", "text/html;charset=x-sjis; q=1"), "\xE3\x81\x82");
    EXPECT_EQ(DecodeBody("\xC3\xA9", "text/html"), "\xC3\xA9");
    EXPECT_EQ(DecodeBody("\x80uro", "text/html"), "\xE2\x82\xAC"
                                                  "uro");
    EXPECT_EQ(DecodeBody("\xC3\xA9", "text/html; charset=no-such-set"), "\xC3\xA9");
    EXPECT_EQ(DecodeBody("a\xFFz", "text/html; charset=utf-8"), "a\xEF\xBF\xBDz");
    EXPECT_EQ(DecodeBody("", ""), "");
}

TEST(DecodeBodyTest, WhatIsHostileIsStillText) {
    const std::string replaced = "\xEF\xBF\xBD";
    // above the last character: replaced where UTF-8 is named, another charset where it is guessed
    EXPECT_EQ(DecodeBody("a\xF6\x8A\x9A\x88z", "text/html; charset=utf-8"), "a" + replaced + "z");
    EXPECT_EQ(DecodeBody("\xF4\x8F\xBF\xBF", "; charset=utf-8"), "\xF4\x8F\xBF\xBF");
    EXPECT_EQ(DecodeBody("\xF6\xE9", ""), "\xC3\xB6\xC3\xA9");
    // half a pair doesn't shift what follows, and half a character at the end ends nothing
    EXPECT_EQ(DecodeBody(std::string_view("a\0\x00\xD8z\0", 6), "; charset=UTF-16LE"),
              "a" + replaced + "z");
    EXPECT_EQ(DecodeBody(std::string_view("\xFF\xFE"
                                          "a\0z",
                                          5),
                         ""),
              "a" + replaced);
    // a name that would give the converter orders is none
    EXPECT_EQ(DecodeBody("a\xFFz", "; charset=utf-8//IGNORE"), "a\xC3\xBFz");
    for (const char* name : {"@@", "\xFF\xFE", "-", "''", "utf-8,x"})
        EXPECT_EQ(DecodeBody("a\xFFz", std::string("; charset=") + name), "a\xC3\xBFz") << name;
    // a letter that waits for a mark behind it
    EXPECT_EQ(DecodeBody("\x88\x66", "; charset=big5-hkscs"), "\xC3\x8A");
    EXPECT_EQ(DecodeBody("x\x88", "; charset=big5-hkscs"), "x" + replaced);
}

} // namespace
