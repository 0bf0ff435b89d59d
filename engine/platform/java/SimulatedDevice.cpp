/*
 * Answers the Java calls a game makes about its device, such as dialogs, packed text files,
 * Base64, file paths and the Android id. Builder functions return plug-ins made of lambdas, and
 * RegisterDefaultPlugins hands them to the bridge. Lambdas that read arguments check them first
 * and report trouble as BadArgument or as a Failure whose text starts with a Java exception name.
 * A File object carries its path in a FileState, while the Android id is kept in a file under
 * persistentDataPath and feeds both getDeviceCRC and the secure settings.
 */
#include "engine/platform/java/SimulatedDevice.h"

#include <openssl/rand.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Base64.h"
#include "engine/platform/java/Java.h"
#include "engine/platform/java/SimulatedAdSdk.h"
#include "engine/platform/java/SimulatedPayment.h"
#include "engine/platform/mobile/MobileServices.h"

namespace engine::java {
namespace {

// 16 shifted left by 20 bits is 16,777,216 bytes, the bound given to ReadFileBounded for a packed
// text file.
constexpr size_t kMaxAssetBytes = 16u << 20;
constexpr const char* kFileClass = "java.io.File";
constexpr const char* kResolverClass = "android.content.ContentResolver";

// Writes the high half of each byte first, so 0x3f becomes 3f. Eight bytes give the 16 lower-case
// digits that IsAndroidId demands; upper-case digits here would make a stored id fail that test
// when it is read back.
std::string Hex(const unsigned char* bytes, size_t n) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 0xF]);
  }
  return out;
}

bool IsAndroidId(const std::string& s) {
  if (s.size() != 16) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// An asset name stays inside the packed assets: relative, without "..".
bool IsAssetName(const std::string& name) {
  if (name.empty() || name.front() == '/') return false;
  // Compares whole path components: a/../b is refused, while a..b is an ordinary name.
  for (auto& part : std::filesystem::path(name))
    if (part == "..") return false;
  return true;
}

struct FileState {
  std::string path;
};

JavaObject MakeFile(std::string path) { return JavaObject::Make(kFileClass, FileState{std::move(path)}); }

std::shared_ptr<Plugin> DeviceUtils() {
  auto p = std::make_shared<Plugin>(kDeviceUtilsClassName);
  p->Static("openShareDialog",
            [](const Call& c) -> Result<Value> {
              // Argument 0 is the activity, which is not used, so the strings start at 1. Methods
              // without an activity, such as encodeBase64, start at 0.
              auto text = c.StringArg(1);
              auto image = c.StringArg(2);
              if (!text || !image) return c.BadArgument("expects (activity, String, String)");
              Log::Info("[VXCoreUtils] share dialog: " + *text + (image->empty() ? "" : " [image " + *image + "]"));
              MobileServices::ShareImage(*image, *text, "");
              return Value();
            })
      .Static("readTextFileFromAssets",
              [](const Call& c) -> Result<Value> {
                auto name = c.StringArg(1);
                if (!name) return c.BadArgument("expects (activity, String)");
                // A refused name gives the same failure as a file that cannot be read, so the game
                // sees a missing asset in both cases.
                if (!IsAssetName(*name)) return Failure{"java.io.FileNotFoundException: " + *name};
                auto text = ReadFileBounded(Application::assetPath() + "/android/" + *name, kMaxAssetBytes);
                if (!text) return Failure{"java.io.FileNotFoundException: " + *name};
                return Value(std::move(*text));
              })
      .Static("encodeBase64",
              [](const Call& c) -> Result<Value> {
                auto value = c.StringArg(0);
                if (!value) return c.BadArgument("expects (String)");
                return Value(Base64Encode(*value));
              })
      .Static("decodeBase64",
              [](const Call& c) -> Result<Value> {
                auto value = c.StringArg(0);
                if (!value) return c.BadArgument("expects (String)");
                auto bytes = Base64Decode(*value);
                if (!bytes) return c.BadArgument("bad base-64");
                return Value(std::move(*bytes));
              })
      .Static("getDeviceCRC",
              [](const Call&) -> Result<Value> {
                std::string id = SimulatedAndroidId();
                // The checksum runs over the characters of the id, not the bytes they stand for,
                // and stays the same as long as the id does.
                uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(id.data()), static_cast<uInt>(id.size()));
                char text[16];
                // Pads to eight digits, so a checksum of 0x1a2b reads 00001a2b. The 16 bytes of
                // the buffer hold the digits and the closing zero.
                std::snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(crc));
                return Value(std::string(text));
              })
      .Static("getAppName", [](const Call&) -> Result<Value> { return Value(Application::productName()); })
      .Static("getAppVersion", [](const Call&) -> Result<Value> { return Value(Application::version()); })
      .Static("showAlertDialog",
              [](const Call& c) -> Result<Value> {
                auto title = c.StringArg(1);
                auto desc = c.StringArg(2);
                if (!title || !desc) return c.BadArgument("expects (activity, String, String)");
                Log::Info("[VXCoreUtils] alert dialog: " + *title + " / " + *desc);
                return Value();
              })
      .Static("execApplicationQuit", [](const Call&) -> Result<Value> {
        Application::Quit();
        return Value();
      });
  return p;
}

std::shared_ptr<Plugin> Player(JavaObject activity) {
  auto p = std::make_shared<Plugin>(kPlayerClassName);
  p->StaticField("currentActivity", [activity]() -> Result<Value> { return Value(activity); });
  return p;
}

std::shared_ptr<Plugin> Activity() {
  auto p = std::make_shared<Plugin>(kActivityClassName);
  p->Instance("getFilesDir",
              [](const Call&) -> Result<Value> {
                const std::string& dir = Application::persistentDataPath();
                // The directory is made before its path is handed out, so that the game can write
                // there on a first run.
                MakeDirectories(dir);
                return Value(MakeFile(dir));
              })
      .Instance("getContentResolver",
                [](const Call&) -> Result<Value> { return Value(JavaObject::Make(kResolverClass)); })
      .Instance("joinQQGroup",
                [](const Call&) -> Result<Value> {
                  Log::Info("[VXCoreUtils] join QQ group");
                  return Value(true);
                })
      .Instance("ShowPP", [](const Call&) -> Result<Value> {
        Log::Info("[VelmoraActivity] privacy policy shown");
        return Value();
      });
  return p;
}

std::shared_ptr<Plugin> File() {
  auto p = std::make_shared<Plugin>(kFileClass);
  auto path = [](const Call& c) -> std::string {
    // State gives null for an object without a FileState; its path then counts as empty.
    auto* s = c.self.State<FileState>();
    return s ? s->path : std::string();
  };
  p->Constructor([](const Call& c) -> Result<Value> {
     auto s = c.StringArg(0);
     if (!s || c.arg(0).isNull()) return Failure{"java.lang.NullPointerException: File(null)"};
     return Value(MakeFile(*s));
   })
      .Instance("getPath", [path](const Call& c) -> Result<Value> { return Value(path(c)); })
      .Instance("getAbsolutePath",
                [path](const Call& c) -> Result<Value> {
                  std::error_code ec;
                  // Makes the path absolute but, on POSIX systems, leaves its .. parts in place:
                  // /data/a/../b stays as it is, where getCanonicalPath gives /data/b if a is not
                  // a link.
                  auto abs = std::filesystem::absolute(path(c), ec);
                  if (ec) return Failure{"java.io.IOException: " + ec.message()};
                  return Value(abs.string());
                })
      .Instance("getCanonicalPath", [path](const Call& c) -> Result<Value> {
        std::error_code ec;
        // weakly_canonical resolves links and .. parts and accepts a path whose last parts do not
        // exist yet, which canonical would report as an error.
        auto canon = std::filesystem::weakly_canonical(std::filesystem::absolute(path(c), ec), ec);
        if (ec) return Failure{"java.io.IOException: " + ec.message()};
        return Value(canon.string());
      });
  return p;
}

std::shared_ptr<Plugin> SecureSettings() {
  auto p = std::make_shared<Plugin>(kSecureSettingsClassName);
  p->Static("getString", [](const Call& c) -> Result<Value> {
    auto name = c.StringArg(1);
    if (!name) return c.BadArgument("expects (ContentResolver, String)");
    if (c.arg(0).isNull()) return Failure{"java.lang.NullPointerException: getString with a null resolver"};
    if (*name == "android_id") return Value(SimulatedAndroidId());
    // Another setting name yields an empty value rather than a failure, so the caller has to be
    // ready for null.
    return Value();
  });
  return p;
}

}  // namespace

// Returns the stored id if it is well formed and otherwise makes one from 8 random bytes. A
// malformed file is replaced with the new id; an unreadable one is not.
std::string SimulatedAndroidId() {
  std::string path = Application::persistentDataPath() + "/android_id";
  StoreFile file = ReadStoreFile(path, 64);
  if (file.state == StoreFile::State::Read) {
    // Drops the line end written after the id. Without one, find_first_of gives npos and substr
    // takes the whole content.
    std::string id = file.content.substr(0, file.content.find_first_of("\r\n"));
    if (IsAndroidId(id)) return id;
  }
  // An id that cannot be read is left as it is: this run has one of its own.
  const bool keep = file.state == StoreFile::State::Unreadable;
  if (keep) LogUnreadableStore("java", path, file.problem);
  unsigned char bytes[8];
  if (RAND_bytes(bytes, sizeof bytes) != 1) {
    Log::Error("java: the random source failed; the Android id is all zeros");
    std::fill(std::begin(bytes), std::end(bytes), 0);
  }
  std::string id = Hex(bytes, sizeof bytes);
  // Returning ahead of the write is what leaves the unreadable file untouched.
  if (keep) return id;
  MakeDirectories(Application::persistentDataPath());
  WriteFileAtomic(path, id + "\n");
  return id;
}

void RegisterDefaultPlugins() {
  RegisterPlugin(DeviceUtils());
  // This object is what the game reads from currentActivity and calls getFilesDir and the like on,
  // so its class name has to match the plug-in that Activity() builds.
  RegisterPlugin(Player(JavaObject::Make(kActivityClassName)));
  RegisterPlugin(Activity());
  RegisterPlugin(File());
  RegisterPlugin(SecureSettings());
  RegisterPlugin(SimulatedAdSdkPlugin());
  RegisterPlugin(SimulatedLinkOpenerPlugin());
  RegisterSimulatedPayment();
}

}  // namespace engine::java
