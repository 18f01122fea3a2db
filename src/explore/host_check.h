// Whether a request's Host names this server.  A page from elsewhere that
// resolves its own name to this address (DNS rebinding) sends its own name,
// so only the server's address and port pass, and "localhost" with the port
// when the server is on a loopback address.  On port 80 the name alone
// passes too, as browsers send it for http://ADDRESS/.
//
// And whether a request comes from a page of another site.  A browser names the
// page that caused a request: Sec-Fetch-Site on every request (Chromium,
// Firefox and Safari of recent years), Origin on a script's cross-origin
// ones.  Such a request is refused before any work, since a page elsewhere
// that cannot read the answer could still make the server compute it.
// Scripts (curl, Python) send neither header and pass.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// address as the server prints it: 127.0.0.1, [::1].
bool is_own_host(std::string_view host, std::string_view address, std::uint16_t port,
                 bool loopback);

// host: the request's Host, already checked to be this server's.  origin
// and fetch_site are the headers' values, empty when absent.  The reason
// to refuse, or none.
std::optional<std::string> other_site_refusal(std::string_view host, std::string_view origin,
                                              std::string_view fetch_site);
