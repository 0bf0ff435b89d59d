#pragma once
// Sound clips: WAV and OGG files from assets/.
#include <memory>
#include <string>

namespace engine {

/// A loaded sound. The length comes from the file itself, so it is known in every backend.
class AudioClip {
 public:
  /// The clip of an asset file (path relative to assets/, or absolute), cached by path.
  /// A NAME.wav that is not there is taken from NAME.ogg beside it (clips shipped compressed).
  /// Null (logged) when the file is missing or is not a WAV or OGG file.
  [[nodiscard]] static std::shared_ptr<AudioClip> Load(const std::string& assetPath);
  /// A silent clip of a given length (tests, placeholders).
  [[nodiscard]] static std::shared_ptr<AudioClip> CreateSilent(const std::string& name, float seconds,
                                                               int frequency = 44100);
  /// Forgets every cached clip.
  static void ClearCache();

  /// Name: the file name without folder and extension.
  std::string name;
  /// The file (empty for clips made in code).
  [[nodiscard]] const std::string& path() const { return path_; }
  /// Length in seconds.
  [[nodiscard]] float length() const { return frequency_ > 0 ? static_cast<float>(samples_) / frequency_ : 0; }
  /// Sample frames per channel.
  [[nodiscard]] long long samples() const { return samples_; }
  /// Sample rate.
  [[nodiscard]] int frequency() const { return frequency_; }
  /// Number of channels.
  [[nodiscard]] int channels() const { return channels_; }

  AudioClip();  // use Load
  ~AudioClip();
  /// Data a playing backend attaches to the clip (decoded sound).
  struct BackendData {
    virtual ~BackendData() = default;
  };
  std::unique_ptr<BackendData> backendData;

 private:
  std::string path_;
  long long samples_ = 0;
  int frequency_ = 0, channels_ = 0;
};

/// A shared clip reference.
using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace engine
