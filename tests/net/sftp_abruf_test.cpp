// SFTP fetches against asyncssh's SFTP server on loopback: what arrives, what every failure
// leaves behind (never a target, never a ".part"), a stalled transfer that sleeps until its
// time-out, the pinned host key, the proxy tunnel, and the connection argument the settings
// build.
#include "net/sftp_abruf.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "net/abruf_curl.h"
#include "server_test.h"

namespace riviza::net {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::TransferServer;

constexpr const char* kUser = test::kTestBenutzer;
constexpr const char* kPassword = test::kTestKennwort;
// A well-formed fingerprint of no key the tests' servers have.
constexpr const char* kFremderSchluessel = "SHA256:47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU";

std::string zufallsBytes(size_t n) {
  std::mt19937 gen(20);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(gen());
  return out;
}

// The calling thread's CPU time and the monotonic clock, in seconds.
struct CpuUndUhr {
  double cpu, uhr;
};
CpuUndUhr cpuUndUhr() {
  rusage r{};
  getrusage(RUSAGE_THREAD, &r);
  const auto sekunden = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return {sekunden(r.ru_utime) + sekunden(r.ru_stime),
          std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count()};
}

std::vector<std::string> dateien(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

class Sftp : public test::MitServer<TransferServer::Art::Sftp> {
 protected:
  Sftp() { fs::create_directories(tmp_ / "Temp"); }

  SftpKonto konto(std::string password = kPassword) const {
    return SftpKonto{kUser, std::move(password), "sftp.update.example", "", ""};
  }
  std::string ziel(const std::string& name) const { return (tmp_ / "Temp" / name).string(); }
  void auflegen(const std::string& name, const std::string& bytes) const {
    tmp_.write("server/orvel_update/" + name, bytes);
  }
};

TEST_F(Sftp, FetchesDateFileAndPackageByteForByteOverAStaleCopy) {
  const std::string datum = "01.04.2025\r\n";
  const std::string paket = zufallsBytes(700 * 1024);  // several SFTP reads
  auflegen("kost.txt", datum);
  auflegen("kost.zip", paket);
  tmp_.write("Temp/KOST.ZIP", "altes Paket eines früheren Versuchs");
  tmp_.write("Temp/kost.zip.part", "halb");

  int64_t zuletzt = 0, gesamt = 0;
  const AbrufFortschritt fortschritt = [&](int64_t total, int64_t now) {
    EXPECT_GE(now, zuletzt);
    zuletzt = now;
    gesamt = total;
    return true;
  };
  ASSERT_TRUE(SftpHolen(konto(), server_.fingerprint(), "orvel_update/kost.txt", ziel("kost.txt")).ok());
  auto geholt =
      SftpHolen(konto(), server_.fingerprint(), "orvel_update/kost.zip", ziel("kost.zip"), {}, fortschritt);
  ASSERT_TRUE(geholt.ok()) << geholt.error().describe();

  EXPECT_EQ(tmp_.read("Temp/kost.txt"), datum);
  EXPECT_EQ(tmp_.read("Temp/kost.zip"), paket);
  EXPECT_EQ(zuletzt, static_cast<int64_t>(paket.size()));
  EXPECT_EQ(gesamt, static_cast<int64_t>(paket.size()));
  EXPECT_EQ(dateien(tmp_ / "Temp"), (std::vector<std::string>{"kost.txt", "kost.zip"}));
  EXPECT_EQ(server_.log(),
            (std::vector<std::string>{"open orvel_update/kost.txt", "open orvel_update/kost.zip"}));
}

// Every failure leaves the Temp folder without the target (also without the stale copy that was
// there before) and without a ".part" file, and says why by its code.
TEST_F(Sftp, EveryFailureLeavesNoTargetAndNamesItsCause) {
  const std::string paket = zufallsBytes(300 * 1024);
  auflegen("update.zip", paket);
  struct Fall {
    const char* was;
    AbrufFehler code;
    bool serverGeoeffnet = false;      // the server was asked to open a file
    const char* schluessel = nullptr;  // nullptr: the server's own
    const char* kennwort = kPassword;
    const char* pfad = "orvel_update/update.zip";
    const char* regeln = "{}";
    AbrufFortschritt fortschritt = {};
    Zeitlimits zeitlimits = {};
    const char* meldung = nullptr;  // the German text the user reads, where it is certain
    bool still = false;  // the server stands still: the transfer must sleep, not spin
  };
  const std::vector<Fall> faelle = {
      {.was = "another host key", .code = kAbrufHostSchluessel, .schluessel = kFremderSchluessel},
      {.was = "no pinned key", .code = kAbrufEinstellung, .schluessel = ""},
      {.was = "wrong password", .code = kAbrufAnmeldung, .kennwort = "falsch"},
      {.was = "missing file",
       .code = kAbrufFehlt,
       .serverGeoeffnet = true,
       .pfad = "orvel_update/fehlt.zip",
       .meldung =
           "Auf dem Server nicht vorhanden oder nicht zugänglich (orvel_update/fehlt.zip): Datei auf dem "
           "Server nicht gefunden (curl 78)"},
      {.was = "connection cut",
       .code = kAbrufVerbindung,
       .serverGeoeffnet = true,
       .regeln = R"({"orvel_update/update.zip": {"drop": 100000}})"},
      {.was = "stopped by progress",
       .code = kAbrufAbgebrochen,
       .serverGeoeffnet = true,
       .fortschritt = [](int64_t, int64_t now) { return now < 50000; }},
      {.was = "path leaving the home", .code = kAbrufEinstellung, .pfad = "orvel_update/../update.zip"},
      {.was = "stalled at the low-speed limit",
       .code = kAbrufZeitlimit,
       .serverGeoeffnet = true,
       .regeln = R"({"orvel_update/update.zip": {"stall": true}})",
       .zeitlimits = {5, 2},
       .still = true},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.was);
    server_.setRules(f.regeln);
    server_.clearLog();
    tmp_.write("Temp/Update.zip", "stale");
    tmp_.write("Temp/update.zip.part", "stale part");

    int wecken = 0;
    setTransferWakeHook([&wecken] { ++wecken; });
    const CpuUndUhr vorher = cpuUndUhr();

    auto geholt = SftpHolen(konto(f.kennwort), f.schluessel ? f.schluessel : server_.fingerprint(), f.pfad,
                            ziel("update.zip"), f.zeitlimits, f.fortschritt);

    const CpuUndUhr nachher = cpuUndUhr();
    setTransferWakeHook({});
    if (f.still) {
      // Asleep on its socket: the handshake's steps and a few wake-ups a second (a busy loop
      // makes thousands), and a thread that hardly ran meanwhile.
      const double sekunden = nachher.uhr - vorher.uhr;
      EXPECT_LE(wecken, 100 + 20 * sekunden);
      EXPECT_LT(nachher.cpu - vorher.cpu, sekunden / 10);
    }

    ASSERT_FALSE(geholt.ok());
    EXPECT_EQ(geholt.error().code, f.code) << geholt.error().message;
    if (f.meldung) {
      EXPECT_EQ(geholt.error().message, f.meldung);
    }
    EXPECT_EQ(geholt.error().message.find(kPassword), std::string::npos);
    EXPECT_TRUE(dateien(tmp_ / "Temp").empty());
    EXPECT_EQ(!server_.log().empty(), f.serverGeoeffnet);
  }
}

TEST_F(Sftp, GoesThroughTheProxyOfTheConnectionArgument) {
  TransferServer proxy(TransferServer::Art::Proxy, tmp_ / "proxy");
  auflegen("update.txt", "02.05.2025\r\n");
  SftpKonto k = konto();
  k.proxyHost = "127.0.0.1";
  k.proxyPort = std::to_string(proxy.port());

  auto geholt = SftpHolen(k, server_.fingerprint(), "orvel_update/update.txt", ziel("update.txt"));

  ASSERT_TRUE(geholt.ok()) << geholt.error().describe();
  EXPECT_EQ(tmp_.read("Temp/update.txt"), "02.05.2025\r\n");
  ASSERT_EQ(proxy.log().size(), 1u);
  EXPECT_EQ(proxy.log()[0], "CONNECT " + server_.hostPort() + " HTTP/1.1");
}

TEST(SftpKonto, ReadsTheConnectionArgumentsTheSettingsBuild) {
  struct Fall {
    const char* verbindung;
    SftpKonto erwartet;
  };
  const std::vector<Fall> faelle = {
      {"sftp://Riviza:q7Rz2LwK@sftp.example -hostkey=*", {"Riviza", "q7Rz2LwK", "sftp.example", "", ""}},
      {"sftp://Riviza:q7Rz2LwK@sftp.example -hostkey=* -rawsettings ProxyMethod=3 ProxyHost=proxy.lan  "
       "ProxyPort=3128  ProxySettingsConsiderProxyingLocalHostConnections=true ProxySettingsDNS=No",
       {"Riviza", "q7Rz2LwK", "sftp.example", "proxy.lan", "3128"}},
      {"sftp://a:b:c@host:2222 -hostkey=*", {"a", "b:c", "host:2222", "", ""}},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.verbindung);
    auto k = SftpKontoLesen(f.verbindung);
    ASSERT_TRUE(k.ok()) << k.error().message;
    EXPECT_EQ(k->benutzer, f.erwartet.benutzer);
    EXPECT_EQ(k->kennwort, f.erwartet.kennwort);
    EXPECT_EQ(k->host, f.erwartet.host);
    EXPECT_EQ(k->proxyHost, f.erwartet.proxyHost);
    EXPECT_EQ(k->proxyPort, f.erwartet.proxyPort);
  }
  for (const char* falsch :
       {"", "ftp://Riviza:geheim1@host", "sftp://Riviza:geheim1 -hostkey=*", "sftp://:geheim1@host",
        "sftp://Riviza:geheim1@host -rawsettings ProxyMethod=2 "
        "ProxyHost=p  ProxyPort=1"}) {
    SCOPED_TRACE(falsch);
    auto k = SftpKontoLesen(falsch);
    ASSERT_FALSE(k.ok());
    EXPECT_EQ(k.error().code, kAbrufEinstellung);
    EXPECT_EQ(k.error().message.find("geheim1"), std::string::npos);
  }
}

}  // namespace
}  // namespace riviza::net
