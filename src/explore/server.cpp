#include "explore/server.h"

// Asio needs std::exchange and std::move declared first with g++ 12 in C++20.
#include <utility>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <csignal>
#include <new>
#include <optional>
#include <set>
#include <system_error>
#include <variant>
#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#endif

#include "explore/frame_bodies.h"
#include "explore/gzip_encoding.h"
#include "explore/header_scan.h"
#include "explore/host_check.h"
#include "explore/locate_body.h"
#include "explore/measure_body.h"
#include "explore/orbit_body.h"
#include "explore/page_files.h"
#include "explore/query.h"
#include "explore/request_check.h"
#include "extended/floating_point_environment.h"
#include "locate/located.h"
#include "options/option_error.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr auto request_time = std::chrono::seconds(10);
// From the request's arrival to its answer ready, waiting for a thread
// included; then the answer has as long again to be read.
constexpr auto answer_time = std::chrono::seconds(60);
constexpr auto response_time = std::chrono::seconds(60);
// After the answer, what the client still sends is read and dropped for a
// while: closing with unread input would reset the connection and could
// destroy the answer before the client has read it.
constexpr auto linger_time = std::chrono::seconds(2);
// What a client may send past its request's header before it is cut off.
constexpr std::size_t dropped_input_limit = std::size_t{4} << 20;
// Sent to an HTTP/1.1 client that half-closes while its frame is computed:
// a client that has gone altogether answers it with a reset, which stops
// the frame, while one that only closed its sending half gets its answer.
constexpr std::string_view still_working = "HTTP/1.1 102 Processing\r\n\r\n";

using response = http::response<http::string_body>;

enum class frame_kind { density_text, counts, orbit, measure_text, locate_text };

// A frame's body, none when it was stopped, or why it could not be made.
struct frame_result {
  std::optional<std::string> body;
  std::string failure;
  bool gzipped = false;
};

frame_result gzipped(frame_result result, bool gzip, std::int32_t threads, gzip_content content) {
  if (gzip && result.body) {
    if (std::optional<std::string> compressed = gzip_compressed(*result.body, threads, content)) {
      result.body = std::move(compressed);
      result.gzipped = true;
    }
  }
  return result;
}

// On a thread of the pool: what leaves it must not be an exception, which
// would end the program.
// The work a request asks for: the sweep's options or the locator's.
using work = std::variant<sweep_options, locate_options>;

frame_result computed_frame(frame_kind kind, const work& asked, bool gzip, std::int32_t threads,
                            std::atomic<bool>& stop) {
  if (stop) return {};
  try {
    if (kind == frame_kind::locate_text) {
      return gzipped({located_text(std::get<locate_options>(asked), stop), {}}, gzip, threads,
                     gzip_content::text);
    }
    const auto& options = std::get<sweep_options>(asked);
    return gzipped({kind == frame_kind::density_text   ? density_text(options, stop)
                    : kind == frame_kind::counts       ? density_counts(options, stop)
                    : kind == frame_kind::measure_text ? measure_text(options, stop)
                                                       : orbit_json(options, stop),
                    {}},
                   gzip, threads,
                   kind == frame_kind::counts ? gzip_content::counts : gzip_content::text);
  } catch (const std::bad_alloc&) {
    return {std::nullopt, "out of memory"};
  } catch (const std::system_error& failure) {
    return {std::nullopt, "cannot start a thread: " + failure.code().message()};
  } catch (const locate_failure& failure) {
    return {std::nullopt, failure.what()};
  }
}

// Once the server stops, a second stop signal (Ctrl-C reaches the whole
// process group, and a script in front may pass on a SIGTERM of its own)
// must not kill the process as the signal set goes and leaves the default
// action: held blocked, it stays pending until the process has exited.
// Called with the pool joined, so that no thread of ours takes it instead.
void hold_stop_signals() {
#ifndef _WIN32
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
#endif
}

std::string address_text(const asio::ip::address& address) {
  return address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
}

}  // namespace

struct explore_server::state {
  explicit state(const server_settings& s)
      : settings(s),
        acceptor(io),
        pool(static_cast<std::size_t>(s.frames_at_once)),
        orbit_pool(static_cast<std::size_t>(s.orbits_at_once)),
        signals(io, SIGINT, SIGTERM) {
    beast::error_code ec;
    const asio::ip::address address = asio::ip::make_address(s.address, ec);
    if (ec) throw option_error("--listen: not an IP address: " + s.address);
    const tcp::endpoint endpoint(address, s.port);
    const auto fail_on_error = [&] {
      if (ec) {
        throw listen_error("cannot listen on " + address_text(address) + ":" +
                           std::to_string(s.port) + ": " + ec.message());
      }
    };
    acceptor.open(endpoint.protocol(), ec);
    fail_on_error();
#ifndef _WIN32
    // A restarted server gets its port back at once; on Windows the option
    // would let another program take a port in use.
    acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
#endif
    acceptor.bind(endpoint, ec);
    fail_on_error();
    acceptor.listen(asio::socket_base::max_listen_connections, ec);
    fail_on_error();
  }

  void accept();
  void shut_down() {
    beast::error_code ignored;
    acceptor.close(ignored);
    for (const auto& stop : running) *stop = true;
    io.stop();
  }

  // Declared before the io context, which may still hold sessions when it
  // goes, and touched on its thread only: the frames' stop flags, the
  // connections open, and the bytes of the answers being written.
  server_settings settings;
  std::set<std::shared_ptr<std::atomic<bool>>> running;
  int connections = 0;
  std::size_t answers_held = 0;
  asio::io_context io;
  tcp::acceptor acceptor;
  // Orbits take one thread each and run apart from the frames, so that a
  // few long orbits never keep a frame waiting.
  asio::thread_pool pool;
  asio::thread_pool orbit_pool;
  asio::signal_set signals;
};

namespace {

class session : public std::enable_shared_from_this<session> {
 public:
  session(tcp::socket socket, explore_server::state& server)
      : stream_(std::move(socket)), server_(server) {
    ++server_.connections;
  }
  ~session() {
    server_.answers_held -= held_;
    --server_.connections;
  }

  void start() {
    // The limits are the scan's, checked before the parser sees the bytes.
    parser_.header_limit(request_line_limit + header_fields_limit + 4);
    stream_.expires_after(request_time);
    read_header();
  }

 private:
  void read_header() {
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = shared_from_this()](beast::error_code ec, std::size_t size) {
                              self->buffer_.commit(size);
                              self->received(ec);
                            });
  }

  void received(beast::error_code ec) {
    const auto data = buffer_.cdata();
    const header_scan scan = scan_header({static_cast<const char*>(data.data()), data.size()});
    buffer_.consume(scan.leading);
    if (scan.refused) return refuse(*scan.refused);
    // What arrived with a close or a timeout, short of a header, is no request.
    if (scan.size == 0) return ec ? close() : read_header();
    const auto header = buffer_.data();
    read_later_minor_as_1_1({static_cast<char*>(header.data()), scan.size});
    parser_.put(buffer_.cdata(), ec);
    if (ec) {
      const auto rest = buffer_.cdata();
      const std::optional<refusal> refused =
          unreadable_request(ec, {static_cast<const char*>(rest.data()), rest.size()});
      if (!refused) return close();
      return refuse(*refused);
    }
    read(parser_.get());
  }

  void read(const http::request_header<>& header) {
    arrived_ = std::chrono::steady_clock::now();
    stream_.expires_never();
    head_ = header.method() == http::verb::head;
    http11_ = header.version() >= 11;
    if (const std::optional<refusal> refused = unserved_request(header, !parser_.is_done())) {
      return refuse(*refused);
    }
    drop_input();
    answer(header);
  }

  void refuse(const refusal& refused) {
    stream_.expires_never();
    drop_input();
    send_text(refused.status, refused.reason);
  }

  void answer(const http::request_header<>& request) {
    beast::error_code ec;
    const tcp::endpoint local = stream_.socket().local_endpoint(ec);
    if (ec) return close();  // the client is gone already
    const std::string own_address = address_text(local.address());
    const std::string_view target_text(request.target().data(), request.target().size());
    const std::optional<absolute_target> absolute = absolute_form(target_text);
    const auto host = request[http::field::host];
    const std::string_view host_text =
        absolute ? absolute->authority : std::string_view(host.data(), host.size());
    if (!is_own_host(host_text, own_address, local.port(), local.address().is_loopback())) {
      return send_text(http::status::forbidden,
                       "not this server's address: Host " + std::string(host_text));
    }
    const auto origin = request[http::field::origin];
    const auto fetch_site = request[beast::string_view("Sec-Fetch-Site")];
    if (const std::optional<std::string> refused = other_site_refusal(
            host_text, {origin.data(), origin.size()}, {fetch_site.data(), fetch_site.size()})) {
      return send_text(http::status::forbidden, *refused);
    }
    const auto accepted = request[http::field::accept_encoding];
    gzip_ = accepts_gzip({accepted.data(), accepted.size()});
    try {
      const request_target target =
          parse_target(absolute ? std::string_view(absolute->origin_form) : target_text);
      if (const page_file* file = find_page_file(target.path)) return send_file(*file);
      if (target.path == "/density") {
        return compute(
            frame_kind::density_text,
            density_options(target.parameters, server_.settings.threads, server_.settings.limits));
      }
      if (target.path == "/counts") {
        return compute(
            frame_kind::counts,
            density_options(target.parameters, server_.settings.threads, server_.settings.limits));
      }
      if (target.path == "/measure") {
        return compute(
            frame_kind::measure_text,
            measure_options(target.parameters, server_.settings.threads, server_.settings.limits));
      }
      if (target.path == "/orbit") {
        return compute(frame_kind::orbit,
                       orbit_options(target.parameters, server_.settings.limits));
      }
      if (target.path == "/locate") {
        return compute(frame_kind::locate_text, locate_request(target.parameters));
      }
      send_text(http::status::not_found, "no such page: " + target.path);
    } catch (const option_error& refused) {
      send_text(http::status::bad_request, refused.what());
    }
  }

  void compute(frame_kind kind, work options) {
    if (static_cast<int>(server_.running.size()) >= server_.settings.frames_in_flight) {
      return send_text(http::status::service_unavailable,
                       "busy: " + std::to_string(server_.running.size()) +
                           " frames in flight, the most this server takes");
    }
    if (server_.answers_held >= server_.settings.answer_bytes) return refuse_answer();
    stop_ = std::make_shared<std::atomic<bool>>(false);
    server_.running.insert(stop_);
    computing_ = true;
    // The locator works on one thread, as an orbit does.
    asio::thread_pool& pool = kind == frame_kind::orbit || kind == frame_kind::locate_text
                                  ? server_.orbit_pool
                                  : server_.pool;
    timer_.expires_at(arrived_ + answer_time);
    timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (!ec && self->computing_) self->not_ready();
    });
    asio::post(pool, [self = shared_from_this(), kind, options = std::move(options), gzip = gzip_,
                      threads = server_.settings.threads, stop = stop_]() mutable {
      // The pool's threads are the library's: a Windows thread starts with
      // 53-bit x87 precision, so each frame sets the environment the
      // orbits are computed in, as the sweep's workers do.
      establish_floating_point_environment();
      frame_result result = computed_frame(kind, options, gzip, threads, *stop);
      asio::post(self->stream_.get_executor(), [self, kind, result = std::move(result)]() mutable {
        self->computed(kind, std::move(result));
      });
    });
  }

  // The work goes on until it sees the flag, and still counts as in flight.
  void not_ready() {
    *stop_ = true;
    timed_out_ = true;
    send_text(http::status::service_unavailable, "not ready within " +
                                                     std::to_string(answer_time.count()) +
                                                     " seconds of the request, and stopped");
  }

  void computed(frame_kind kind, frame_result result) {
    computing_ = false;
    server_.running.erase(stop_);
    if (timed_out_) return;
    timer_.cancel();
    if (!result.failure.empty()) {
      return send_text(http::status::service_unavailable, std::move(result.failure));
    }
    if (!result.body || *stop_) return close();
    const char* type = kind == frame_kind::counts  ? "application/octet-stream"
                       : kind == frame_kind::orbit ? "application/json"
                                                   : "text/plain; charset=utf-8";
    send(http::status::ok, type, std::move(*result.body), result.gzipped);
  }

  // Whatever the client sends past its header is read and dropped, up to a
  // limit, until its end of the connection closes.
  void drop_input() {
    stream_.async_read_some(asio::buffer(dropped_),
                            [self = shared_from_this()](beast::error_code ec, std::size_t size) {
                              self->dropped_bytes_ += size;
                              if (ec || self->dropped_bytes_ > dropped_input_limit) {
                                return self->input_ended(ec);
                              }
                              self->drop_input();
                            });
  }

  void input_ended(beast::error_code ec) {
    input_ended_ = true;
    // Past its deadline the refusal is being written.
    if (computing_ && !timed_out_) {
      if (ec == asio::error::eof && http11_ && !probed_) return probe();
      *stop_ = true;
    } else if (written_) {
      close();
    }
  }

  void probe() {
    probed_ = true;
    beast::error_code ec;
    asio::write(stream_.socket(), asio::buffer(still_working), ec);
    if (ec) {
      *stop_ = true;
      return;
    }
    stream_.socket().async_wait(tcp::socket::wait_error,
                                [self = shared_from_this()](beast::error_code) {
                                  if (self->computing_) *self->stop_ = true;
                                });
  }

  void send_file(const page_file& file) {
    send(http::status::ok, file.content_type, std::string(file.body));
  }

  void send_text(http::status status, std::string text) {
    send(status, "text/plain; charset=utf-8", std::move(text) + "\n");
  }

  // Beyond the bytes all the answers being written may hold.
  void refuse_answer() {
    // Too short to count against the cap itself.
    send(http::status::service_unavailable, "text/plain; charset=utf-8",
         "busy: answers of " + std::to_string(server_.answers_held) +
             " bytes wait for their readers, and the most this server holds is " +
             std::to_string(server_.settings.answer_bytes) + "\n",
         false, false);
  }

  void send(http::status status, std::string_view type, std::string body, bool gzipped = false,
            bool counted = true) {
    if (counted) {
      if (body.size() > server_.settings.answer_bytes - server_.answers_held) {
        return refuse_answer();
      }
      held_ = body.size();
      server_.answers_held += held_;
    }
    auto message = std::make_shared<response>(status, 11);
    message->set(http::field::server, "logistic-map-explore");
    message->set(http::field::content_type, beast::string_view(type.data(), type.size()));
    message->set(http::field::cache_control, "no-store");
    message->set(beast::string_view("X-Content-Type-Options"), "nosniff");
    message->set(beast::string_view("Content-Security-Policy"),
                 "default-src 'self'; img-src 'self' data: blob:; frame-ancestors 'none'");
    if (status == http::status::method_not_allowed) {
      message->set(http::field::allow,
                   beast::string_view(served_methods.data(), served_methods.size()));
    }
    if (status == http::status::ok) message->set(http::field::vary, "Accept-Encoding");
    if (gzipped) message->set(http::field::content_encoding, "gzip");
    message->keep_alive(false);
    message->body() = std::move(body);
    message->prepare_payload();
    // HEAD: the same header, Content-Length and all, without the body.
    if (head_) message->body().clear();
    stream_.expires_after(response_time);
    http::async_write(stream_, *message,
                      [self = shared_from_this(), message](beast::error_code ec, std::size_t) {
                        self->written(ec);
                      });
  }

  void written(beast::error_code ec) {
    server_.answers_held -= held_;
    held_ = 0;
    written_ = true;
    if (ec || input_ended_) return close();
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    timer_.expires_after(linger_time);
    timer_.async_wait([self = shared_from_this()](beast::error_code cancelled) {
      if (!cancelled) self->close();
    });
  }

  void close() {
    timer_.cancel();
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.socket().close(ignored);
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  http::request_parser<http::empty_body> parser_;
  explore_server::state& server_;
  // The answer's deadline while it is computed, then the linger's end.
  asio::steady_timer timer_{stream_.get_executor()};
  std::chrono::steady_clock::time_point arrived_;
  std::shared_ptr<std::atomic<bool>> stop_;
  std::size_t held_ = 0;  // of server_.answers_held
  std::size_t dropped_bytes_ = 0;
  bool head_ = false;
  bool http11_ = false;
  bool gzip_ = false;
  bool computing_ = false;
  bool timed_out_ = false;
  bool probed_ = false;
  bool input_ended_ = false;
  bool written_ = false;
  char dropped_[4096];
};

}  // namespace

void explore_server::state::accept() {
  acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted) return;
    if (!ec && connections < settings.connections) {
      std::make_shared<session>(std::move(socket), *this)->start();
    }
    accept();
  });
}

explore_server::explore_server(const server_settings& settings)
    : state_(std::make_unique<state>(settings)) {}

explore_server::~explore_server() = default;

std::string explore_server::url() const {
  const tcp::endpoint local = state_->acceptor.local_endpoint();
  return "http://" + address_text(local.address()) + ":" + std::to_string(local.port()) + "/";
}

bool explore_server::on_loopback() const {
  return state_->acceptor.local_endpoint().address().is_loopback();
}

void explore_server::run() {
  state_->signals.async_wait([this](beast::error_code, int) { state_->shut_down(); });
  state_->accept();
  state_->io.run();
  // The frames still counting see their stop flags within an r value.
  for (const auto& stop : state_->running) *stop = true;
  state_->pool.join();
  state_->orbit_pool.join();
  hold_stop_signals();
}

void explore_server::stop() {
  asio::post(state_->io, [this] { state_->shut_down(); });
}
