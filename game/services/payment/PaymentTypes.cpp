/*
 * Holds the payment layer's value types and the text helpers around them. A JSON price report goes
 * through ReadPriceTable, which checks its shape and uses MemberText to bring each price member to
 * text; ParseJsonData wraps this for callers that want a table in any case. Prices stay text in
 * the table, and ParsePriceOrZero turns such text into a number. The remaining helpers split lists
 * and change letter case without regard to the locale.
 */
#include "services/payment/PaymentTypes.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "framework/FrameworkUtils.h"

namespace com::zorbel::vornaks {

// The identifier doubles as name and description, so it is copied into all three members and not
// moved.
GameStoreProduct::GameStoreProduct(std::string pProductID, E_GameStoreConsumable pConsumable)
    : ProductID(pProductID),
      ProductName(pProductID),
      ProductDesc(pProductID),
      Consumable(pConsumable == E_GameStoreConsumable::Consumable) {}

GameStoreProduct::GameStoreProduct(std::string pProductID, std::string pProductName, std::string pProductDesc,
                                   E_GameStoreConsumable pConsumable)
    : ProductID(std::move(pProductID)),
      ProductName(std::move(pProductName)),
      ProductDesc(std::move(pProductDesc)),
      Consumable(pConsumable == E_GameStoreConsumable::Consumable) {}

GProductPrice::GProductPrice(std::string productId, std::string price, std::string currencyType)
    : ProductID(std::move(productId)), Price(price), LocalizedPrice(price), CurrencyType(std::move(currencyType)) {}

GProductPrice::GProductPrice(std::string productId, std::string price, std::string localizedPrice,
                             std::string currencyType)
    : ProductID(std::move(productId)),
      Price(std::move(price)),
      LocalizedPrice(std::move(localizedPrice)),
      CurrencyType(std::move(currencyType)) {}

// The three-argument constructor uses "0" for both the plain and the localized price; the product
// identifier is the word "null", not an empty text.
GProductPrice GProductPrice::GetDefaultPrice() { return GProductPrice("null", "0", "CNY"); }

namespace {

// A member of a price object as text: a string as it is, a number in its shortest form, null or
// absent as empty. False for any other kind of value.
bool MemberText(const nlohmann::ordered_json& object, const char* name, std::string& out, std::string& error) {
  auto it = object.find(name);
  // Returning early leaves the output as the caller set it, so an absent member keeps the default
  // of a fresh GProductPrice.
  if (it == object.end() || it->is_null()) return true;
  if (it->is_string()) {
    out = it->get<std::string>();
  } else if (it->is_number_integer()) {
    out = std::to_string(it->get<int64_t>());
  } else if (it->is_number_unsigned()) {
    out = std::to_string(it->get<uint64_t>());
  } else if (it->is_number_float()) {
    char buffer[64];
    // The shortest form that reads back to the same double is written, so 4.50 in the report
    // becomes "4.5" and trailing zeros are lost.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, it->get<double>());
    out = ec == std::errc() ? std::string(buffer, end) : "0";
  } else {
    error = std::string("price member ") + name + " is a " + it->type_name() + ", not a text";
    return false;
  }
  return true;
}

}  // namespace

std::optional<PriceTable> GProductPrice::ReadPriceTable(std::string_view value, std::string& error) {
  auto doc = FrameworkUtils::JsonDeserialize<nlohmann::ordered_json>(value, &error);
  if (!doc) {
    // No document and no error text means that the report parsed but held nothing, so the message
    // is supplied here.
    if (error.empty()) error = "the price report is null";
    return std::nullopt;
  }
  if (!doc->is_object()) {
    error = std::string("the price report is a ") + doc->type_name() + ", not an object";
    return std::nullopt;
  }
  PriceTable table;
  // One bad entry rejects the whole report, including the prices already read, so a caller does
  // not get a partial table.
  for (const auto& [id, entry] : doc->items()) {
    if (!entry.is_object()) {
      error = "the price of " + id + " is a " + entry.type_name() + ", not an object";
      return std::nullopt;
    }
    GProductPrice price;
    if (!MemberText(entry, "ProductID", price.ProductID, error) || !MemberText(entry, "Price", price.Price, error) ||
        !MemberText(entry, "LocalizedPrice", price.LocalizedPrice, error) ||
        !MemberText(entry, "CurrencyType", price.CurrencyType, error))
      return std::nullopt;
    // The key is the outer member name; the entry's own ProductID is stored but not compared with
    // it.
    table[id] = std::move(price);
  }
  return table;
}

PriceTable GProductPrice::ParseJsonData(std::string_view value) {
  std::string error;
  auto table = ReadPriceTable(value, error);
  // The caller sees an empty table both for a failure and for a report without entries; only the
  // log tells them apart.
  if (!table) {
    engine::Log::Error(error);
    return {};
  }
  return std::move(*table);
}

std::vector<std::string> SplitAtCommas(std::string_view text) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) {
      // The rest after the last comma is always added, even when empty, so n commas give n + 1
      // fields: "a,,b" gives "a", "" and "b", and an empty text gives one empty field.
      fields.emplace_back(text.substr(start));
      return fields;
    }
    fields.emplace_back(text.substr(start, comma - start));
    start = comma + 1;
  }
}

float ParsePriceOrZero(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // std::from_chars accepts neither leading blanks nor a plus sign, so both are removed first; "
  // +1.99 " is read as 1.99.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  float value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number: "1,99" stops at the comma and "1.99 USD" at the blank, so
  // both give 0, as does a value too large for a float. A negative number passes.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return 0;
  return std::isfinite(value) ? value : 0;  // "inf" and "nan" are not prices
}

const char* FlagText(bool value) { return value ? "True" : "False"; }

std::string ToUpperAscii(std::string_view text) {
  std::string out(text);
  // Only the letters a to z change, whatever the locale, so the bytes of UTF-8 characters beyond
  // ASCII stay intact.
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string ToLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace com::zorbel::vornaks
