#pragma once
// The simulated Android device behind the Java bridge:
//  - "com.zorbel.vxjniutils.vxcoreutils.VXCoreUtils", the publisher's device utilities: share
//    dialog (handed to the share sheet of MobileServices), alert dialog (logged), files packed into
//    the application (ASSET_DIR/android/), Base64, a device checksum, the application's name and
//    version, quitting;
//  - the player class (kPlayerClassName) with its static field "currentActivity", and the activity
//    (kActivityClassName) with getFilesDir(), getContentResolver(), joinQQGroup() and ShowPP() (the
//    privacy policy, logged);
//  - "java.io.File" with getPath(), getAbsolutePath() and getCanonicalPath();
//  - "android.provider.Settings$Secure" with getString(resolver, "android_id");
//  - the publisher's advert SDK and link opener (SimulatedAdSdk.h);
//  - the payment plug-in (SimulatedPayment.h).
// Other modules add their plug-ins to RegisterDefaultPlugins.
#include <string>

namespace engine::java {

/// Java class of the publisher's device utilities.
inline constexpr const char* kDeviceUtilsClassName = "com.zorbel.vxjniutils.vxcoreutils.VXCoreUtils";
/// Java class of the secure settings.
inline constexpr const char* kSecureSettingsClassName = "android.provider.Settings$Secure";

/// Registers every simulated plug-in (replacing plug-ins of the same names).
void RegisterDefaultPlugins();
/// The device's Android id: 16 lower-case hexadecimal digits, made from a random source on first
/// use and kept in DATA_DIR/android_id, so that it stays the same across runs.
[[nodiscard]] std::string SimulatedAndroidId();

}  // namespace engine::java
