// The explorer's frames from request to last byte: a client on loopback asks
// the server, running in this process, for the default view's counts (1200
// x 800 cells, skip 1000, 2000 points a column) as the page does, for the
// sweep's text of them, and for a window at skip 100000.  The sweep's
// workers are as many as the processors the process may use (taskset).
// And the time a long orbit takes to stop once its client has gone.
#include <utility>

#include <benchmark/benchmark.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "explore/server.h"
#include "extended/floating_point_environment.h"
#include "runtime/processor_count.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

// One server for all the benchmarks, on a free port.
class benchmark_server {
 public:
  benchmark_server() : server_(settings()), port_(port_of(server_.url())) {
    thread_ = std::thread([this] { server_.run(); });
  }
  ~benchmark_server() {
    server_.stop();
    thread_.join();
  }
  [[nodiscard]] std::string port() const { return port_; }

 private:
  static server_settings settings() {
    server_settings s;
    s.threads = available_processors();
    // One orbit at a time: the next waits for the one before to stop.
    s.orbits_at_once = 1;
    return s;
  }
  static std::string port_of(const std::string& url) {
    const std::size_t colon = url.rfind(':');
    return url.substr(colon + 1, url.size() - colon - 2);
  }
  explore_server server_;
  std::string port_;
  std::thread thread_;
};

benchmark_server& server() {
  static benchmark_server instance;
  return instance;
}

// A request sent over a new connection, as the page's are.
void send_request(asio::ip::tcp::socket& socket, const std::string& target,
                  const std::string& encoding) {
  asio::ip::tcp::resolver resolver(socket.get_executor());
  asio::connect(socket, resolver.resolve("127.0.0.1", server().port()));
  http::request<http::empty_body> request(http::verb::get, target, 11);
  request.set(http::field::host, "127.0.0.1:" + server().port());
  if (!encoding.empty()) request.set(http::field::accept_encoding, encoding);
  http::write(socket, request);
}

// The whole answer's body, in the content coding asked for (none when
// empty), as it comes.
std::size_t fetch(const std::string& target, const std::string& encoding = "") {
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  send_request(socket, target, encoding);
  // Read 64 KiB at a time, as a browser's socket reads go: the buffer's
  // own start would be 512 bytes a read, thousands of system calls for a
  // frame, which timed the client more than the server.
  beast::flat_buffer buffer;
  buffer.reserve(std::size_t{1} << 16);
  http::response_parser<http::string_body> parser;
  parser.body_limit(64 * 1024 * 1024);
  http::read(socket, buffer, parser);
  if (parser.get().result() != http::status::ok) throw std::runtime_error(parser.get().body());
  return parser.get().body().size();
}

void frame(benchmark::State& state, const std::string& target, const std::string& encoding = "") {
  establish_floating_point_environment();
  std::size_t bytes = 0;
  for (auto _ : state) bytes = fetch(target, encoding);
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["threads"] = available_processors();
}

const std::string default_view = "from=2.8&to=4&r-count=1200&x0=0.3&skip=1000&points=2000";

BENCHMARK_CAPTURE(frame, default_view_counts, "/counts?" + default_view)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// As a browser asks for it, gzip-encoded for a remote link.
BENCHMARK_CAPTURE(frame, default_view_counts_gzip, "/counts?" + default_view, "gzip")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(frame, default_view_density_text, "/density?" + default_view)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(frame, skip_100000_counts,
                  "/counts?from=2.8&to=4&r-count=1200&x0=0.3&skip=100000&points=2000")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// From the close of a long orbit's connection (10^9 steps, seconds of
// work) to the answer of a one-point orbit queued behind it on the one
// thread for orbits: the stop, and the short orbit's own microseconds.
void long_orbit_stopped(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    send_request(socket, "/orbit?r=3.9&x0=0.3&skip=999999000&points=1000", "");
    // Well into its skip.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    state.ResumeTiming();
    socket.close();
    fetch("/orbit?r=3.2&points=1");
  }
}
BENCHMARK(long_orbit_stopped)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
