// HttpReadFile against real servers on loopback: nginx for ordinary files, the
// scripted server for replies nginx will not make, and a port whose packets are
// dropped for a host that is not there.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "remote/content_addresses.h"
#include "remote/content_fetch.h"
#include "remote/http_read_file.h"
#include "tests/support/content_server.h"
#include "tests/support/fatal_end.h"
#include "tests/support/network_delay.h"
#include "tests/support/scripted_server.h"
#include "tests/support/tcp_sockets.h"

namespace vantelo::test {
namespace {

std::string Body(const ByteString& b) { return std::string(b.data() ? b.data() : "", b.size()); }

TEST(HttpReadFile, TheRequestReachesTheServerByteForByte) {
    ScriptedServer server([](int fd, const std::string&) { ScriptedServer::Send(fd, Reply("200 OK", "", "x")); });
    const std::string address = server.Address("/eyy/1.txt?a=1&b=%20#fragment");
    EXPECT_EQ(Body(HttpReadFile(address.c_str(), kAddressLimit)), "x");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0], "GET /eyy/1.txt?a=1&b=%20 HTTP/1.0\r\n"
                                    "Host: 127.0.0.1:" +
                                        std::to_string(server.port()) +
                                        "\r\n"
                                        "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n"
                                        "Accept: */*\r\n"
                                        "\r\n");
}

struct ReplyCase {
    const char* name;
    std::string reply;   // what the server sends, then it closes
    std::string body;    // what HttpReadFile gives
    bool reset = false;  // close with a reset instead of a FIN
};
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class Replies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(Replies, GiveTheBodyAsSentAndLeaveNoConnectionOpen) {
    const ReplyCase& c = GetParam();
    ScriptedServer server([&](int fd, const std::string&) {
        ScriptedServer::Send(fd, c.reply);
        if (c.reset) ScriptedServer::Reset(fd);
    });
    ByteString body = HttpReadFile(server.Address("/f.txt").c_str(), kAddressLimit);
    EXPECT_EQ(Body(body), c.body);
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(ClientConnectionsTo(server.port()), 0) << "a connection was left open";
}

const std::string kLong(250000, 'L');

INSTANTIATE_TEST_SUITE_P(
    Kinds, Replies,
    ::testing::Values(
        ReplyCase{"NoContentLength", Reply("200 OK", "", kLong), kLong},
        ReplyCase{"ContentLengthShorterThanBody", Reply("200 OK", "Content-Length: 3\r\n", "abcdef"), "abcdef"},
        ReplyCase{"ContentLengthLongerThanBody", Reply("200 OK", "Content-Length: 100\r\n", "abc"), "abc"},
        ReplyCase{"ContentLengthOfPartOfALongBody", Reply("200 OK", "Content-Length: 102399\r\n", kLong), kLong},
        ReplyCase{"ContentLengthHuge", Reply("200 OK", "Content-Length: 18446744073709551616\r\n", "big"), "big"},
        ReplyCase{"ContentLengthNegative", Reply("200 OK", "Content-Length: -5\r\n", "neg"), "neg"},
        ReplyCase{"ContentLengthNotANumber", Reply("200 OK", "Content-Length: abc\r\n", "nan"), "nan"},
        ReplyCase{"EmptyFile", Reply("200 OK", "Content-Length: 0\r\n", ""), ""},
        ReplyCase{"ServerError", Reply("500 Internal Server Error", "Content-Length: 4\r\n", "oops"), "oops"},
        ReplyCase{"NotFoundPage", Reply("404 Not Found", "", "<html>404</html>"), "<html>404</html>"},
        ReplyCase{"ZeroBytesKept", Reply("200 OK", "", std::string("ab\0cd", 5)), std::string("ab\0cd", 5)},
        ReplyCase{"ResetMidBody", Reply("200 OK", "Content-Length: 1000\r\n", "part"), "part", true},
        ReplyCase{"ChunkedBrokenMidChunk", Reply("200 OK", "Transfer-Encoding: chunked\r\n", "5\r\nhello\r\n9\r\nwor"),
                  "hellowor"},
        ReplyCase{"GarbageInsteadOfStatusLine", "garbage garbage\r\n\r\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HttpReadFile, RedirectsAreFollowedToHttpOnly) {
    ScriptedServer server([](int fd, const std::string& request) {
        if (request.starts_with("GET /from "))
            ScriptedServer::Send(fd, Reply("302 Found", "Location: /to\r\n", "moved"));
        else if (request.starts_with("GET /to ")) ScriptedServer::Send(fd, Reply("200 OK", "", "arrived"));
        else if (request.starts_with("GET /file "))
            ScriptedServer::Send(fd, Reply("302 Found", "Location: file:///etc/passwd\r\n", "no"));
        else if (request.starts_with("GET /loop "))
            ScriptedServer::Send(fd, Reply("302 Found", "Location: /loop\r\n", "again"));
    });
    EXPECT_EQ(Body(HttpReadFile(server.Address("/from").c_str(), kAddressLimit)), "arrived");
    EXPECT_EQ(Body(HttpReadFile(server.Address("/file").c_str(), kAddressLimit)), "");
    EXPECT_EQ(Body(HttpReadFile(server.Address("/loop").c_str(), kAddressLimit)), "");
}

// Addresses that give the empty byte string. A listening server stands at the
// port that "PORT" names: whether the fetch reached it is seen there.
struct FailureCase {
    const char* name;
    std::string address;
    bool reachesServer;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class Failures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(Failures, GiveTheEmptyByteString) {
    ScriptedServer server([](int fd, const std::string&) { ScriptedServer::Reset(fd); });
    std::string address = GetParam().address;
    if (const std::size_t at = address.find("PORT"); at != std::string::npos)
        address.replace(at, 4, std::to_string(server.port()));
    EXPECT_TRUE(HttpReadFile(address.c_str(), kAddressLimit).empty());
    EXPECT_EQ(server.Requests().size(), GetParam().reachesServer ? 1u : 0u);
}

// libcurl takes any name under .localhost for loopback: a long host name that
// got through would reach the server.
std::string LongLocalHost(std::size_t length) {  // 194 characters or more, no label longer than 63
    std::string rest;
    for (int i = 0; i < 3; ++i) rest += std::string(60, 'h') + ".";
    rest += "localhost";
    return std::string(length - rest.size() - 1, 'h') + "." + rest;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Failures,
    ::testing::Values(FailureCase{"Empty", "", false},
                      FailureCase{"NotAnAddress", "not an address 127.0.0.1:PORT", false},
                      FailureCase{"OtherScheme", "ftp://127.0.0.1:PORT/eyy/1.txt", false},
                      FailureCase{"FileScheme", "file:///etc/hostname", false},
                      FailureCase{"HostTooLong", "http://" + LongLocalHost(256) + ":PORT/x", false},
                      FailureCase{"PathTooLong", "http://127.0.0.1:PORT/" + std::string(2047, 'p'), false},
                      FailureCase{"UserTooLong", "http://" + std::string(128, 'u') + "@127.0.0.1:PORT/x", false},
                      FailureCase{"PasswordTooLong", "http://u:" + std::string(128, 'w') + "@127.0.0.1:PORT/x", false},
                      FailureCase{"HostDoesNotResolve", "http://nowhere.invalid/eyy/1.txt", false},
                      FailureCase{"ConnectionRefused", "http://127.0.0.1:1/eyy/1.txt", false},
                      // The longest of each that still goes out, and the server resets it.
                      FailureCase{"LongestHost", "http://" + LongLocalHost(255) + ":PORT/x", true},
                      FailureCase{"LongestPath", "http://127.0.0.1:PORT/" + std::string(2046, 'p'), true},
                      FailureCase{"LongestUserAndPassword",
                                  "http://" + std::string(127, 'u') + ":" + std::string(127, 'w') + "@127.0.0.1:PORT/x",
                                  true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HttpReadFile, ANullAddressGivesTheEmptyByteString) { EXPECT_TRUE(HttpReadFile(nullptr, kAddressLimit).empty()); }

TEST(HttpReadFile, AServerThatComesAndGoesNeedsNoReset) {
    ContentServer nginx(8080);
    nginx.Put("/eyy/1.txt", "one");
    const std::string address = nginx.Base() + "/eyy/1.txt";
    EXPECT_TRUE(HttpReadFile(address.c_str(), kAddressLimit).empty());  // not there yet
    nginx.Start();
    EXPECT_EQ(Body(HttpReadFile(address.c_str(), kAddressLimit)), "one");
    nginx.Stop();
    EXPECT_TRUE(HttpReadFile(address.c_str(), kAddressLimit).empty());
    nginx.Start();
    EXPECT_EQ(Body(HttpReadFile(address.c_str(), kAddressLimit)), "one");
    EXPECT_EQ(nginx.Requests(), (std::vector<std::string>{"GET /eyy/1.txt HTTP/1.0", "GET /eyy/1.txt HTTP/1.0"}));
}

TEST(HttpReadFile, AStallEndsWithTheBytesSoFar) {
    ScriptedServer server([](int fd, const std::string&) {
        ScriptedServer::Send(fd, Reply("200 OK", "Content-Length: 100\r\n", "first"));
        std::this_thread::sleep_for(std::chrono::seconds(33));  // nothing more
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Body(HttpReadFile(server.Address("/slow").c_str(), kAddressLimit)), "first");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::seconds(29));
    EXPECT_LT(took, std::chrono::seconds(33));
}

// A host that answers nothing (every packet to its port dropped, so no reset
// either): the connection is given up after the 10 s connect time-out, with
// the empty text and a time-out as the reason, long before the stall's 30 s.
TEST(ContentFetchTimeOuts, AConnectionNotMadeIsGivenUpAfterTenSecondsWithTheEmptyText) {
    DroppedPort dropped(8081);
    ASSERT_TRUE(dropped.ok());
    struct Wait {
        std::mutex mutex;
        std::condition_variable ended;
    };
    auto wait = std::make_shared<Wait>();  // the fetch thread may call after the test has gone on
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<ContentFetch> fetch =
        ContentFetch::Start({"http://127.0.0.1:8081/eyy/1wangzhi.txt"}, std::nullopt, [wait] {
            std::lock_guard lock(wait->mutex);
            wait->ended.notify_all();
        });
    {
        std::unique_lock lock(wait->mutex);
        ASSERT_TRUE(wait->ended.wait_for(lock, std::chrono::seconds(70), [&] { return fetch->Done(); }));
    }
    const auto took = std::chrono::steady_clock::now() - start;
    const std::vector<FetchResult> results = fetch->TakeResults();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(Body(results[0].body), "");
    EXPECT_EQ(results[0].failure, FetchFailure::TimedOut);
    EXPECT_GE(took, std::chrono::seconds(9)) << "given up before the time-out";
    EXPECT_LT(took, std::chrono::seconds(20)) << "not given up at the time-out";
}

TEST(HttpReadFile, A256MiBBodyArrivesWhole) {
    ContentServer nginx(8080);
    std::string big(256u << 20, '\0');
    for (std::size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>('a' + (i / 4096) % 26);
    nginx.Put("/big.bin", big);
    nginx.Start();
    ByteString body = HttpReadFile((nginx.Base() + "/big.bin").c_str(), big.size());  // just within
    ASSERT_EQ(body.size(), big.size());
    EXPECT_EQ(std::memcmp(body.data(), big.data(), big.size()), 0);
}

TEST(HttpReadFile, MemoryThatCannotBeHadForTheBodyIsFatal) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs far more address space than the limit leaves";
#endif
    ContentServer nginx(8080);
    nginx.Put("/huge.bin", std::string(600u << 20, 'h'));
    nginx.Start();
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(err[1], 2);
        rlimit limit{512u << 20, 512u << 20};
        setrlimit(RLIMIT_AS, &limit);
        HttpReadFile((nginx.Base() + "/huge.bin").c_str(), 600u << 20);  // no limit short of the body
        _exit(0);
    }
    close(err[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    int status = 0;
    waitpid(child, &status, 0);
    ExpectOutOfMemoryEnd(status, text);
}

}  // namespace
}  // namespace vantelo::test
