#pragma once
// The store-review prompt of the mobile services, as an in-game dialog.
//
// A request shows a dialog with the caller's texts: the title and message above five stars and
// the postpone and refuse buttons. A low rating (1 to 3 stars) then shows the low-rating reply
// with the feedback and cancel buttons, a high one (4 or 5) the high-rating reply with the rate
// and cancel buttons. Rate opens the store page and refuse ends every later request; feedback
// opens the feedback page. The time of the last request and whether requests are disabled are
// kept in DATA_DIR/review.json, so they hold across runs.
#include <functional>
#include <string>

#include "engine/platform/DateTime.h"
#include "engine/ui/Font.h"

namespace engine {

/// The texts of the review dialog (font null: the default font).
struct ReviewDialogContent {
  /// Heading of the dialog.
  std::string title;
  /// The question above the stars.
  std::string message;
  /// Reply to a rating of 1 to 3 stars.
  std::string lowRatingMessage;
  /// Reply to a rating of 4 or 5 stars.
  std::string highRatingMessage;
  /// Button that asks again another time.
  std::string postponeButtonText;
  /// Button that ends every later request.
  std::string refuseButtonText;
  /// Button that opens the store page.
  std::string rateButtonText;
  /// Button that closes the reply.
  std::string cancelButtonText;
  /// Button that opens the feedback page.
  std::string feedbackButtonText;
  /// Font of every text (null: the default font).
  FontPtr font;
};

/// How the player left the review dialog.
enum class ReviewAnswer { Postponed, Refused, Rated, Feedback, Cancelled };

/// The review prompt.
class Review {
 public:
  /// Whether a request can be made now: requests are not disabled and no dialog is open.
  [[nodiscard]] static bool CanRequestRating();
  /// Whether the player refused further requests or has rated the game.
  [[nodiscard]] static bool IsDisabled();
  /// When the last request was made (MinValue when never).
  [[nodiscard]] static DateTime LastRequestTime();
  /// Shows the dialog and records the time; false (nothing shown) when no request can be made.
  static bool RequestRating(const ReviewDialogContent& content);
  /// Whether the dialog is open in the current scene.
  [[nodiscard]] static bool dialogOpen();
  /// The store page the rate button opens (https).
  static void SetStorePage(std::string url);
  /// The page the feedback button opens (https or mailto; empty: none).
  static void SetFeedbackPage(std::string url);
  /// Called with the answer when the player closes the dialog (null: none).
  static void SetAnswerListener(std::function<void(ReviewAnswer)> listener);
  /// Name of an answer ("Postponed", ...).
  [[nodiscard]] static const char* AnswerName(ReviewAnswer answer);
};

}  // namespace engine
