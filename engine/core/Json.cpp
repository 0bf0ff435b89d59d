/*
 * Parses a text twice: a SAX pass through DepthCheck, which keeps only a counter and an error
 * text, and then, if that succeeds, the parse that builds the document. Both kinds of refusal end
 * in the same discarded value and differ only in the reason given.
 */
#include "engine/core/Json.h"

#include "engine/core/Log.h"

namespace engine {
namespace {

// A reading pass that builds nothing: it checks the syntax and stops at the first container that
// would go past the depth limit.
template <class J>
class DepthCheck : public nlohmann::json_sax<J> {
 public:
  using Number = typename J::number_integer_t;
  using Unsigned = typename J::number_unsigned_t;
  using Float = typename J::number_float_t;
  using String = typename J::string_t;
  using Binary = typename J::binary_t;

  bool tooDeep = false;
  std::string syntaxError;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(Number) override { return true; }
  bool number_unsigned(Unsigned) override { return true; }
  bool number_float(Float, const String&) override { return true; }
  bool string(String&) override { return true; }
  bool binary(Binary&) override { return true; }
  bool start_object(std::size_t) override { return Enter(); }
  bool key(String&) override { return true; }
  bool end_object() override { return Leave(); }
  bool start_array(std::size_t) override { return Enter(); }
  bool end_array() override { return Leave(); }
  // Leaves tooDeep false, which is how ParseJson tells a syntax error from a refusal for depth.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    syntaxError = e.what();
    return false;
  }

 private:
  // The limit is tested before counting: the 64th nested container raises depth_ from 63 to 64,
  // and the 65th finds 64, sets tooDeep and returns false, which makes sax_parse stop. Leave gives
  // the level back, so siblings do not add up.
  bool Enter() {
    if (depth_ == kMaxJsonDepth) return !(tooDeep = true);
    ++depth_;
    return true;
  }
  bool Leave() {
    --depth_;
    return true;
  }
  int depth_ = 0;
};

}  // namespace

template <class J>
J ParseJson(std::string_view text, std::string_view source, std::string* error) {
  DepthCheck<J> check;
  if (!J::sax_parse(text, &check)) {
    std::string why =
        check.tooDeep ? "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels" : check.syntaxError;
    if (check.tooDeep)
      Log::Warning("JSON: " + (source.empty() ? std::string("a document") : std::string(source)) + " is " + why +
                   "; refused");
    // Moved only here because the warning above still reads the text.
    if (error) *error = std::move(why);
    return J(J::value_t::discarded);
  }
  // Checked: the second pass builds a document of bounded depth and cannot fail.
  return J::parse(text, nullptr, false);
}

// The template's body is visible only in this source, so a further document type needs its own
// instantiation here.
template nlohmann::json ParseJson<nlohmann::json>(std::string_view, std::string_view, std::string*);
template nlohmann::ordered_json ParseJson<nlohmann::ordered_json>(std::string_view, std::string_view, std::string*);

}  // namespace engine
