/*
 * Wraps calls into a Java utility class and adds digest, Base64 and XOR helpers that run natively.
 * Most Java calls first fetch the running activity and pass it as the first argument; a failure at
 * either step becomes a fixed fallback value or is handed back as an error, depending on the
 * method. The class handles are created on first use and shared afterwards. The text helpers check
 * encodings through the utf8 functions and return their input when a conversion is impossible.
 */
#include "framework/VXCoreUtils.h"

#include <openssl/evp.h>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Base64.h"
#include "framework/Utf8.h"

using engine::java::Failure;
using engine::java::JavaClass;
using engine::java::JavaObject;
using engine::java::Result;
using engine::java::Status;

namespace {
// The engine's player class, whose static field "currentActivity" is the running activity.
const std::string kPlayerActivityClass = engine::java::kPlayerClassName;

const JavaClass& PlayerClass() {
  static const JavaClass handle(kPlayerActivityClass);
  return handle;
}
}  // namespace

const JavaClass& VXCoreUtils::Proxy() {
  static const JavaClass handle(JAVA_CLASS);
  return handle;
}

Result<JavaObject> VXCoreUtils::CurrentActivity() { return PlayerClass().GetStatic<JavaObject>("currentActivity"); }

// A missing activity and a failed call give the same "unknown", so callers cannot tell the two
// apart and should not treat the text as a real identity.
std::string VXCoreUtils::IdentityQuery(const std::string& method) {
  auto activity = CurrentActivity();
  if (!activity) return "unknown";
  return Proxy().CallStatic<std::string>(method, activity.value()).value_or("unknown");
}

Status VXCoreUtils::SocialShare(const std::string& title, const std::string& desc, const std::string& url,
                                const std::optional<std::string>& imagePath) {
  // With title "A", desc "B" and url "C" the text is "【A】", a line break and "B C"; without a
  // title it is just "B C".
  std::string text = title.empty() ? desc + " " + url : "【" + title + "】\n" + desc + " " + url;
  auto activity = CurrentActivity();
  if (!activity) return Failure{activity.error()};
  // A missing picture is passed as a Java null, so the call keeps its three arguments.
  engine::java::Value image = imagePath ? engine::java::Value(*imagePath) : engine::java::Value(nullptr);
  return Proxy().CallStatic("openShareDialog", activity.value(), text, image);
}

std::string VXCoreUtils::ReadTextFileFromAssets(const std::string& fileName) {
  auto activity = CurrentActivity();
  if (!activity) return "";
  return Proxy().CallStatic<std::string>("readTextFileFromAssets", activity.value(), fileName).value_or("");
}

std::string VXCoreUtils::EncodeBase64(const std::string& value) {
  return Proxy().CallStatic<std::string>("encodeBase64", value).value_or("");
}

std::string VXCoreUtils::DecodeBase64(const std::string& value) {
  return Proxy().CallStatic<std::string>("decodeBase64", value).value_or("");
}

std::string VXCoreUtils::GetDeviceCRC() { return IdentityQuery("getDeviceCRC"); }

std::string VXCoreUtils::GetAppName() { return IdentityQuery("getAppName"); }

std::string VXCoreUtils::GetAppVersion() { return IdentityQuery("getAppVersion"); }

void VXCoreUtils::ShowAlertDialog(const std::string& title, const std::string& desc) {
  if (engine::Application::isEditor()) {
    engine::Log::Warning("[" + title + "]" + desc);
    return;
  }
  auto activity = CurrentActivity();
  // Without an activity the alert is dropped silently.
  if (!activity) return;
  (void)Proxy().CallStatic("showAlertDialog", activity.value(), title, desc);
}

Status VXCoreUtils::ExecApplicationQuit() { return Proxy().CallStatic("execApplicationQuit"); }

bool VXCoreUtils::JoinQQGroup() {
  JavaClass fresh(kPlayerActivityClass);  // a new handle for this call, not the cached one
  auto activity = fresh.GetStatic<JavaObject>("currentActivity");
  if (!activity) return false;
  return activity.value().Call<bool>("joinQQGroup").value_or(false);
}

std::string VXCoreUtils::GetMD5Hash(const std::string& msg) {
  // Sized for the largest digest the library can produce; MD5 fills 16 bytes of it.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // A failed digest counts as zero bytes, so the padding below then returns 32 zeros instead of an
  // error.
  if (EVP_Digest(msg.data(), msg.size(), digest, &length, EVP_md5(), nullptr) != 1) length = 0;
  static const char* kDigits = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: the byte 0x4F becomes "4f".
    hex.push_back(kDigits[digest[i] >> 4]);
    hex.push_back(kDigits[digest[i] & 0xF]);
  }
  // A computed MD5 already has 32 digits, so this pads only after a failure.
  if (hex.size() < 32) hex.insert(0, 32 - hex.size(), '0');
  return hex;
}

// ---- Encrypter ----

void VXCoreUtils::Encrypter::Encode(std::span<uint8_t> src, std::span<const uint8_t> key) {
  // Without this return the modulo below would divide by zero.
  if (key.empty()) return;
  // The key repeats: with a key of 3 bytes, src[4] is combined with key[1].
  for (size_t i = 0; i < src.size(); ++i) src[i] ^= key[i % key.size()];
}

void VXCoreUtils::Encrypter::Decode(std::span<uint8_t> src, std::span<const uint8_t> key) { Encode(src, key); }

std::string VXCoreUtils::Encrypter::Base64Encode(const std::string& source) {
  return Base64Encode(Encoding::UTF8, source);
}

std::string VXCoreUtils::Encrypter::Base64Encode(Encoding encodeType, const std::string& source) {
  namespace utf8 = com::zorbel::vornaks::utf8;
  if (encodeType == Encoding::UTF8) {
    // Returned unencoded, so the caller cannot see from the result alone that nothing was
    // converted.
    if (!utf8::IsValid(source)) return source;
    return engine::Base64Encode(source);
  }
  auto units = utf8::ToUtf16(source);
  if (!units) return source;
  std::string bytes;
  // Units are written low byte first: "A" (0x0041) becomes the bytes 41 00. Base64Decode reads
  // them back in the same order.
  for (char16_t u : *units) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return engine::Base64Encode(bytes);
}

std::optional<std::string> VXCoreUtils::Encrypter::Base64Decode(const std::string& result) {
  return Base64Decode(Encoding::UTF8, result);
}

std::optional<std::string> VXCoreUtils::Encrypter::Base64Decode(Encoding encodeType, const std::string& result) {
  namespace utf8 = com::zorbel::vornaks::utf8;
  auto bytes = engine::Base64Decode(result);
  if (!bytes) return std::nullopt;
  if (encodeType == Encoding::UTF8) return utf8::IsValid(*bytes) ? *bytes : result;
  // UTF-16 units take two bytes each, so an odd count cannot be such text; the check also keeps
  // the read of i + 1 below in bounds.
  if (bytes->size() % 2 != 0) return result;
  std::u16string units;
  // The casts to uint8_t matter where char is signed: a low byte of 0xE9 would otherwise extend to
  // a negative number and overwrite the high byte.
  for (size_t i = 0; i < bytes->size(); i += 2)
    units.push_back(
        static_cast<char16_t>(static_cast<uint8_t>((*bytes)[i]) | (static_cast<uint8_t>((*bytes)[i + 1]) << 8)));
  auto text = utf8::FromUtf16(units);
  return text ? *text : result;
}

// ---- AndroidUtils ----

Result<std::string> AndroidUtils::GetInternalStoragePath() {
  // Asks the player class directly, since VXCoreUtils::CurrentActivity is private.
  auto activity = PlayerClass().GetStatic<JavaObject>("currentActivity");
  if (!activity) return Failure{activity.error()};
  auto dir = activity.value().Call<JavaObject>("getFilesDir");
  if (!dir) return Failure{dir.error()};
  JavaObject files = dir.value();
  auto path = files.Call<std::string>("getCanonicalPath");
  // Released before the result is checked, so that the error path releases it too.
  files.Dispose();
  if (!path) return Failure{path.error()};
  return path.value();
}
