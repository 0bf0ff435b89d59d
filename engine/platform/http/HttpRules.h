#pragma once
// What both HTTP back-ends (libcurl on the desktop, the browser's fetch on the page) share: the
// addresses they refuse, the trace line of a request and the refusal path.
#include <string>
#include <string_view>

#include "engine/platform/http/Http.h"

namespace engine {
class Engine;
}

namespace engine::http::detail {

/// Whether the text starts with the prefix, ignoring ASCII case.
[[nodiscard]] bool StartsWithNoCase(std::string_view text, std::string_view prefix);
/// Why an address is not fetched at all; empty when it may be.
[[nodiscard]] std::string Refusal(const std::string& url);
/// The request's trace line ("http").
void Emit(const Request& request, const Response& response);
/// Ends a request that was refused before anything was sent: logged, traced, and its callback
/// posted for step 2 of this frame with Error.
void Refuse(const Request& request, const std::string& why, Callback callback);
/// What becomes of a request before a back-end sends it.
enum class Admission { Send, Refused, NoEngine };
/// The start every back-end shares: without a running engine nothing is sent and no callback
/// comes (logged: NoEngine). Otherwise the requests of an engine that has gone are dropped
/// (HttpClient::Shutdown), the engine's "http" hook runs `pump` each frame, and a request whose
/// method or address may not be sent is refused at once (Refused; its callback gets Error).
Admission Admit(const Request& request, Callback& callback, Engine*& owner, void (*pump)());
/// The error text of a body over the request's cap.
[[nodiscard]] std::string TooLargeError(const Request& request);
/// The error text of an https address redirected to plain http.
[[nodiscard]] std::string DowngradeError(const std::string& detail);

}  // namespace engine::http::detail
