// CsvParser over arbitrary text.
#include "FuzzSupport.h"
#include "framework/CsvParser.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto rows = CsvParser::ReadAsList(fuzz::Text(data, size));
  // Unquoting runs on the fields the parser itself produced, so it meets the arbitrary text only
  // as ReadAsList split it.
  for (const auto& row : rows)
    for (const auto& field : row) (void)CsvParser::UnquoteString(field);
  return 0;
}
