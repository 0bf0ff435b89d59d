#pragma once
// Pixel images in memory: screen captures, decoded pictures, pictures made in code.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Color32.h"

namespace engine {

/// An RGBA image with 8 bits per channel, kept in memory. Rows are stored top row first;
/// GetPixel and SetPixel count y from the bottom row, as screen positions do.
class Texture2D {
 public:
  /// A transparent black image of that size (sizes below 0 count as 0).
  Texture2D(int width, int height);
  /// Width in pixels.
  [[nodiscard]] int width() const { return width_; }
  /// Height in pixels.
  [[nodiscard]] int height() const { return height_; }
  /// Name shown in logs (the file or "capture").
  std::string name;
  /// The pixel at (x, y), y from the bottom; transparent black outside the image.
  [[nodiscard]] Color32 GetPixel(int x, int y) const;
  /// Sets the pixel at (x, y), y from the bottom; outside the image nothing happens.
  void SetPixel(int x, int y, Color32 c);
  /// All pixels, top row first, 4 bytes each (R, G, B, A).
  [[nodiscard]] const std::vector<uint8_t>& rawData() const { return pixels_; }
  /// Writable pixels; call Apply after changing them so that drawings pick the change up.
  [[nodiscard]] std::vector<uint8_t>& rawData() { return pixels_; }
  /// Marks the pixels changed (drawing caches compare this counter).
  void Apply() { ++version_; }
  /// Counter of changes, for caches.
  [[nodiscard]] uint64_t version() const { return version_; }
  /// Width and height in pixels.
  struct Size {
    long long width = 0, height = 0;
    bool operator==(const Size&) const = default;
  };
  /// The size a PNG or JPEG picture decodes to, read from its header the way the decoder reads
  /// it; nullopt for any other data, and for a JPEG that is not whole or not grey, colour or CMYK.
  [[nodiscard]] static std::optional<Size> DecodedSize(const std::vector<uint8_t>& data);
  /// Bytes of the pixels of an image of that size.
  [[nodiscard]] static size_t PixelBytes(Size size) { return size_t(size.width) * size_t(size.height) * 4; }
  /// Decodes a PNG or JPEG picture into this image, replacing its size. Refuses (false, image
  /// unchanged) anything DecodedSize refuses, a picture of no area or of more than maxWidth x
  /// maxHeight pixels, and one that does not decode to its header's size; nothing larger is ever
  /// allocated. Other formats (GIF, BMP, ...) are refused: their headers do not tell reliably what
  /// their decoders allocate.
  bool LoadImage(const std::vector<uint8_t>& data, int maxWidth = 4096, int maxHeight = 4096);
  /// The image as a PNG file's bytes (empty on failure).
  [[nodiscard]] std::vector<uint8_t> EncodeToPNG() const;
  /// The image as a JPEG file's bytes at a quality of 1 to 100 (empty on failure).
  [[nodiscard]] std::vector<uint8_t> EncodeToJPG(int quality = 75) const;
  /// Writes a PNG or JPEG file (chosen by the extension .png, .jpg or .jpeg) atomically.
  bool SaveToFile(const std::string& path, int jpegQuality = 90) const;
  /// Reads a picture file; null (logged) when it cannot be read or decoded.
  [[nodiscard]] static std::shared_ptr<Texture2D> LoadFromFile(const std::string& path);

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
};

}  // namespace engine
