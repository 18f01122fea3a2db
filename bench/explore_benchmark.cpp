// The explorer's frames from request to last byte: a client on loopback asks
// the server, running in this process, for the default view's counts (1200
// x 800 cells, skip 1000, 2000 points a column) as the page does, for the
// sweep's text of them, and for a window at skip 100000.  The sweep's
// workers are as many as the processors the process may use (taskset).
#include <utility>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <benchmark/benchmark.h>
#include <stdexcept>
#include <string>
#include <thread>

#include "explore/server.h"
#include "extended/floating_point_environment.h"
#include "sweep/processor_count.h"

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

// The whole answer's body, over a new connection as the page's are.
std::size_t fetch(const std::string& target) {
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  asio::ip::tcp::resolver resolver(io);
  asio::connect(socket, resolver.resolve("127.0.0.1", server().port()));
  http::request<http::empty_body> request(http::verb::get, target, 11);
  request.set(http::field::host, "127.0.0.1:" + server().port());
  http::write(socket, request);
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.body_limit(64 * 1024 * 1024);
  http::read(socket, buffer, parser);
  if (parser.get().result() != http::status::ok) throw std::runtime_error(parser.get().body());
  return parser.get().body().size();
}

void frame(benchmark::State& state, const std::string& target) {
  establish_floating_point_environment();
  std::size_t bytes = 0;
  for (auto _ : state) bytes = fetch(target);
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["threads"] = available_processors();
}

const std::string default_view = "from=2.8&to=4&r-count=1200&x0=0.3&skip=1000&points=2000";

BENCHMARK_CAPTURE(frame, default_view_counts, "/counts?" + default_view)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(frame, default_view_density_text, "/density?" + default_view)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(frame, skip_100000_counts,
                  "/counts?from=2.8&to=4&r-count=1200&x0=0.3&skip=100000&points=2000")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
