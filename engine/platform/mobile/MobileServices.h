#pragma once
// The phone's mobile services as far as the game uses them on this platform: saving a
// screenshot and the share sheet. Pictures and shared messages go to DATA_DIR/share/, and every
// share is logged and traced ("share"), so that a person or a test can see what was shared.
// A game with a window on a platform with a share sheet of its own (the page: the browser's,
// ShareSheet.h) shows the share there. Elsewhere, in place of the phone's share sheet, a notice
// shows at the top of the screen for kNoticeSeconds ("ShareNotice", drawn through the dialog skin
// of Dialog.h): where the picture was saved, a button that opens its folder with the desktop's
// opener ("ShareOpenFolder", a file: link) and a close button ("ShareClose", which the back key
// taps). It takes no press beside its card and goes with its scene.
#include <cstddef>
#include <string>
#include <vector>

namespace engine {

/// One use of the share sheet.
struct ShareRecord {
  std::string imagePath;
  std::string message;
  std::string subject;
};

/// Screenshot saving and the native share sheet.
class MobileServices {
 public:
  /// Saves a picture of the current frame as DATA_DIR/share/<name>.png and returns its path;
  /// empty (logged) when nothing is drawn (no renderer) or the file cannot be written.
  static std::string SaveScreenshot(const std::string& name);
  /// Shares a picture (may be empty) with a message and a subject: writes them to
  /// DATA_DIR/share/share-N.json, logs and traces them. False when the record cannot be written.
  static bool ShareImage(const std::string& imagePath, const std::string& message, const std::string& subject);
  /// How long the share notice stays, in seconds of unscaled time.
  static constexpr float kNoticeSeconds = 6;
  /// Whether the share notice is shown.
  [[nodiscard]] static bool noticeShown();
  /// How many shares the memory list keeps at least: a long session does not grow without bound.
  static constexpr size_t kKept = 64;
  /// The recent shares of this run (kKept to 2 × kKept of them), oldest first.
  [[nodiscard]] static const std::vector<ShareRecord>& Shares();
  /// Forgets the shares of this run (tests).
  static void Reset();
};

}  // namespace engine
