// What the client makes of servers that lie, drip, flood, or say nothing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "platform/events/epoll/EpollEvents.h"
#include "platform/http/curl/CurlHttp.h"
#include "tests/platform/http/ScriptedServer.h"

namespace {

using namespace kr;
using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;
using ::testing::HasSubstr;
using ::testing::Not;

using Answer = ScriptedServer::Answer;

class HostilePeersTest : public ::testing::Test {
protected:
    void answer(const Answer& what) {
        server = std::make_unique<ScriptedServer>([what](const std::string&) { return what; });
    }
    std::unique_ptr<WebRequest> open(const std::string& method = "GET", bool async = true) {
        auto request = http->CreateRequest();
        request->SetProxy(ProxySetting::Direct);
        request->SetTimeouts(1000, 1000, 1000, 1000);
        request->Open(method, server->url(), async);
        return request;
    }
    std::unique_ptr<WebRequest> get() {
        auto request = open();
        request->Send();
        request->WaitForResponse(10);
        return request;
    }
    std::unique_ptr<Events> events = MakeEpollEvents();
    std::unique_ptr<HttpProvider> http = MakeCurlHttp(*events, {}, {1 << 20, ""});
    std::unique_ptr<ScriptedServer> server;
};

TEST_F(HostilePeersTest, WhatIsNoAnswerIsToldInWords) {
    const struct {
        Answer answer;
        const char* why;
    } table[] = {
        {{"", true}, "Server returned nothing"},
        {{"\r\n\r\n", true}, "HTTP/0.9"},
        {{"SSH-2.0-OpenSSH_9.2p1\r\n", true}, "HTTP/0.9"},
        {{"HTTP/9.9 200 OK\r\n\r\n", true}, "HTTP"},
        {{"HTTP/1.1 abc OK\r\n\r\n", true}, "HTTP"},
        {{"HTTP/1.1\r\n\r\n", true}, ""},
        {{"HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nhello", true}, "Content-Length"},
        {{"HTTP/1.1 200 OK\r\nContent-Length: many\r\n\r\nhello", true}, "Content-Length"},
        {{"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nshort", true}, "remaining to read"},
        {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nx\r\n", true}, "chunk"},
        {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", true}, ""},
        {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFFF\r\n", true},
         "chunk"},
        {{std::string("HTTP/1.1 200 OK\r\nX: a\0b\r\n\r\n", 27), true}, ""},
        {{"HTTP/1.1 302 Found\r\nLocation: javascript:x\r\nContent-Length: 0\r\n\r\n"}, "refused"},
        {{"HTTP/1.1 302 Found\r\nLocation: http://\r\nContent-Length: 0\r\n\r\n"}, "refused"},
        {{"HTTP/1.1 302 Found\r\nLocation: http://a b/\r\nContent-Length: 0\r\n\r\n"}, ""},
    };
    for (const auto& row : table) {
        answer(row.answer);
        const auto start = Steady::now();
        const auto request = get();
        EXPECT_THAT(request->Failure().value_or("(none)"), HasSubstr(row.why)) << row.answer.bytes;
        EXPECT_NE(request->Failure().value_or(""), "") << row.answer.bytes;
        EXPECT_EQ(request->Status(), 0);
        EXPECT_EQ(request->StatusText() + request->ResponseBody(), "");
        EXPECT_LT(Steady::now() - start, 2s) << row.answer.bytes;
    }
}

TEST_F(HostilePeersTest, OddAnswersAreStillAnswers) {
    const struct {
        const char* bytes;
        int status;
        const char* text;
        const char* body;
    } table[] = {
        {"HTTP/1.1 200\r\nContent-Length: 1\r\n\r\nx", 200, "", "x"},
        {"HTTP/1.0 200 Fine by me\r\n\r\nto the end", 200, "Fine by me", "to the end"},
        {"HTTP/1.1 999 Odd\r\nContent-Length: 0\r\n\r\n", 999, "Odd", ""},
        {"HTTP/1.1 204 None\r\nContent-Length: 5\r\n\r\nhello", 204, "None", ""},
        {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx", 200, "OK",
         "x"},
        // what stands behind the length is no part of it
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nabcdef", 200, "OK", "ab"},
        {"HTTP/1.1 200 OK\nContent-Length: 1\n\nx", 200, "OK", "x"},
        {"HTTP/1.1 302 Found\r\nContent-Length: 1\r\n\r\nx", 302, "Found", "x"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;a=b\r\nx\r\n0\r\nT: u\r\n\r\n",
         200, "OK", "x"},
        {"HTTP/1.1 500 \xFF\xFE\r\nContent-Length: 0\r\n\r\n", 500, "\xFF\xFE", ""},
    };
    for (const auto& row : table) {
        answer({row.bytes, true});
        const auto request = get();
        EXPECT_EQ(request->Failure(), std::nullopt) << row.bytes;
        EXPECT_EQ(request->Status(), row.status) << row.bytes;
        EXPECT_EQ(request->StatusText(), row.text) << row.bytes;
        EXPECT_EQ(request->ResponseBody(), row.body) << row.bytes;
    }
}

TEST_F(HostilePeersTest, FloodsHaveLimits) {
    const std::string head = "HTTP/1.1 200 OK\r\n";
    const struct {
        Answer answer;
        const char* why;
    } table[] = {
        {{head + "\r\n", false, 0, 0, false, std::string(65536, 'x')}, "longer than 1 MB"},
        {{head + "Transfer-Encoding: chunked\r\n\r\n", false, 0, 0, false,
          "1000\r\n" + std::string(4096, 'x') + "\r\n"},
         "longer than 1 MB"},
        {{head + "Content-Length: 99999999999999999999\r\n\r\n", false, 0, 0, false, "xxxxxxxxxx"},
         "longer than 1 MB"},
        {{head, false, 0, 0, false, "X-More: " + std::string(1000, 'x') + "\r\n"},
         "head of the response is too long"},
        {{"", false, 0, 0, false,
          "HTTP/1.1 100 Continue\r\nX: " + std::string(1000, 'x') + "\r\n\r\n"},
         "head of the response is too long"},
        {{head + "X: ", false, 0, 0, false, std::string(10'000, 'x')}, ""},
        {{head + "Transfer-Encoding: chunked\r\n\r\n0\r\n", false, 0, 0, false,
          "T: " + std::string(1000, 'x') + "\r\n"},
         "head of the response is too long"},
    };
    for (const auto& row : table) {
        answer(row.answer);
        const auto start = Steady::now();
        const auto request = get();
        EXPECT_THAT(request->Failure().value_or("(none)"), HasSubstr(row.why));
        EXPECT_NE(request->Failure(), std::nullopt) << row.why;
        EXPECT_LT(Steady::now() - start, 3s) << row.why;
    }
}

TEST_F(HostilePeersTest, ADripIsEndedByWhoeverWaits) {
    answer(
        {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(100, 'd'), false, 0, 50});
    int ticks = 0;
    events->AddTimer(10ms, [&] { ++ticks; });
    auto request = open();
    request->Send();
    EXPECT_FALSE(request->WaitForResponse(1));
    EXPECT_GT(ticks, 50) << "the window stays alive";
    EXPECT_EQ(request->Failure(), std::nullopt) << "something comes: no time-out of its own";
    const auto start = Steady::now();
    request->Abort();
    EXPECT_FALSE(request->WaitForResponse(10));
    EXPECT_LT(Steady::now() - start, 500ms);
    EXPECT_EQ(request->Failure(), "The request was aborted.");
    EXPECT_EQ(request->Status(), 0);
}

TEST_F(HostilePeersTest, ASilentServerEndsASynchronousRequest) {
    answer({"", false, 0, 0, true});
    const auto request = open("GET", false);
    const auto start = Steady::now();
    request->Send();
    EXPECT_LT(Steady::now() - start, 6s); // the three limits of a second each, in turns of one
    EXPECT_GT(Steady::now() - start, 2s);
    EXPECT_EQ(request->Failure(), "The server did not answer in time.");
}

TEST_F(HostilePeersTest, ADripEndsASynchronousRequest) {
    answer(
        {"HTTP/1.1 200 OK\r\nContent-Length: 900\r\n\r\n" + std::string(900, 'd'), false, 0, 50});
    http = MakeCurlHttp(*events, {}, {1 << 20, "", 1s});
    const auto request = open("GET", false);
    const auto start = Steady::now();
    request->Send();
    EXPECT_LT(Steady::now() - start, 4s);
    EXPECT_EQ(request->Failure(), "The server did not answer in time.");
}

TEST_F(HostilePeersTest, ASynchronousRequestMayGoWhileItWaits) {
    answer({"", false, 0, 0, true});
    auto request = open("GET", false);
    events->AddTimer(100ms, [&] { request.reset(); });
    request->Send();
    EXPECT_EQ(request, nullptr);
}

TEST_F(HostilePeersTest, AServerThatDoesNotReadHasALimit) {
    ScriptedServer deaf([](const std::string&) { return Answer{"", false, 0, 0, true}; });
    // its one thread waits for the end of the first request's body, which never comes whole
    auto request = http->CreateRequest();
    request->SetProxy(ProxySetting::Direct);
    request->SetTimeouts(1000, 1000, 1000, 1000);
    request->Open("POST", deaf.url(), true);
    request->Send(std::string(64 << 20, 'b'));
    request->WaitForResponse(4);
    request->Abort();
    EXPECT_NE(request->Failure(), std::nullopt);
}

TEST_F(HostilePeersTest, AnOldResponseDoesNotOutliveARefusedAddress) {
    answer({Ok("first")});
    auto request = get();
    EXPECT_EQ(request->Status(), 200);
    EXPECT_THROW(request->Open("GET", "ftp://host/", true), PlatformError);
    EXPECT_EQ(request->Status(), 0);
    EXPECT_EQ(request->ResponseBody(), "");
    EXPECT_THROW(request->Send(), PlatformError);
}

TEST_F(HostilePeersTest, ARedirectionThatPretendsToStayGetsNoCredentials) {
    ScriptedServer other([](const std::string&) { return Answer{Ok("other")}; });
    for (const char* form :
         {"http://127.0.0.1:%1\\@localhost:%2/", "http://127.0.0.1:%1@localhost:%2/",
          "//localhost:%2/", "http://LOCALHOST:%2/"}) {
        server = std::make_unique<ScriptedServer>([&](const std::string&) {
            std::string target = form;
            const std::string ports[] = {std::to_string(server->port()),
                                         std::to_string(other.port())};
            for (int i = 0; i < 2; ++i)
                if (const size_t at = target.find("%" + std::to_string(i + 1)); at != target.npos)
                    target.replace(at, 2, ports[i]);
            return Answer{"HTTP/1.1 302 Found\r\nLocation: " + target +
                          "\r\nContent-Length: 0\r\n\r\n"};
        });
        const size_t before = other.requests().size();
        auto request = open();
        request->SetRequestHeader("Authorization", "Basic c2VjcmV0");
        request->Send();
        request->WaitForResponse(10);
        for (size_t i = before; i < other.requests().size(); ++i)
            EXPECT_EQ(other.requests()[i].find("c2VjcmV0"), std::string::npos) << form;
    }
    EXPECT_GE(other.requests().size(), 2U) << "some were followed";
}

/// A folded first line belongs to a line that isn't there. After an answer on the same connection
/// it must not be written to what that one left behind.
TEST_F(HostilePeersTest, AFoldedFirstLineHasNothingToFollow) {
    bool folded = false;
    server = std::make_unique<ScriptedServer>([&](const std::string& request) {
        folded = request.find("/folded") != std::string::npos;
        return folded ? Answer{"HTTP/1.1 200 OK\r\n " + std::string(5000, 'f') + "\r\n\r\n", true}
                      : Answer{Ok("x", "text/html", "X-Long: " + std::string(5000, 'l') + "\r\n")};
    });
    for (int i = 0; i < 20; ++i) {
        auto request = get();
        ASSERT_EQ(request->Status(), 200);
        request->Open("GET", server->url("/folded"), true);
        request->Send();
        request->WaitForResponse(10);
        EXPECT_TRUE(folded);
        EXPECT_NE(request->Failure(), std::nullopt) << request->GetAllResponseHeaders();
    }
}

TEST_F(HostilePeersTest, CookiesStayWithinOneRequestObject) {
    server = std::make_unique<ScriptedServer>([](const std::string& request) {
        if (request.find(" /start ") == std::string::npos)
            return Answer{Ok("end")};
        return Answer{"HTTP/1.1 302 Found\r\nLocation: /end\r\nSet-Cookie: a=1; HttpOnly\r\n"
                      "Set-Cookie: b=2\r\nSet-Cookie: c=3; Domain=other.test\r\n"
                      "Content-Length: 0\r\n\r\n"};
    });
    auto request = open();
    request->Open("GET", server->url("/start"), true);
    request->Send();
    ASSERT_TRUE(request->WaitForResponse(10));
    request->Open("GET", server->url("/again"), true);
    request->Send();
    ASSERT_TRUE(request->WaitForResponse(10));
    get();
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 4U);
    for (const std::string& later : {requests[1], requests[2]}) {
        EXPECT_THAT(later, HasSubstr("a=1"));
        EXPECT_THAT(later, HasSubstr("b=2"));
        EXPECT_THAT(later, Not(HasSubstr("c=3"))) << "of another host";
    }
    EXPECT_THAT(requests[3], Not(HasSubstr("Cookie")));
}

/// Any bytes at all: a request ends, one way or the other, and the next one works.
TEST_F(HostilePeersTest, AnyBytesEndInAnAnswerOrAReason) {
    std::mt19937 random(20261121);
    const std::string pieces[] = {"HTTP/1.1 ",
                                  "200",
                                  " OK",
                                  "\r\n",
                                  "\n",
                                  "Content-Length: ",
                                  "7",
                                  "Transfer-Encoding: chunked",
                                  "\r\n\r\n",
                                  "0",
                                  "-1",
                                  "Location: /",
                                  "302",
                                  "401",
                                  "WWW-Authenticate: Negotiate x",
                                  ":",
                                  " ",
                                  "\t",
                                  std::string(1, '\0'),
                                  "\xFF",
                                  "Set-Cookie: a=b; Domain=.",
                                  "Content-Encoding: gzip",
                                  "100",
                                  std::string(5000, 'x')};
    for (int i = 0; i < 150; ++i) {
        std::string bytes = i % 3 == 0 ? "" : "HTTP/1.1 200 OK\r\n";
        for (unsigned n = random() % 12; n > 0; --n)
            bytes += pieces[random() % std::size(pieces)];
        answer({bytes, true});
        const auto request = get();
        EXPECT_NE(request->Status() == 0, request->Failure() == std::nullopt) << bytes;
    }
    answer({Ok("after it all")});
    EXPECT_EQ(get()->ResponseText(), "after it all");
}

} // namespace
