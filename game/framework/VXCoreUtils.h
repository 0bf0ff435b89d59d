#pragma once
// Device helpers that only the Java side can do (share sheet, alert dialog, packed files, device
// and application identity, quitting) and a few plain ones (MD5 text digest, Base64, XOR).
//
// Java calls fall back as each operation says when the call fails, which is always the case off
// Android (the bridge then logs a warning). SocialShare, ExecApplicationQuit and
// AndroidUtils::GetInternalStoragePath report the failure to their caller instead.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/platform/java/Java.h"

/// The publisher's device utilities (static members only).
class VXCoreUtils {
 public:
  /// The publisher's Java utility class.
  static inline const std::string JAVA_CLASS = "com.zorbel.vxjniutils.vxcoreutils.VXCoreUtils";

  /// Opens the share sheet with "desc url" (or "【title】\ndesc url") and an optional picture.
  static engine::java::Status SocialShare(const std::string& title, const std::string& desc, const std::string& url,
                                          const std::optional<std::string>& imagePath);
  /// The text of a file packed into the application; empty on any error.
  [[nodiscard]] static std::string ReadTextFileFromAssets(const std::string& fileName);
  /// The Java side's Base64 of the text; empty on any error.
  [[nodiscard]] static std::string EncodeBase64(const std::string& value);
  /// The Java side's decoding of a Base64 text; empty on any error.
  [[nodiscard]] static std::string DecodeBase64(const std::string& value);
  /// A stable device identifier; "unknown" on any error.
  [[nodiscard]] static std::string GetDeviceCRC();
  /// The application's display name; "unknown" on any error.
  [[nodiscard]] static std::string GetAppName();
  /// The application's version text; "unknown" on any error.
  [[nodiscard]] static std::string GetAppVersion();
  /// Shows a system alert; on the desktop player only logs "[title]desc" as a warning. Errors are
  /// ignored.
  static void ShowAlertDialog(const std::string& title, const std::string& desc);
  /// Asks the Java side to quit the application.
  static engine::java::Status ExecApplicationQuit();
  /// Asks the activity to open the publisher's QQ group; false on any error.
  static bool JoinQQGroup();
  /// MD5 of the UTF-8 bytes as 32 lower-case hexadecimal digits.
  [[nodiscard]] static std::string GetMD5Hash(const std::string& msg);

 private:
  friend class VXCoreUtilsTest;

  /// Text encodings of the Base64 helpers.
  enum class Encoding { UTF8, Unicode };

  /// Repeating-key XOR and Base64 of text (unused by the game).
  class Encrypter {
   public:
    /// src[i] ^= key[i mod key length]; an empty key leaves src as it is.
    static void Encode(std::span<uint8_t> src, std::span<const uint8_t> key);
    /// The same XOR (its own inverse).
    static void Decode(std::span<uint8_t> src, std::span<const uint8_t> key);
    /// Base64 of the UTF-8 bytes.
    [[nodiscard]] static std::string Base64Encode(const std::string& source);
    /// Base64 of the text's bytes in the encoding; `source` itself when it cannot be converted.
    [[nodiscard]] static std::string Base64Encode(Encoding encodeType, const std::string& source);
    /// The text of Base64 bytes read as UTF-8; nullopt when `result` is not Base64.
    [[nodiscard]] static std::optional<std::string> Base64Decode(const std::string& result);
    /// The text of Base64 bytes in the encoding; `result` itself when the bytes are not text in
    /// that encoding; nullopt when `result` is not Base64.
    [[nodiscard]] static std::optional<std::string> Base64Decode(Encoding encodeType, const std::string& result);
  };

  static const engine::java::JavaClass& Proxy();
  static engine::java::Result<engine::java::JavaObject> CurrentActivity();
  static std::string IdentityQuery(const std::string& method);
};

/// Android storage helper.
class AndroidUtils {
 public:
  /// The canonical path of the application's private files directory (the activity's
  /// getFilesDir().getCanonicalPath()); the Java error when a call fails.
  [[nodiscard]] static engine::java::Result<std::string> GetInternalStoragePath();
};
