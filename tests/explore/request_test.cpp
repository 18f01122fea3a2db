// The explorer's requests: their targets decoded, their parameters read by
// the sweep's option code and held to the caps, the Host a request may name,
// and the frames' bodies against the sweep's own output.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "explore/command_line.h"
#include "explore/frame_bodies.h"
#include "explore/frame_request.h"
#include "explore/gzip_encoding.h"
#include "explore/host_check.h"
#include "explore/measure_body.h"
#include "explore/orbit_body.h"
#include "explore/page_files.h"
#include "explore/query.h"
#include "map/logistic_map.h"
#include "options/option_error.h"
#include "sweep/test_support.h"
#include "text/significant_text.h"
#include "text/whole_real.h"
#ifdef LOGISTIC_MAP_HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

std::string message_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const option_error& refused) {
    return refused.what();
  }
  return "(accepted)";
}

TEST(Targets, AreSplitAndDecoded) {
  const request_target target = parse_target("/density?from=3.5&to=%34&x0=1e-1&skip=&&points");
  EXPECT_EQ("/density", target.path);
  const query_parameters expected = {
      {"from", "3.5"}, {"to", "4"}, {"x0", "1e-1"}, {"skip", ""}, {"points", ""}};
  EXPECT_EQ(expected, target.parameters);
  EXPECT_EQ((query_parameters{{"x0", "+0.3 x"}}), parse_target("/?x0=%2B0.3+x").parameters);
  EXPECT_EQ("/", parse_target("/").path);
}

TEST(Targets, WithBadEscapesOrControlCharactersAreRefused) {
  for (const char* target : {"/density?from=%4", "/density?from=%zz1", "/a%0Ab", "/?x=%00"}) {
    EXPECT_NE("(accepted)", message_of([&] { parse_target(target); })) << target;
  }
}

struct refused_request {
  const char* target;
  const char* message;
};

void PrintTo(const refused_request& c, std::ostream* os) { *os << c.target; }

class DensityRequests : public testing::TestWithParam<refused_request> {};

// Each field's bad value gets the sweep's own message, and a request beyond
// a cap names it.
TEST_P(DensityRequests, AreRefusedWithTheMessage) {
  const refused_request& c = GetParam();
  const request_target target = parse_target(c.target);
  EXPECT_EQ(c.message, message_of([&] { density_options(target.parameters, 2, frame_limits{}); }));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DensityRequests,
    testing::Values(
        refused_request{"/density?from=abc", "--from: not a number: abc"},
        refused_request{"/density?to=4x", "--to: not a number: 4x"},
        refused_request{"/density?from=3.9&to=3.8", "--to is below --from: 3.8 < 3.9"},
        refused_request{"/density?r-count=0", "--r-count: not from 1 to 2147483647: 0"},
        refused_request{"/density?r-count=5&steps=5", "--r-count, --steps: not both"},
        refused_request{"/density?x-from=0.5&x-to=0.25",
                        "--x-to is not above --x-from: 0.25 <= 0.5"},
        refused_request{"/density?x0=zero", "--x0: not a number: zero"},
        refused_request{"/density?skip=-5", "--skip: not a number: -5"},
        refused_request{"/density?points=0", "--points: not from 1 to 2147483647: 0"},
        refused_request{"/density?density=12",
                        "--density: not COLUMNSxROWS, each from 1 to 10000: 12"},
        // A value is never taken for an option of its own.
        refused_request{"/density?skip=--threads", "--skip: not a number: --threads"},
        refused_request{"/density?threads=64", "unknown parameter: threads"},
        refused_request{"/density?shard=1/2", "unknown parameter: shard"},
        refused_request{"/density?help=", "unknown parameter: help"},
        refused_request{"/density?density=2001x2000",
                        "--density: 2001x2000 is 4002000 cells, more than the 4000000 a frame may "
                        "have"},
        refused_request{"/density?r-count=10000&skip=100000&points=1000",
                        "--r-count, --skip, --points: 1010000000 steps, more than the 1000000000 a "
                        "request may take"}));

TEST(DensityRequests, TakeTheSweepsDefaultsAndTheFramesSize) {
  const sweep_options options = density_options({}, 3, frame_limits{});
  ASSERT_TRUE(options.density);
  EXPECT_EQ(1200, options.density->columns);
  EXPECT_EQ(800, options.density->rows);
  EXPECT_EQ(1201, options.grid.size());
  EXPECT_EQ(3, options.threads);
  EXPECT_EQ("2.8", options.grid.text(0));
  EXPECT_EQ(1000, options.skip);
}

TEST(OrbitRequests, AreTheGridOfTheirOneR) {
  const sweep_options options = orbit_options(
      parse_target("/orbit?r=3.5699456718000000001&points=50").parameters, frame_limits{});
  EXPECT_EQ(1, options.grid.size());
  EXPECT_EQ("3.5699456718000000001", options.grid.text(0));
  EXPECT_EQ(50, options.points);
}

TEST(OrbitRequests, AreRefusedWithTheMessage) {
  const auto refused = [](const char* target) {
    return message_of([&] { orbit_options(parse_target(target).parameters, frame_limits{}); });
  };
  EXPECT_EQ("--r: missing", refused("/orbit?points=5"));
  EXPECT_EQ("unknown parameter: from", refused("/orbit?r=3&from=2"));
  EXPECT_EQ("--r: not a number: 3,5", refused("/orbit?r=3,5"));
  EXPECT_EQ("--points: 100001 points, more than the 100000 an orbit may have",
            refused("/orbit?r=3&points=100001"));
  EXPECT_EQ("--skip, --points: 1000000100 steps, more than the 1000000000 a request may take",
            refused("/orbit?r=3&skip=1000000000&points=100"));
}

struct host_case {
  const char* host;
  const char* address;
  bool loopback;
  bool allowed;
  std::uint16_t port = 8080;
};

TEST(Hosts, AreOnlyTheServersOwn) {
  const std::vector<host_case> cases = {
      {"127.0.0.1:8080", "127.0.0.1", true, true},
      {"localhost:8080", "127.0.0.1", true, true},
      {"LocalHost:8080", "127.0.0.1", true, true},
      {"[::1]:8080", "[::1]", true, true},
      {"127.0.0.1:8081", "127.0.0.1", true, false},
      {"127.0.0.1", "127.0.0.1", true, false},
      {"evil.example:8080", "127.0.0.1", true, false},
      {"localhost.evil.example:8080", "127.0.0.1", true, false},
      {"", "127.0.0.1", true, false},
      // Away from loopback, localhost is another machine's name for itself.
      {"localhost:8080", "192.168.1.5", false, false},
      {"192.168.1.5:8080", "192.168.1.5", false, true},
      // Browsers leave out the port of http://ADDRESS/, and only port 80's.
      {"127.0.0.1", "127.0.0.1", true, true, 80},
      {"127.0.0.1:80", "127.0.0.1", true, true, 80},
      {"localhost", "127.0.0.1", true, true, 80},
      {"127.0.0.1:", "127.0.0.1", true, false, 80},
      {"evil.example", "127.0.0.1", true, false, 80},
      {"localhost", "192.168.1.5", false, false, 80},
  };
  for (const host_case& c : cases) {
    EXPECT_EQ(c.allowed, is_own_host(c.host, c.address, c.port, c.loopback))
        << c.host << " on port " << c.port;
  }
}

struct site_case {
  const char* origin;
  const char* fetch_site;
  const char* refusal;  // empty when allowed
};

TEST(Sites, OnlyThePagesOwnAndScriptsPass) {
  const std::vector<site_case> cases = {
      {"", "", ""},
      {"http://127.0.0.1:8080", "same-origin", ""},
      {"http://127.0.0.1:8080", "", ""},
      {"", "none", ""},
      {"", "cross-site", "refused: a request from another site (Sec-Fetch-Site cross-site)"},
      {"http://127.0.0.1:8080", "same-site",
       "refused: a request from another site (Sec-Fetch-Site same-site)"},
      {"", "Cross-Site", "refused: a request from another site (Sec-Fetch-Site Cross-Site)"},
      {"http://evil.example", "",
       "refused: a request from another site (Origin http://evil.example)"},
      {"null", "", "refused: a request from another site (Origin null)"},
      {"http://127.0.0.1:80", "",
       "refused: a request from another site (Origin http://127.0.0.1:80)"},
      {"http://127.0.0.1:8080.evil.example", "",
       "refused: a request from another site (Origin http://127.0.0.1:8080.evil.example)"},
      {"https://127.0.0.1:8080", "",
       "refused: a request from another site (Origin https://127.0.0.1:8080)"},
  };
  for (const site_case& c : cases) {
    EXPECT_EQ(c.refusal, other_site_refusal("127.0.0.1:8080", c.origin, c.fetch_site).value_or(""))
        << c.origin << " " << c.fetch_site;
  }
}

TEST(ContentCodings, AdmitGzipAsTheRfcReadsThem) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"", false},
      {"gzip", true},
      {"gzip, deflate, br, zstd", true},
      {"deflate, GZip;q=0.5", true},
      {"x-gzip", true},
      {"br", false},
      {"identity", false},
      {"gzip;q=0", false},
      {"gzip; q=0.000", false},
      {"gzip;q=0.001", true},
      {"*", true},
      {"*;q=0", false},
      {"*, gzip;q=0", false},
      {"gzip;q=0, *", false},
      {"identity, *;q=0.1", true},
  };
  for (const auto& [accepted, gzip] : cases) EXPECT_EQ(gzip, accepts_gzip(accepted)) << accepted;
}

TEST(CommandLine, TakesPortAndAddress) {
  const std::vector<std::string_view> words = {"--port", "8080", "--listen=::1"};
  const auto options = parse_explore_options(words);
  ASSERT_TRUE(options);
  EXPECT_EQ(8080, options->port);
  EXPECT_EQ("::1", options->address);
  EXPECT_FALSE(parse_explore_options(std::vector<std::string_view>{"-h"}));
  const auto refused = [](std::vector<std::string_view> arguments) {
    return message_of([&] { parse_explore_options(arguments); });
  };
  EXPECT_EQ("--port: not from 0 to 65535: 65536", refused({"--port", "65536"}));
  EXPECT_EQ("--port: not a number: 80a", refused({"--port=80a"}));
  EXPECT_EQ("--listen: missing argument", refused({"--listen"}));
  EXPECT_EQ("unknown option: --threads", refused({"--threads", "2"}));
}

// The bytes of GET /density are the sweep's, whatever the threads.
TEST(Frames, DensityTextIsTheSweepsOutput) {
  const request_target target =
      parse_target("/density?from=3.5&to=4&steps=37&density=12x9&skip=100&points=33&x0=0.25");
  std::atomic<bool> stopped{false};
  const auto text = density_text(density_options(target.parameters, 3, frame_limits{}), stopped);
  ASSERT_TRUE(text);
  EXPECT_EQ(
      sweep_output("--from 3.5 --to 4 --steps 37 --density 12x9 --skip 100 --points 33 --x0 0.25"),
      *text);
}

std::uint32_t u32_at(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t k = 4; k-- > 0;) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + k]);
  }
  return value;
}

// The page's counts are the text's, in the same order, after the columns'
// r texts; a column no r falls into has an empty text (r index i of 5 is in
// column floor(7 i / 5): 0, 1, 2, 4, 5).  Several r a column are added up
// across the lanes and the workers, into cells past one byte and two (up to
// 2000 points of each of 100 r in one cell), and in a window of x.
TEST(Frames, CountsAreTheTextsCounts) {
  struct frame_case {
    const char* target;
    std::int32_t threads;
    std::size_t cells;
    const char* texts = nullptr;  // the columns' r texts, when checked
  };
  for (const frame_case& c : std::initializer_list<frame_case>{
           {"/counts?from=3&to=4&steps=5&density=7x4&skip=100&points=20", 2, 7 * 4,
            "3\n3.25\n3.5\n\n3.75\n4\n\n"},
           {"/counts?from=2.9&to=4&r-count=61&density=4x9&skip=50&points=300", 3, 4 * 9},
           {"/counts?from=3.2&to=3.3&r-count=100&density=1x2&skip=10&points=2000", 2, 1 * 2},
           {"/counts?from=3.5&to=4&r-count=33&density=5x6&points=200&x-from=0.3&x-to=0.9", 2,
            5 * 6},
       }) {
    const request_target target = parse_target(c.target);
    std::atomic<bool> stopped{false};
    const sweep_options options = density_options(target.parameters, c.threads, frame_limits{});
    const auto body = density_counts(options, stopped);
    const auto text = density_text(options, stopped);
    ASSERT_TRUE(body && text) << c.target;
    const std::uint32_t length = u32_at(*body, 0);
    if (c.texts) EXPECT_EQ(c.texts, body->substr(4, length));
    std::istringstream in(text->substr(text->find('\n') + 1));
    std::size_t at = 4 + length;
    for (std::uint64_t count = 0; in >> count; at += 4) {
      EXPECT_EQ(count, u32_at(*body, at)) << c.target << " at " << at;
    }
    EXPECT_EQ(body->size(), at) << c.target;
    EXPECT_EQ(4u + length + 4 * c.cells, body->size()) << c.target;
  }
}

// The bytes of GET /measure are the sweep's --measure, whatever the threads,
// with the digits asked for or without.
TEST(Frames, MeasureTextIsTheSweepsOutput) {
  for (const char* digits : {"", "&digits=12"}) {
    const request_target target = parse_target(
        std::string("/measure?from=2.9&to=4&r-count=23&skip=300&points=64&x0=0.25") + digits);
    std::atomic<bool> stopped{false};
    const auto text = measure_text(measure_options(target.parameters, 3, frame_limits{}), stopped);
    ASSERT_TRUE(text) << digits;
    EXPECT_EQ(sweep_output(std::string("--from 2.9 --to 4 --r-count 23 --skip 300 --points 64 "
                                       "--x0 0.25 --measure") +
                           (*digits ? " --digits 12" : "")),
              *text);
    EXPECT_EQ(24u, lines_of(*text).size());
  }
}

// An orbit is held whole for its measures, so its points have the orbit's
// cap, and the steps the frames'.
TEST(MeasureRequests, AreRefusedWithTheMessage) {
  const frame_limits limits{.cells = 100, .steps = 10'000, .orbit_points = 50};
  for (const auto& [target, message] : std::initializer_list<std::pair<const char*, const char*>>{
           {"/measure?points=51", "--points: 51 points, more than the 50 an orbit may have"},
           {"/measure?r-count=10&skip=951&points=50",
            "--r-count, --skip, --points: 10010 steps, more than the 10000 a request may take"},
           {"/measure?density=4x4", "unknown parameter: density"},
           {"/measure?digits=22", "--digits: not from 1 to 21: 22"},
       }) {
    // clang 14 cannot capture a structured binding: the target goes in as a copy.
    EXPECT_EQ(message, message_of([&limits, query = target] {
                measure_options(parse_target(query).parameters, 2, limits);
              }))
        << target;
  }
}

TEST(Frames, StoppedBeforeTheirEndHaveNoBody) {
  std::atomic<bool> stopped{true};
  const sweep_options options = density_options({}, 2, frame_limits{});
  EXPECT_FALSE(density_text(options, stopped));
  EXPECT_FALSE(density_counts(options, stopped));
  EXPECT_FALSE(orbit_json(orbit_options({{"r", "3.2"}}, frame_limits{}), stopped));
  EXPECT_FALSE(measure_text(measure_options({}, 2, frame_limits{}), stopped));
}

// The period-2 orbit of 3.2: its values the program's own x(n), each to 21
// digits, and its measures those of the sweep.
TEST(Frames, OrbitHoldsItsValuesAndMeasures) {
  std::atomic<bool> stopped{false};
  const auto json =
      orbit_json(orbit_options(parse_target("/orbit?r=3.2&x0=0.5&skip=1000&points=4").parameters,
                               frame_limits{}),
                 stopped);
  ASSERT_TRUE(json);
  const extended_real r = read_whole_real("3.2").value;
  std::string values;
  for (std::int32_t n = 1000; n < 1004; ++n) {
    const extended_real x = iterate_logistic_map(r, read_whole_real("0.5").value, n);
    values += (values.empty() ? "\"" : ", \"") + significant_text(x, 21) + "\"";
  }
  EXPECT_EQ(
      "{\"r\": \"3.2\", \"x0\": \"0.5\", \"skip\": 1000, \"period\": 2, \"cycle\": 2, "
      "\"lyapunov\": \"-0.916291\", \"multiplier\": \"0.16\", \"values\": [" +
          values + "]}\n",
      *json);
}

// The skip is taken in stretches, so that a stop is seen within one: past a
// stretch's end, a chaotic orbit and one whose period skip ends each
// stretch keep every bit of the skip taken at once.
TEST(Frames, OrbitsSkippedInStretchesAreTheOrbitTakenAtOnce) {
  for (const char* r_text : {"3.9", "3.5"}) {
    std::atomic<bool> stopped{false};
    const std::string target = std::string("/orbit?r=") + r_text + "&x0=0.3&skip=1200000&points=2";
    const auto json =
        orbit_json(orbit_options(parse_target(target).parameters, frame_limits{}), stopped);
    ASSERT_TRUE(json);
    const extended_real r = read_whole_real(r_text).value;
    const extended_real x = iterate_logistic_map(r, read_whole_real("0.3").value, 1'200'000);
    EXPECT_NE(std::string::npos, json->find("\"values\": [\"" + significant_text(x, 21) + "\", \""))
        << *json;
  }
}

#ifdef LOGISTIC_MAP_HAVE_ZLIB
std::string inflated(const std::string& gzipped) {
  z_stream stream{};
  EXPECT_EQ(Z_OK, inflateInit2(&stream, 15 + 16));
  std::string out;
  char chunk[65536];
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzipped.data()));
  stream.avail_in = static_cast<uInt>(gzipped.size());
  int result = Z_OK;
  while (result == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    result = inflate(&stream, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - stream.avail_out);
  }
  // The end of the stream, its CRC-32 and size checked, and nothing after it.
  EXPECT_EQ(Z_STREAM_END, result);
  EXPECT_EQ(0u, stream.avail_in);
  inflateEnd(&stream);
  return out;
}

// Stretches compressed on several threads make one gzip member: empty, one
// byte, at the edges of a stretch (2^18 bytes), more stretches than threads
// and more threads than stretches; counts compressed as counts and as text,
// and text, which compresses less than the first guess of its size, so its
// output has to grow.
TEST(Gzip, DecodesToTheBody) {
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{1} << 18, (std::size_t{1} << 18) + 1,
        (std::size_t{1} << 20) + 1, std::size_t{3} * (1 << 19) + 7}) {
    std::string counts(size, '\0');
    // Runs of zeros and counts, as a frame has.
    for (std::size_t k = 0; k < size; k += 97) counts[k] = static_cast<char>(k * 31 / 7);
    std::string text(size, ' ');
    // Digits that repeat little: a byte in six or seven of the output each.
    std::uint32_t state = 1;
    for (char& c : text) {
      state = state * 1103515245u + 12345u;
      c = static_cast<char>('0' + (state >> 16) % 10);
    }
    for (const auto& [body, content] :
         {std::pair{&counts, gzip_content::counts}, std::pair{&counts, gzip_content::text},
          std::pair{&text, gzip_content::text}}) {
      for (const std::int32_t threads : {1, 2, 7}) {
        const std::optional<std::string> gzipped = gzip_compressed(*body, threads, content);
        ASSERT_TRUE(gzipped);
        EXPECT_TRUE(inflated(*gzipped) == *body)
            << size << " bytes on " << threads << " threads, "
            << (content == gzip_content::counts ? "counts" : "text");
      }
    }
  }
}
#endif

TEST(Page, FilesAreServedByPath) {
  ASSERT_NE(nullptr, find_page_file("/"));
  EXPECT_EQ("/index.html", find_page_file("/")->path);
  EXPECT_EQ("text/javascript; charset=utf-8", find_page_file("/explorer.js")->content_type);
  EXPECT_NE(std::string_view::npos, find_page_file("/")->body.find("/explorer.js"));
  EXPECT_EQ(nullptr, find_page_file("/../etc/passwd"));
  EXPECT_EQ(nullptr, find_page_file("/index.htm"));
  ASSERT_NE(nullptr, find_page_file("/favicon.svg"));
  EXPECT_EQ("image/svg+xml", find_page_file("/favicon.svg")->content_type);
}

// Every module a script imports is among the files, so that none is missing
// from the list the build embeds.
TEST(Page, ModulesImportedAreServed) {
  int imports = 0;
  for (const page_file& file : embedded_files()) {
    if (!file.path.ends_with(".js")) continue;
    EXPECT_EQ("text/javascript; charset=utf-8", file.content_type) << file.path;
    for (std::size_t at = file.body.find("from \"./"); at != std::string_view::npos;
         at = file.body.find("from \"./", at + 1)) {
      const std::size_t name = at + 8;  // after from "./
      const std::string_view imported = file.body.substr(name, file.body.find('"', name) - name);
      EXPECT_NE(nullptr, find_page_file("/" + std::string(imported)))
          << file.path << ": " << imported;
      ++imports;
    }
  }
  EXPECT_GT(imports, 10);
}

}  // namespace
