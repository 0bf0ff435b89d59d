#pragma once
// The publisher's native share: a JPEG of the screen (or of a given picture) is written to
// DATA_DIR/datas/screencapture.jpg, replacing the last one, and then shared with a title, a text
// and a link through the device utilities' share sheet. The desktop counts as the editor, where
// the picture is written but the share sheet is not opened.
#include <memory>
#include <string>

#include "engine/core/Routine.h"
#include "engine/render/Texture.h"
#include "framework/Singleton.h"

namespace com::zorbel::vornaks {

/// The native share (a kept component singleton).
class VornaksNativeShare : public SingletonMono<VornaksNativeShare> {
 public:
  /// The folder of the picture, under the data directory.
  static inline const std::string kFolder = "datas";
  /// The picture's file name.
  static inline const std::string kFileName = "screencapture.jpg";

  /// Saves a screenshot at the end of this frame and shares it.
  void ShareScreenShot(const std::string& title, const std::string& desc, const std::string& url);
  /// Saves the picture (a screenshot when null) and shares it.
  void ShareTexture(const std::string& title, const std::string& desc, const std::string& url,
                    std::shared_ptr<engine::Texture2D> texture);
  /// Opens the share sheet (not in the editor).
  void Share(const std::string& title, const std::string& desc, const std::string& url, const std::string& imagePath);
  /// The folder the pictures go to.
  [[nodiscard]] static std::string Folder();

 private:
  engine::Routine ShareRoutine(std::string title, std::string desc, std::string url,
                               std::shared_ptr<engine::Texture2D> texture);
};

}  // namespace com::zorbel::vornaks
