// Whether a request's Host names this server.  A page from elsewhere that
// resolves its own name to this address (DNS rebinding) sends its own name,
// so only the server's address and port pass, and "localhost" with the port
// when the server is on a loopback address.
#pragma once

#include <cstdint>
#include <string_view>

// address as the server prints it: 127.0.0.1, [::1].
bool is_own_host(std::string_view host, std::string_view address, std::uint16_t port,
                 bool loopback);
