// korvelin-live over real HTTP on 127.0.0.1: its routes, its figures against the timer's own
// report and CSV, the event stream, and the limits that keep it read-only and alive.
#include <gtest/gtest.h>

#include <array>
#include <boost/json.hpp>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include "e2e/command.hpp"
#include "support/live_process.hpp"
#include "support/temporary_directory.hpp"

namespace korvelin {
namespace {

namespace fs = std::filesystem;
using support::appendTo;
using support::Connection;
using support::LiveProcess;
using support::pressLine;
using support::request;

constexpr const char* kJournal = "korvelin-journal-20240501-100000.txt";

class LiveServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = support::makeTemporaryDirectory("korvelin-live-test-");
    ASSERT_FALSE(directory_.empty());
    std::string text = support::journalOpening();
    for (const auto& [car, clock] : std::vector<std::pair<int, double>>{
             {1, 36005}, {2, 36006}, {1, 36070.5}, {2, 36072.25}, {1, 36133.75}, {2, 36140.5}}) {
      text += pressLine(car, clock);
    }
    appendTo(journal(), text);
    journalSize_ = text.size();
  }
  void TearDown() override {
    server_.reset();
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }
  fs::path journal() const { return directory_ / kJournal; }
  LiveProcess& start(std::vector<std::string> options = {}) {
    server_ = std::make_unique<LiveProcess>(KORVELIN_LIVE_BINARY, directory_, std::move(options));
    EXPECT_GT(server_->port(), 0) << server_->line();
    return *server_;
  }

  fs::path directory_;
  std::size_t journalSize_ = 0;
  std::unique_ptr<LiveProcess> server_;
};

// The numbers of a JSON array field, as texts.
std::vector<std::string> arrayField(const std::string& json, const std::string& name, int nth) {
  std::size_t at = 0;
  for (int i = 0; i <= nth; ++i) at = json.find("\"" + name + "\":[", at + 1);
  std::vector<std::string> items;
  if (at == std::string::npos) return items;
  const std::size_t start = json.find('[', at) + 1;
  const std::string list = json.substr(start, json.find(']', start) - start);
  for (std::size_t from = 0; from < list.size();) {
    const std::size_t comma = list.find(',', from);
    items.push_back(list.substr(from, comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return items;
}

std::string field(const std::string& json, const std::string& name, int nth = 0) {
  std::size_t at = std::string::npos;
  for (int i = 0; i <= nth; ++i) at = json.find("\"" + name + "\":", at + 1);
  if (at == std::string::npos) return {};
  const std::size_t start = at + name.size() + 3;
  return json.substr(start, json.find_first_of(",}", start) - start);
}

// The field name of the nth car of the document json, as its text.
std::string carField(const std::string& json, const std::string& name, int nth) {
  const boost::json::value document = boost::json::parse(json);
  const boost::json::array& cars = document.at("cars").as_array();
  if (static_cast<std::size_t>(nth) >= cars.size()) return {};
  return boost::json::serialize(cars[static_cast<std::size_t>(nth)].at(name));
}

// Whether text parses as one JSON object, by a real parser.
::testing::AssertionResult isJsonObject(const std::string& text) {
  boost::system::error_code error;
  const boost::json::value value = boost::json::parse(text, error);
  if (error) return ::testing::AssertionFailure() << error.message() << ": " << text;
  if (!value.is_object()) return ::testing::AssertionFailure() << "not an object: " << text;
  return ::testing::AssertionSuccess();
}

TEST_F(LiveServerTest, TheFiguresAreTheReportsAndTheCsvs) {
  LiveProcess& live = start();
  const support::Response json = request(live.port(), "GET", "/standings.json");
  ASSERT_EQ(json.status, 200);
  EXPECT_EQ(json.header("Content-Type"), "application/json");
  const std::string& body = json.body;
  EXPECT_TRUE(isJsonObject(body));
  EXPECT_EQ(field(body, "format"), "\"korvelin-standings\"");
  EXPECT_EQ(field(body, "version"), "2");
  EXPECT_EQ(field(body, "journal"), std::string("\"") + kJournal + "\"");
  EXPECT_EQ(field(body, "date"), "\"2024-05-01\"");
  EXPECT_EQ(field(body, "state"), "\"running\"");
  EXPECT_EQ(field(body, "track_length"), "0.75");

  // /laps.csv is what korvelin --csv writes, byte for byte.
  const e2e::CommandResult csv = e2e::runCommand({KORVELIN_BINARY, "--csv", journal().string()});
  const support::Response laps = request(live.port(), "GET", "/laps.csv");
  ASSERT_EQ(laps.status, 200);
  EXPECT_EQ(laps.body, csv.out);

  // Each car's laps are the CSV's seconds; car 1 leads (it crossed first at two laps).
  std::vector<std::vector<std::string>> csvSeconds(9);
  const std::regex row(R"((\d),[^,]*,\d+,[^,]*,([0-9.]+),)");
  for (std::sregex_iterator it(csv.out.begin(), csv.out.end(), row), end; it != end; ++it) {
    csvSeconds[std::stoi((*it)[1])].push_back((*it)[2]);
  }
  // The same hundredths: the JSON writes 65.5 where the CSV writes 65.50.
  auto numbers = [](const std::vector<std::string>& texts) {
    std::vector<double> values;
    for (const std::string& text : texts) values.push_back(std::stod(text));
    return values;
  };
  EXPECT_EQ(field(body, "car", 0), "1");
  EXPECT_EQ(numbers(arrayField(body, "laps_list", 0)), numbers(csvSeconds[1]));
  EXPECT_EQ(field(body, "car", 1), "2");
  EXPECT_EQ(numbers(arrayField(body, "laps_list", 1)), numbers(csvSeconds[2]));
  // A version 1 journal is practice: the gap is how much slower car 2's best lap is, its
  // 66.25 s (36072.25 to 36140.5) against car 1's 63.25 s (36070.5 to 36133.75).
  EXPECT_EQ(field(body, "kind"), "\"practice\"");
  EXPECT_DOUBLE_EQ(std::stod(carField(body, "best", 0)), 63.25);
  EXPECT_DOUBLE_EQ(std::stod(carField(body, "best", 1)), 66.25);
  EXPECT_NEAR(std::stod(carField(body, "gap", 1)), 3.0, 1e-9);

  // The report's fast and average laps, "M:SS.ddd" in single precision, are the JSON's best
  // and average in exact hundredths to within the report's rounding.
  const e2e::CommandResult report = e2e::runCommand({KORVELIN_BINARY, "--report", journal().string()});
  const std::regex fast(R"(Fast laptime = +(\d+):(\d\d\.\d\d\d))");
  const std::regex average(R"(Average laptime = +(\d+):(\d\d\.\d\d\d))");
  auto seconds = [](const std::smatch& m) {
    const int minutes = std::stoi(m[1]);
    const std::string rest = m[2];
    return std::to_string(minutes * 60 + std::stoi(rest.substr(0, 2))) + rest.substr(2);
  };
  std::vector<std::string> fastest;
  std::vector<std::string> averages;
  for (std::sregex_iterator it(report.out.begin(), report.out.end(), fast), end; it != end; ++it) {
    fastest.push_back(seconds(*it));
  }
  for (std::sregex_iterator it(report.out.begin(), report.out.end(), average), end; it != end; ++it) {
    averages.push_back(seconds(*it));
  }
  ASSERT_EQ(fastest.size(), 2u);
  ASSERT_EQ(averages.size(), 2u);
  for (int car = 0; car < 2; ++car) {
    EXPECT_NEAR(std::stod(carField(body, "best", car)),
                std::stod(fastest[static_cast<std::size_t>(car)]), 0.005);
    EXPECT_NEAR(std::stod(carField(body, "average", car)),
                std::stod(averages[static_cast<std::size_t>(car)]), 0.006);
  }
}

TEST_F(LiveServerTest, ThePageAndHeadAndEverythingElseRefused) {
  LiveProcess& live = start();
  const support::Response page = request(live.port(), "GET", "/");
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(page.header("Content-Security-Policy").find("default-src 'none'"), std::string::npos);
  EXPECT_NE(page.body.find("<table id=\"standings\">"), std::string::npos);

  // A query string, as a cache-busting reload adds, names the same route.
  const support::Response queried = request(live.port(), "GET", "/standings.json?t=1");
  EXPECT_EQ(queried.status, 200);
  EXPECT_EQ(queried.body.rfind("{\"format\":\"korvelin-standings\"", 0), 0u) << queried.body.substr(0, 80);
  EXPECT_EQ(request(live.port(), "GET", "/?from=qr").status, 200);

  const support::Response head = request(live.port(), "HEAD", "/standings.json");
  EXPECT_EQ(head.status, 200);
  EXPECT_TRUE(head.body.empty());
  EXPECT_GT(std::stoi(head.header("Content-Length")), 100);

  struct Refusal {
    const char* method;
    const char* target;
    int status;
  };
  for (const Refusal& refusal : {Refusal{"POST", "/", 405}, Refusal{"PUT", "/standings.json", 405},
                                 Refusal{"DELETE", "/laps.csv", 405}, Refusal{"GET", "/../etc/passwd", 404},
                                 Refusal{"GET", "/korvelin-journal-20240501-100000.txt", 404},
                                 Refusal{"GET", "/favicon.ico", 404}}) {
    SCOPED_TRACE(std::string(refusal.method) + " " + refusal.target);
    const support::Response response = request(live.port(), refusal.method, refusal.target);
    EXPECT_EQ(response.status, refusal.status);
    if (refusal.status == 405) {
      EXPECT_EQ(response.header("Allow"), "GET, HEAD");
    }
  }
  // The journal is still as it was: no request wrote anything.
  EXPECT_EQ(fs::file_size(journal()), journalSize_);
}

TEST_F(LiveServerTest, OversizedRequestLinesAndHeadersGet431) {
  LiveProcess& live = start();
  EXPECT_EQ(request(live.port(), "GET", "/" + std::string(9000, 'a')).status, 431);
  EXPECT_EQ(request(live.port(), "GET", "/", "X-Filler: " + std::string(9000, 'b') + "\r\n").status, 431);
  std::string many;
  for (int i = 0; i < 800; ++i) many += "X-Header-" + std::to_string(i) + ": value\r\n";
  EXPECT_EQ(request(live.port(), "GET", "/", many).status, 431);
  // A request just under the limit is served.
  EXPECT_EQ(request(live.port(), "GET", "/", "X-Filler: " + std::string(6000, 'c') + "\r\n").status, 200);
}

TEST_F(LiveServerTest, ASilentClientIsClosedAndTheEventStreamIsNot) {
  LiveProcess& live = start({"--idle-timeout", "0.3"});
  Connection silent(live.port());
  Connection halfway(live.port());
  halfway.send("GET / HTTP/1.1\r\nHost: x\r\n");  // and never the end of its headers
  Connection stream(live.port());
  stream.send("GET /events HTTP/1.1\r\nHost: x\r\n\r\n");
  std::string events;
  ASSERT_TRUE(stream.readUntil(events, "\n\n"));

  EXPECT_EQ(silent.readAll(), "");
  EXPECT_TRUE(silent.closed());
  halfway.readAll();
  EXPECT_TRUE(halfway.closed());

  // Long after the idle timeout the stream still carries the next press.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  appendTo(journal(), pressLine(1, 36200));
  EXPECT_TRUE(stream.readUntil(events, "\"laps\":3", 0));
}

TEST_F(LiveServerTest, ConnectionsBeyondTheCapGet503AndTheOthersStayServed) {
  LiveProcess& live = start({"--max-connections", "3"});
  std::vector<std::unique_ptr<Connection>> viewers;
  for (int i = 0; i < 3; ++i) {
    viewers.push_back(std::make_unique<Connection>(live.port()));
    viewers.back()->send("GET /events HTTP/1.1\r\nHost: x\r\n\r\n");
    std::string first;
    ASSERT_TRUE(viewers.back()->readUntil(first, "\n\n"));
  }
  const support::Response refused = request(live.port(), "GET", "/standings.json");
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.header("Retry-After"), "2");
  // One viewer goes; its place is free again.
  viewers.pop_back();
  support::Response served;
  for (int attempt = 0; attempt < 50 && served.status != 200; ++attempt) {
    served = request(live.port(), "GET", "/standings.json");
    if (served.status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(served.status, 200);
}

// One client on the Wi-Fi (127.0.0.2 here) opening hundreds of event streams and slow
// half-requests holds only its own share; every other phone (127.0.0.1) still loads the page.
TEST_F(LiveServerTest, OneAddressHoldsItsShareAndTheOthersStillLoadThePage) {
  LiveProcess& live = start({"--max-connections", "100", "--max-per-address", "8"});
  constexpr int kFlood = 300;
  std::vector<std::unique_ptr<Connection>> flood;
  for (int i = 0; i < kFlood; ++i) {
    const bool stream = i % 2 == 0;
    flood.push_back(std::make_unique<Connection>(
        live.port(), std::chrono::milliseconds(stream ? 2000 : 300), "127.0.0.2"));
    ASSERT_TRUE(flood.back()->connected()) << i;
    flood.back()->send(stream ? "GET /events HTTP/1.1\r\nHost: x\r\n\r\n"
                              : "GET / HTTP/1.1\r\nHost: x\r\n");  // and never the rest
  }
  int loads = 0;
  for (int i = 0; i < 20; ++i) {
    const support::Response page = request(live.port(), "GET", "/");
    loads += page.status == 200 && page.body.find("<html") != std::string::npos;
  }
  EXPECT_EQ(loads, 20);

  // The flood's own next connection is told why, and when to come back, once the refusals
  // under way (64 at most, a second each) have ended.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  const support::Response refused = request(live.port(), "GET", "/standings.json", {}, "127.0.0.2");
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.header("Retry-After"), "2");
  EXPECT_NE(refused.body.find("from your address"), std::string::npos) << refused.body;

  // Of the flood, exactly the cap got a place: a stream's 200, or silence for a half-request;
  // the others were refused with 503, or, while 64 refusals were under way, closed.
  int placed = 0;
  int answered503 = 0;
  std::size_t firstStream = kFlood;
  for (std::size_t i = 0; i < flood.size(); ++i) {
    std::string text;
    flood[i]->readUntil(text, "\r\n\r\n");
    const int status = support::parseResponse(text).status;
    if (status == 503) ++answered503;
    if (status == 200 || (text.empty() && !flood[i]->closed() && i % 2 == 1)) {
      ++placed;
      if (status == 200 && firstStream == kFlood) firstStream = i;
    }
  }
  EXPECT_EQ(placed, 8);
  EXPECT_GT(answered503, 0);

  // One of its places freed, the flooding address gets it again.
  ASSERT_LT(firstStream, flood.size());
  flood[firstStream].reset();
  support::Response again;
  for (int attempt = 0; attempt < 50 && again.status != 200; ++attempt) {
    again = request(live.port(), "GET", "/standings.json", {}, "127.0.0.2");
    if (again.status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(again.status, 200);
}

TEST_F(LiveServerTest, TheEventStreamGivesTheWholeStateThenEachPressAndTheNextRun) {
  LiveProcess& live = start();
  Connection stream(live.port());
  stream.send("GET /events HTTP/1.1\r\nHost: x\r\n\r\n");
  std::string events;
  ASSERT_TRUE(stream.readUntil(events, "\n\n"));
  const support::Response head = support::parseResponse(events);
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("Content-Type"), "text/event-stream");
  EXPECT_NE(events.find("retry: "), std::string::npos);
  EXPECT_NE(events.find("data: {\"format\":\"korvelin-standings\""), std::string::npos);
  std::smatch id;
  ASSERT_TRUE(std::regex_search(events, id, std::regex(R"(\nid: (\d+)\n)")));
  const int firstId = std::stoi(id[1]);

  // A press: car 2 completes its third lap and takes the lead.
  std::size_t seen = events.size();
  appendTo(journal(), pressLine(2, 36190));
  ASSERT_TRUE(stream.readUntil(events, "\n\n", seen));
  const std::string second = events.substr(seen);
  ASSERT_TRUE(std::regex_search(second, id, std::regex(R"(id: (\d+)\n)")));
  EXPECT_GT(std::stoi(id[1]), firstId);
  EXPECT_NE(second.find("\"cars\":[{\"position\":1,\"car\":2,"), std::string::npos);

  // The next run's journal: the stream goes over to it.
  seen = events.size();
  appendTo(directory_ / "korvelin-journal-20240501-110000.txt", support::journalOpening());
  ASSERT_TRUE(stream.readUntil(events, "korvelin-journal-20240501-110000.txt", seen));
  ASSERT_TRUE(stream.readUntil(events, "\n\n", seen));

  // Every message's data is one JSON object on its line.
  int messages = 0;
  for (std::size_t at = events.find("\ndata: "); at != std::string::npos;
       at = events.find("\ndata: ", at + 1)) {
    const std::size_t start = at + 7;
    EXPECT_TRUE(isJsonObject(events.substr(start, events.find('\n', start) - start)));
    ++messages;
  }
  EXPECT_GE(messages, 3);
}

// A race with pit stops: the document tells each car in the pit lane or on the track, since
// when it stands there (for the pit timer), its stops and its stints; the stream carries the
// exit from the pit lane as it comes.
TEST_F(LiveServerTest, ThePitLaneInTheDocumentAndTheStream) {
  std::string empty = "\"";
  for (int i = 0; i < 12; ++i) empty += "\\x00";
  empty += "\"";
  std::string text =
      "korvelin-journal 4\n10:00:00.00 setup metric 0.75 \"Kart 14     \" \"Blue 7      \"";
  for (int car = 3; car <= 8; ++car) text += " " + empty;
  text += " time 3600\n10:00:00.00 start 36000\n";
  text += pressLine(1, 36005) + pressLine(2, 36006) + pressLine(1, 36065) +
          support::carLine("pit-in", 1, 36100) + support::carLine("pit-out", 1, 36142.25) +
          pressLine(2, 36066) + pressLine(1, 36150) + support::carLine("pit-in", 1, 36210.5);
  const fs::path race = directory_ / "korvelin-journal-20240501-110000.txt";
  appendTo(race, text);
  LiveProcess& live = start();
  const support::Response json = request(live.port(), "GET", "/standings.json");
  ASSERT_EQ(json.status, 200);
  ASSERT_TRUE(isJsonObject(json.body));
  ASSERT_EQ(carField(json.body, "car", 0), "1");
  EXPECT_EQ(carField(json.body, "in_pit", 0), "true");
  EXPECT_EQ(std::stod(carField(json.body, "pit_since", 0)), 36210.5);
  EXPECT_EQ(carField(json.body, "stops", 0), "2");
  EXPECT_EQ(carField(json.body, "stint", 0), "2");
  EXPECT_EQ(carField(json.body, "in_pit", 1), "false");
  EXPECT_EQ(carField(json.body, "pit_since", 1), "null");
  EXPECT_EQ(carField(json.body, "stops", 1), "0");
  // Its first stint ran 100 s to its entry, its stop 42.25 s; its second since the exit.
  EXPECT_EQ(boost::json::parse(carField(json.body, "stints", 0)),
            boost::json::parse("[{\"stint\":1,\"driver\":null,\"out\":0,\"in\":100,"
            "\"pit_in\":true,\"time\":100,\"laps\":1,\"best\":60,\"average\":60,"
            "\"pit_time\":42.25},"
            "{\"stint\":2,\"driver\":null,\"out\":142.25,\"in\":210.5,\"pit_in\":true,"
            "\"time\":68.25,\"laps\":1,\"best\":null,\"average\":null,\"pit_time\":null}]"));

  Connection stream(live.port());
  stream.send("GET /events HTTP/1.1\r\nHost: x\r\n\r\n");
  std::string events;
  ASSERT_TRUE(stream.readUntil(events, "\n\n"));
  const std::size_t seen = events.size();
  appendTo(race, support::carLine("pit-out", 1, 36230));
  ASSERT_TRUE(stream.readUntil(events, "\n\n", seen));
  const std::string change = events.substr(seen);
  EXPECT_NE(change.find("\"in_pit\":false"), std::string::npos) << change;
  EXPECT_NE(change.find("\"pit_since\":null"), std::string::npos) << change;
  EXPECT_NE(change.find("\"stint\":3"), std::string::npos) << change;
}

TEST_F(LiveServerTest, WithoutAJournalItWaitsAndEndsWithItsParent) {
  fs::remove(journal());
  pid_t parent = ::fork();
  if (parent == 0) {
    ::pause();
    ::_exit(0);
  }
  LiveProcess& live = start({"--parent", std::to_string(parent)});
  const support::Response json = request(live.port(), "GET", "/standings.json");
  EXPECT_EQ(field(json.body, "state"), "\"waiting\"");
  EXPECT_EQ(field(json.body, "journal"), "null");
  ::kill(parent, SIGKILL);
  ::waitpid(parent, nullptr, 0);
  int status = -1;
  for (int i = 0; i < 100 && ::waitpid(live.pid(), &status, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(LiveCommandLineTest, APortInUseAndAWrongValueAreErrorsWithTheirExitStatus) {
  const fs::path directory = support::makeTemporaryDirectory("korvelin-live-port-");
  LiveProcess first(KORVELIN_LIVE_BINARY, directory);
  const std::string port = std::to_string(first.port());
  const e2e::CommandResult second = e2e::runCommand({KORVELIN_LIVE_BINARY, "--port", port, "--bind", "127.0.0.1", directory.string()});
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("korvelin-live: cannot listen on port " + port), std::string::npos);
  for (const auto& [option, value, message] : std::vector<std::array<std::string, 3>>{
           {"--port", "70000", "the port is 0 to 65535"},
           {"--max-per-address", "0", "--max-per-address takes 1 to 100000"},
           {"--max-feed-clients", "many", "--max-feed-clients takes 1 to 100000"}}) {
    const e2e::CommandResult wrong = e2e::runCommand({KORVELIN_LIVE_BINARY, option, value});
    EXPECT_EQ(wrong.status, 2) << option;
    EXPECT_NE(wrong.err.find("korvelin-live: " + message), std::string::npos) << wrong.err;
  }
  fs::remove_all(directory);
}

}  // namespace
}  // namespace korvelin
