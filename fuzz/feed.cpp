// The cross-promotion feed's parsers: the JSON document and the HTML form, over the same text,
// and the body trimming the client does before either sees it.
#include "FuzzSupport.h"
#include "services/webview/TarvoAdAdc.h"
#include "services/webview/TarvoAdMsgParser.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using com::zorbel::vornaks::TarvoAdAdc;
  using com::zorbel::vornaks::TarvoAdMsgParser;
  std::string text = fuzz::Text(data, size);
  (void)TarvoAdMsgParser::ParseJson(text);
  std::string error;
  (void)TarvoAdMsgParser::TryParseJson(TarvoAdAdc::TrimTrailing(text), &error);
  (void)TarvoAdMsgParser::ParseHtml(text);
  return 0;
}
