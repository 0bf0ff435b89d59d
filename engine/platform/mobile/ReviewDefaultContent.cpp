/*
 * Fills a fresh content object with fixed English texts on each call, so a caller may change its
 * copy freely.
 */
#include "engine/platform/mobile/ReviewDefaultContent.h"

namespace engine {

ReviewDialogContent DefaultReviewDialogContent() {
  ReviewDialogContent content;
  content.title = "Enjoying the game?";
  content.message = "Tap a star to rate it.";
  content.lowRatingMessage = "Tell us what would make it better.";
  content.highRatingMessage = "Thank you! Would you rate it in the store?";
  content.postponeButtonText = "Later";
  content.refuseButtonText = "No, thanks";
  content.rateButtonText = "Rate";
  content.cancelButtonText = "Cancel";
  content.feedbackButtonText = "Send feedback";
  // The font is never set here, so it stays null, which selects the default font.
  return content;
}

}  // namespace engine
