// THttpDownload against a real HTTP server on loopback: the success rule, the request on the
// wire, the URL split, the component's life cycle (start while running, stop, destruction,
// starts from handlers, WaitThread), progress counts and the connection state.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>

#include "net/HttpDownload.h"
#include "net/connection.h"
#include "net/curl_util.h"
#include "platform/pump.h"
#include "platform/syscalls.h"
#include "support/http_server.h"
#include "support/temp_dir.h"

namespace riviza::test {
namespace {

using net::THttpDownload;

constexpr const char* kHost = "www.orvel-tessaro.example";

// What a component reported, in order.
struct Events {
  int done = 0, errors = 0, progress = 0;
  std::string doneFile;
  int64_t doneSize = -1;
  int64_t lastTotal = -1, lastReaded = -1;
  bool readedFell = false;
  const void* progressSender = nullptr;
  bool finished() const { return done + errors > 0; }
};

void record(THttpDownload& d, Events& e) {
  d.OnDoneFile = [&e](THttpDownload&, const std::string& file, int64_t size) {
    ++e.done;
    e.doneFile = file;
    e.doneSize = size;
  };
  d.OnError = [&e](THttpDownload&) { ++e.errors; };
  d.OnProgress = [&e](net::THttpDownloadThread& sender, int64_t total, int64_t readed) {
    ++e.progress;
    e.readedFell = e.readedFell || readed < e.lastReaded;
    e.lastTotal = total;
    e.lastReaded = readed;
    e.progressSender = &sender;
  };
}

template <class Done>
void pumpUntil(Done done) {
  while (!done()) platform::waitForMessages();
}

std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return s;
}

class Download : public ::testing::Test {
 protected:
  Download() { platform::runPostedTasks(); }

  // A download of `path` on the update host into `target`, run to its end.
  void run(THttpDownload& d, Events& e, const std::string& path) {
    d.URL = std::string(kHost) + path;
    d.FileName = target();
    record(d, e);
    d.StartDownloadToFile();
    pumpUntil([&] { return e.finished(); });
    EXPECT_FALSE(d.Running());
  }
  std::string target() const { return (local / "ziel.bin").string(); }

  TempDir dir, local;
  HttpServer server{dir / "www"};
  ScopedEnv redirect{net::kUpdateServerVariable, server.hostPort()};
};

TEST_F(Download, OutcomeFollowsStatusLengthAndBody) {
  const std::string body = pattern(3000);
  writeNative(server.root() / "f", body);
  writeNative(server.root() / "leer", "");
  struct Row {
    const char* what;
    const char* path;
    const char* rule;  // for the path; "" none
    bool binaryData;
    bool ok;
    std::optional<std::string> file;  // the target afterwards; none: not created
    int64_t readed;
  };
  const std::vector<Row> rows = {
      {"complete", "/f", "", false, true, body, 3000},
      {"complete, BinaryData", "/f", "", true, true, body, 3000},
      {"empty with length 0", "/leer", "", false, true, "", 0},
      {"404 with a body", "/f", R"({"/f": {"status": 404, "body": "Seite fehlt"}})", false, false,
       std::nullopt, 0},
      {"500", "/f", R"({"/f": {"status": 500}})", false, false, std::nullopt, 0},
      {"missing file", "/gibtsnicht", "", false, false, std::nullopt, 0},
      {"truncated body", "/f", R"({"/f": {"truncate": 1000}})", false, false, body.substr(0, 1000), 1000},
      {"no length, a body", "/f", R"({"/f": {"nolength": true}})", false, false, body, 3000},
      {"no length, empty", "/leer", R"({"/leer": {"nolength": true}})", false, true, "", 0},
      {"no length, BinaryData", "/f", R"({"/f": {"nolength": true}})", true, false, std::nullopt, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove(target());
    server.setRules(*row.rule ? row.rule : "{}");
    THttpDownload d;
    d.BinaryData = row.binaryData;
    Events e;
    run(d, e, row.path);
    EXPECT_EQ(e.done, row.ok ? 1 : 0);
    EXPECT_EQ(e.errors, row.ok ? 0 : 1);
    EXPECT_EQ(d.Success(), row.ok);
    EXPECT_EQ(d.Readed(), row.readed);
    if (row.ok) {
      EXPECT_EQ(e.doneFile, target());
      EXPECT_EQ(e.doneSize, row.readed);
      EXPECT_EQ(d.TotalSize(), row.readed);
    }
    if (row.file) {
      EXPECT_EQ(readNative(target()), *row.file);
    } else {
      EXPECT_FALSE(std::filesystem::exists(target()));
    }
  }
}

TEST_F(Download, RequestOnTheWireCarriesTheSettings) {
  dir.write("www/OrvelTessaro/orvel_update/kost.txt", "15.03.2024\r\n");
  const std::string line = "GET /OrvelTessaro/orvel_update/kost.txt HTTP/1.0\n";
  const std::string host = std::string("Host: ") + kHost + "\n";
  struct Row {
    const char* what;
    std::function<void(THttpDownload&)> set;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const std::vector<Row> rows = {
      {"defaults",
       [](THttpDownload& d) { d.URL = std::string(kHost) + "/OrvelTessaro/orvel_update/kost.txt"; },
       {line, host, "Accept: */*\n", "User-Agent: Riviza HttpDownload\n", "Pragma: no-cache\n"},
       {"Referer", "Authorization", "Content-Type"}},
      {"scheme in capitals",
       [](THttpDownload& d) {
         d.URL = std::string("HTTP://") + kHost + "/OrvelTessaro/orvel_update/kost.txt";
       },
       {line, host},
       {}},
      {"scheme in lower case",
       [](THttpDownload& d) {
         d.URL = std::string("http://") + kHost + "/OrvelTessaro/orvel_update/kost.txt";
       },
       {line, host},
       {}},
      {"scheme text inside the path stays",
       [](THttpDownload& d) { d.URL = std::string(kHost) + "/weiter?ziel=http://b.example/x"; },
       {"GET /weiter?ziel=http://b.example/x HTTP/1.0\n", host},
       {}},
      {"cache allowed, no agent, referrer, own media types",
       [](THttpDownload& d) {
         d.URL = std::string(kHost) + "/OrvelTessaro/orvel_update/kost.txt";
         d.UseCache = true;
         d.Agent = "";
         d.Referer = "http://riviza.example/";
         d.AcceptTypes = "text/plain";
       },
       {line, "Referer: http://riviza.example/\n", "Accept: text/plain\n"},
       {"Pragma", "User-Agent"}},
      {"POST with a body",
       [](THttpDownload& d) {
         d.URL = std::string(kHost) + "/OrvelTessaro/orvel_update/kost.txt";
         d.PostQuery = "jahr=2024&art=kost";
       },
       {"POST /OrvelTessaro/orvel_update/kost.txt HTTP/1.0\n",
        "Content-Type: application/x-www-form-urlencoded\n", "\n\njahr=2024&art=kost"},
       {}},
      {"user and password",
       [](THttpDownload& d) {
         d.URL = std::string(kHost) + "/OrvelTessaro/orvel_update/kost.txt";
         d.UserName = "nutzer";
         d.Password = "geheim";
       },
       {line, "Authorization: Basic bnV0emVyOmdlaGVpbQ==\n"},
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const size_t before = server.requests().size();
    THttpDownload d;
    d.FileName = target();
    row.set(d);
    Events e;
    record(d, e);
    d.StartDownloadToFile();
    pumpUntil([&] { return e.finished(); });
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), before + 1);
    for (const std::string& s : row.present) EXPECT_NE(requests.back().find(s), std::string::npos) << s;
    for (const std::string& s : row.absent) EXPECT_EQ(requests.back().find(s), std::string::npos) << s;
  }
}

TEST_F(Download, NoHostOrBadRedirectionFailsWithoutARequest) {
  struct Row {
    const char* what;
    const char* url;
    const char* redirect;  // nullptr: the test server
  };
  const std::vector<Row> rows = {
      {"no slash: no host", "kost.txt", nullptr},
      {"leading slash: empty host", "/kost.txt", nullptr},
      {"redirection without port", "www.orvel-tessaro.example/kost.txt", "127.0.0.1"},
      {"redirection with a bad port", "www.orvel-tessaro.example/kost.txt", "127.0.0.1:80x"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::optional<ScopedEnv> bad;
    if (row.redirect) bad.emplace(net::kUpdateServerVariable, row.redirect);
    THttpDownload d;
    d.URL = row.url;
    d.FileName = target();
    Events e;
    record(d, e);
    d.StartDownloadToFile();
    pumpUntil([&] { return e.finished(); });
    EXPECT_EQ(e.errors, 1);
    EXPECT_TRUE(server.requests().empty());
  }
}

TEST_F(Download, StartWhileRunningIsIgnoredAndStopEndsInOneError) {
  writeNative(server.root() / "gross", pattern(100000));
  server.setRules(R"({"/gross": {"hang": 5000}})");
  THttpDownload d;
  Events e;
  d.URL = std::string(kHost) + "/gross";
  d.FileName = target();
  record(d, e);
  d.StartDownloadToFile();
  pumpUntil([&] { return e.lastReaded == 5000; });
  d.URL = std::string(kHost) + "/anderes";
  d.StartDownloadToFile();
  EXPECT_TRUE(d.Running());
  d.Stop();
  pumpUntil([&] { return e.finished(); });
  EXPECT_EQ(e.errors, 1);
  EXPECT_EQ(e.done, 0);
  EXPECT_FALSE(d.Running());
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(platform::runPostedTasks(), 0u);
}

TEST_F(Download, DestroyedDuringADownloadStopsItAndFiresNothing) {
  writeNative(server.root() / "gross", pattern(100000));
  server.setRules(R"({"/gross": {"hang": 5000}})");
  Events e;
  auto d = std::make_unique<THttpDownload>();
  d->URL = std::string(kHost) + "/gross";
  d->FileName = target();
  record(*d, e);
  d->StartDownloadToFile();
  pumpUntil([&] { return e.lastReaded == 5000; });
  const int progressBefore = e.progress;
  d.reset();  // returns only once the worker has ended
  platform::runPostedTasks();
  EXPECT_EQ(e.done + e.errors, 0);
  EXPECT_EQ(e.progress, progressBefore);
}

TEST_F(Download, HandlersStartOtherComponentsButNotTheirOwn) {
  writeNative(server.root() / "a", "erste");
  writeNative(server.root() / "b", "zweite");
  THttpDownload a, b;
  Events ea, eb;
  record(b, eb);
  b.URL = std::string(kHost) + "/b";
  b.FileName = (local / "b").string();
  a.URL = std::string(kHost) + "/a";
  a.FileName = (local / "a").string();
  record(a, ea);
  a.OnDoneFile = [&](THttpDownload& sender, const std::string&, int64_t) {
    ++ea.done;
    sender.StartDownloadToFile();  // its own: still running, ignored
    b.StartDownloadToFile();
  };
  a.StartDownloadToFile();
  pumpUntil([&] { return eb.finished(); });
  EXPECT_EQ(ea.done, 1);
  EXPECT_EQ(eb.done, 1);
  EXPECT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(readNative(local / "b"), "zweite");
  EXPECT_FALSE(a.Running());
}

TEST_F(Download, WaitThreadReturnsAfterTheCompletion) {
  writeNative(server.root() / "a", "inhalt");
  THttpDownload d;
  Events e;
  d.WaitThread = true;
  d.URL = std::string(kHost) + "/a";
  d.FileName = target();
  record(d, e);
  d.StartDownloadToFile();
  EXPECT_EQ(e.done, 1);
  EXPECT_FALSE(d.Running());
  EXPECT_EQ(readNative(target()), "inhalt");
}

TEST_F(Download, ProgressComesFromTheWorkerWithExactFinalCounts) {
  const std::string body = pattern(3 << 20);
  writeNative(server.root() / "gross", body);
  THttpDownload d;
  Events e;
  run(d, e, "/gross");
  ASSERT_EQ(e.done, 1);
  EXPECT_GE(e.progress, 1);
  EXPECT_FALSE(e.readedFell);
  EXPECT_EQ(e.lastTotal, 3 << 20);
  EXPECT_EQ(e.lastReaded, 3 << 20);
  EXPECT_NE(e.progressSender, static_cast<const void*>(&d));
  EXPECT_EQ(readNative(target()), body);
}

TEST_F(Download, WriteErrorOfTheTargetIsAFailure) {
  writeNative(server.root() / "a", pattern(5000));
  platform::SysCalls full = platform::realSysCalls();
  full.write = [](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  THttpDownload d;
  Events e;
  {
    platform::ScopedSysCalls disk(full);
    d.WaitThread = true;
    run(d, e, "/a");
  }
  EXPECT_EQ(e.errors, 1);
  EXPECT_EQ(e.done, 0);
}

// A loopback port that nothing listens on: bound, read and closed again.
int closedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

TEST_F(Download, ConnectionStateFollowsTheServerAndHangupsAreCounted) {
  const std::string url = std::string(kHost) + "/OrvelTessaro/orvel_update/";
  EXPECT_TRUE(net::InternetAutodial(net::kAutodialForceOnline));
  EXPECT_TRUE(net::InternetGetConnectedState(url));
  {
    ScopedEnv nowhere(net::kUpdateServerVariable, "127.0.0.1:" + std::to_string(closedPort()));
    EXPECT_FALSE(net::InternetGetConnectedState(url));
    THttpDownload d;
    Events e;
    run(d, e, "/a");
    EXPECT_EQ(e.errors, 1);
  }
  EXPECT_FALSE(net::InternetGetConnectedState("ohne-schraegstrich"));
  const int before = net::hangupCount();
  EXPECT_TRUE(net::InternetAutodialHangup(0));
  EXPECT_EQ(net::hangupCount(), before + 1);
}

}  // namespace
}  // namespace riviza::test
