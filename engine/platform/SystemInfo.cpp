/*
 * Collects facts about the device from small system files and uname, with fallbacks so that a
 * caller gets some text even when a source is missing. The device identifier hashes the machine
 * id, or a random id kept in the data directory, together with the game's identifier. Language
 * names come from bringing a tag to one form and looking its first part up in a table. Nothing is
 * cached here, so a call reads its sources again.
 */
#include "engine/platform/SystemInfo.h"

#include <openssl/evp.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string_view>

#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"

namespace engine {
namespace {

std::string Trim(std::string s) {
  // Taking unsigned char matters: isspace is undefined for negative values, which bytes above 0x7F
  // would be as plain char.
  auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blank));
  // base() turns the reverse position into the one just past the last non-blank character. A
  // string of blanks is already empty here, so this erases nothing.
  s.erase(std::find_if_not(s.rbegin(), s.rend(), blank).base(), s.end());
  return s;
}

std::string ReadSmallFile(const std::string& path) {
  auto text = ReadFileBounded(path, 4096);
  // An unreadable file and a blank one both give an empty string, which callers take as the sign
  // to try their next source.
  return text ? Trim(*text) : std::string();
}

std::string Hex(const unsigned char* bytes, size_t n) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  // High half first: the byte 0xAF becomes "af".
  for (size_t i = 0; i < n; ++i) out += {kDigits[bytes[i] >> 4], kDigits[bytes[i] & 15]};
  return out;
}

std::string Sha256Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // A failed digest gives an empty string, which deviceUniqueIdentifier turns into "unknown".
  if (!EVP_Digest(text.data(), text.size(), digest, &len, EVP_sha256(), nullptr)) return {};
  return Hex(digest, len);
}

}  // namespace

std::string SystemInfo::deviceModel() {
  std::string product = ReadSmallFile("/sys/devices/virtual/dmi/id/product_name");
  std::string vendor = ReadSmallFile("/sys/devices/virtual/dmi/id/sys_vendor");
  if (!product.empty()) return vendor.empty() ? product : product + " (" + vendor + ")";
  utsname u{};
  if (uname(&u) == 0) return u.machine;
  return "unknown";
}

std::string SystemInfo::operatingSystem() {
  std::string os;
  utsname u{};
  if (uname(&u) == 0) os = std::string(u.sysname) + " " + u.release;
  auto release = ReadFileBounded("/etc/os-release", 64 * 1024);
  if (release) {
    // The views below point into the text held by release, so it has to outlive the loop.
    std::string_view rest(*release);
    while (!rest.empty()) {
      std::string_view line = rest.substr(0, rest.find('\n'));
      // Skips the line and its newline; a last line without a newline leaves nothing, which ends
      // the loop.
      rest = line.size() < rest.size() ? rest.substr(line.size() + 1) : std::string_view{};
      if (!line.starts_with("PRETTY_NAME=")) continue;
      std::string name(line.substr(12));
      // Drops the first and last character of a quoted value, so "Debian" in quotes loses both
      // quotes.
      if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'')) name = name.substr(1, name.size() - 2);
      os += (os.empty() ? "" : " ") + name;
      break;
    }
  }
  return os.empty() ? "unknown" : os;
}

std::string SystemInfo::deviceUniqueIdentifier() {
  std::string machine = ReadSmallFile("/etc/machine-id");
  if (machine.empty()) machine = ReadSmallFile("/var/lib/dbus/machine-id");
  if (machine.empty()) {
    // No machine id: a random one made once and kept with the game's data.
    std::string path = Application::persistentDataPath() + "/device_id";
    StoreFile file = ReadStoreFile(path, 4096);
    if (file.state == StoreFile::State::Read) machine = Trim(file.content);
    // True both when no stored id could be read and when the stored file is blank.
    if (machine.empty()) {
      std::random_device rd;
      unsigned char bytes[16];
      for (auto& b : bytes) b = static_cast<unsigned char>(rd());
      machine = Hex(bytes, sizeof bytes);
      if (file.state == StoreFile::State::Unreadable)
        LogUnreadableStore("SystemInfo", path, file.problem);  // left as it is: this run has an id of its own
      else
        WriteFileAtomic(path, machine + "\n");
    }
  }
  // The game's identifier in the hash gives two games on one machine different ids. Changing this
  // text or the cut would change the id of existing devices. The 32 hex digits kept are the first
  // 16 bytes of the digest.
  std::string digest = Sha256Hex(machine + ":" + Application::identifier());
  return digest.empty() ? "unknown" : digest.substr(0, 32);
}

std::string SystemInfo::LanguageName(const std::string& tag) {
  std::string t;
  // Both separators and letter cases end up alike: "zh_TW" becomes "zh-tw".
  for (char c : tag) t += c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string primary = t.substr(0, t.find('-'));
  if (primary == "zh") {
    // The script is tested before the region, so "zh-Hant-CN" is traditional in spite of its
    // region.
    if (t.find("-hant") != std::string::npos || t.ends_with("-tw") || t.ends_with("-hk") || t.ends_with("-mo"))
      return "ChineseTraditional";
    if (t.find("-hans") != std::string::npos || t.ends_with("-cn") || t.ends_with("-sg")) return "ChineseSimplified";
    return "Chinese";
  }
  static const std::pair<const char*, const char*> kNames[] = {
      {"af", "Afrikaans"}, {"ar", "Arabic"},        {"eu", "Basque"},    {"be", "Belarusian"}, {"bg", "Bulgarian"},
      {"ca", "Catalan"},   {"cs", "Czech"},         {"da", "Danish"},    {"nl", "Dutch"},      {"en", "English"},
      {"et", "Estonian"},  {"fo", "Faroese"},       {"fi", "Finnish"},   {"fr", "French"},     {"de", "German"},
      {"el", "Greek"},     {"he", "Hebrew"},        {"hu", "Hungarian"}, {"is", "Icelandic"},  {"id", "Indonesian"},
      {"it", "Italian"},   {"ja", "Japanese"},      {"ko", "Korean"},    {"lv", "Latvian"},    {"lt", "Lithuanian"},
      {"nb", "Norwegian"}, {"no", "Norwegian"},     {"pl", "Polish"},    {"pt", "Portuguese"}, {"ro", "Romanian"},
      {"ru", "Russian"},   {"sr", "SerboCroatian"}, {"sk", "Slovak"},    {"sl", "Slovenian"},  {"es", "Spanish"},
      {"sv", "Swedish"},   {"th", "Thai"},          {"tr", "Turkish"},   {"uk", "Ukrainian"},  {"vi", "Vietnamese"}};
  for (auto& [code, name] : kNames)
    if (primary == code) return name;
  return "Unknown";
}

std::string SystemInfo::systemLanguage() { return LanguageName(Application::systemLanguageTag()); }

}  // namespace engine
