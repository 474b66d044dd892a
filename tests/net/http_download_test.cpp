// THttpDownload against a real HTTP server on loopback: the success rule with its progress
// counts, the request on the wire and the URL split, the component's life cycle (start while
// running, stop, destruction, starts from handlers, WaitThread) and the connection state.
#include <gtest/gtest.h>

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

// What a component reported.
struct Events {
  int done = 0, errors = 0, progress = 0;
  std::string doneFile;
  int64_t doneSize = -1;
  int64_t lastTotal = -1, lastReaded = -1;
  bool readedFell = false;
  const void* progressSender = nullptr;
  bool finished() const { return done + errors > 0; }
};

// A disk that takes no byte.
const platform::SysCalls& fullDisk() {
  static const platform::SysCalls calls = [] {
    platform::SysCalls c = platform::realSysCalls();
    c.write = [](int, const void*, size_t) -> ssize_t {
      errno = ENOSPC;
      return -1;
    };
    return c;
  }();
  return calls;
}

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

  // Starts the component's download into `target`.
  void begin(THttpDownload& d, Events& e) {
    d.FileName = target();
    record(d, e);
    d.StartDownloadToFile();
  }
  // Starts a download of `path` on the update host.
  void start(THttpDownload& d, Events& e, const std::string& path) {
    d.URL = std::string(kHost) + path;
    begin(d, e);
  }
  // The same, run to its end.
  void run(THttpDownload& d, Events& e, const std::string& path) {
    start(d, e, path);
    pumpUntil([&] { return e.finished(); });
    EXPECT_FALSE(d.Running());
  }
  std::string target() const { return (local / "ziel.bin").string(); }

  TempDir dir, local;
  HttpServer server{dir / "www"};
  ScopedEnv redirect{net::kUpdateServerVariable, server.hostPort()};
};

TEST_F(Download, OutcomeFollowsStatusLengthAndBody) {
  const std::string body = pattern(3000), big = pattern(3 << 20);
  writeNative(server.root() / "f", body);
  writeNative(server.root() / "gross", big);
  writeNative(server.root() / "leer", "");
  struct Row {
    const char* what;
    const char* path;
    const char* rule;  // for the path; "" none
    bool binaryData;
    bool ok;
    std::optional<std::string> file;  // the target afterwards; none: not created
    int64_t readed;
    bool diskFull = false;
  };
  const std::vector<Row> rows = {
      {"complete", "/f", "", false, true, body, 3000},
      {"complete, BinaryData", "/f", "", true, true, body, 3000},
      {"3 MiB, progress on the way", "/gross", "", false, true, big, 3 << 20},
      {"empty with length 0", "/leer", "", false, true, "", 0},
      {"404 with a body", "/f", R"({"/f": {"status": 404, "body": "Seite fehlt"}})", false, false,
       std::nullopt, 0},
      {"500", "/f", R"({"/f": {"status": 500}})", false, false, std::nullopt, 0},
      {"missing file", "/gibtsnicht", "", false, false, std::nullopt, 0},
      {"truncated body", "/f", R"({"/f": {"truncate": 1000}})", false, false, body.substr(0, 1000), 1000},
      {"no length, a body", "/f", R"({"/f": {"nolength": true}})", false, false, body, 3000},
      {"no length, empty", "/leer", R"({"/leer": {"nolength": true}})", false, true, "", 0},
      {"no length, BinaryData", "/f", R"({"/f": {"nolength": true}})", true, false, std::nullopt, 0},
      {"disk full", "/f", "", false, false, "", 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove(target());
    server.setRules(*row.rule ? row.rule : "{}");
    THttpDownload d;
    d.BinaryData = row.binaryData;
    Events e;
    {
      std::optional<platform::ScopedSysCalls> full;
      if (row.diskFull) full.emplace(fullDisk());
      run(d, e, row.path);
    }
    EXPECT_EQ(e.done, row.ok ? 1 : 0);
    EXPECT_EQ(e.errors, row.ok ? 0 : 1);
    EXPECT_EQ(d.Success(), row.ok);
    EXPECT_EQ(d.Readed(), row.readed);
    // Progress comes from the worker, never goes back, and its last counts are exact.
    EXPECT_EQ(e.progress > 0, row.readed > 0);
    if (e.progress) {
      EXPECT_EQ(e.lastReaded, row.readed);
      EXPECT_FALSE(e.readedFell);
      EXPECT_NE(e.progressSender, static_cast<const void*>(&d));
    }
    if (row.ok) {
      EXPECT_EQ(e.doneFile, target());
      EXPECT_EQ(e.doneSize, row.readed);
      EXPECT_EQ(d.TotalSize(), row.readed);
      EXPECT_EQ(e.lastTotal, e.progress ? row.readed : -1);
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
  const std::string url = std::string(kHost) + "/OrvelTessaro/orvel_update/kost.txt";
  const std::string line = "GET /OrvelTessaro/orvel_update/kost.txt HTTP/1.0\n";
  const std::string host = std::string("Host: ") + kHost + "\n";
  struct Row {
    const char* what;
    std::function<void(THttpDownload&)> set;  // after URL := url
    std::vector<std::string> present, absent;
  };
  const std::vector<Row> rows = {
      {"defaults",
       [](THttpDownload&) {},
       {line, host, "Accept: */*\n", "User-Agent: Riviza HttpDownload\n", "Pragma: no-cache\n"},
       {"Referer", "Authorization", "Content-Type"}},
      {"scheme in capitals", [&](THttpDownload& d) { d.URL = "HTTP://" + url; }, {line, host}, {}},
      {"scheme in lower case", [&](THttpDownload& d) { d.URL = "http://" + url; }, {line, host}, {}},
      {"scheme text inside the path stays",
       [](THttpDownload& d) { d.URL = std::string(kHost) + "/weiter?ziel=http://b.example/x"; },
       {"GET /weiter?ziel=http://b.example/x HTTP/1.0\n", host},
       {}},
      {"cache allowed, no agent, referrer, own media types",
       [](THttpDownload& d) {
         d.UseCache = true;
         d.Agent = "";
         d.Referer = "http://riviza.example/";
         d.AcceptTypes = "text/plain";
       },
       {line, "Referer: http://riviza.example/\n", "Accept: text/plain\n"},
       {"Pragma", "User-Agent"}},
      {"POST with a body",
       [](THttpDownload& d) { d.PostQuery = "jahr=2024&art=kost"; },
       {"POST /OrvelTessaro/orvel_update/kost.txt HTTP/1.0\n",
        "Content-Type: application/x-www-form-urlencoded\n", "\n\njahr=2024&art=kost"},
       {}},
      {"user and password",
       [](THttpDownload& d) {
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
    d.URL = url;
    row.set(d);
    Events e;
    begin(d, e);
    pumpUntil([&] { return e.finished(); });
    const auto requests = server.requests();
    ASSERT_GE(requests.size(), before + 1);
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
    Events e;
    begin(d, e);
    pumpUntil([&] { return e.finished(); });
    EXPECT_EQ(e.errors, 1);
    EXPECT_TRUE(server.requests().empty());
  }
}

TEST_F(Download, StartWhileRunningIsIgnoredStopFailsItAndDestructionSilencesIt) {
  writeNative(server.root() / "gross", pattern(100000));
  server.setRules(R"({"/gross": {"hang": 5000}})");
  THttpDownload d;
  Events e;
  start(d, e, "/gross");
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

  // Destroyed while its worker waits for the server: the destructor ends and joins the worker,
  // and nothing it had posted reaches the events.
  Events later;
  auto gone = std::make_unique<THttpDownload>();
  start(*gone, later, "/gross");
  pumpUntil([&] { return later.lastReaded == 5000; });
  const int progressBefore = later.progress;
  gone.reset();
  platform::runPostedTasks();
  EXPECT_EQ(later.done + later.errors, 0);
  EXPECT_EQ(later.progress, progressBefore);
}

TEST_F(Download, HandlersStartOtherComponentsButNotTheirOwnAndWaitThreadBlocks) {
  writeNative(server.root() / "a", "erste");
  writeNative(server.root() / "b", "zweite");
  THttpDownload a, b;
  Events ea, eb;
  b.URL = std::string(kHost) + "/b";
  b.FileName = (local / "b").string();
  record(b, eb);
  start(a, ea, "/a");
  a.OnDoneFile = [&](THttpDownload& sender, const std::string&, int64_t) {
    ++ea.done;
    sender.StartDownloadToFile();  // its own: still running, ignored
    b.StartDownloadToFile();
  };
  pumpUntil([&] { return eb.finished(); });
  EXPECT_EQ(ea.done, 1);
  EXPECT_EQ(eb.done, 1);
  EXPECT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(readNative(local / "b"), "zweite");
  EXPECT_FALSE(a.Running());

  // WaitThread: the start returns once the events have run.
  b.WaitThread = true;
  b.StartDownloadToFile();
  EXPECT_EQ(eb.done, 2);
  EXPECT_FALSE(b.Running());
}

TEST_F(Download, ConnectionStateFollowsTheServerAndHangupsAreCounted) {
  const std::string url = std::string(kHost) + "/OrvelTessaro/orvel_update/";
  EXPECT_TRUE(net::InternetAutodial(net::kAutodialForceOnline));
  EXPECT_TRUE(net::InternetGetConnectedState(url));
  EXPECT_FALSE(net::InternetGetConnectedState("ohne-schraegstrich"));
  {
    ScopedEnv nowhere(net::kUpdateServerVariable, "127.0.0.1:1");  // nothing listens there
    EXPECT_FALSE(net::InternetGetConnectedState(url));
    THttpDownload d;
    Events e;
    run(d, e, "/a");
    EXPECT_EQ(e.errors, 1);
  }
  const int before = net::hangupCount();
  EXPECT_TRUE(net::InternetAutodialHangup(0));
  EXPECT_EQ(net::hangupCount(), before + 1);
}

}  // namespace
}  // namespace riviza::test
