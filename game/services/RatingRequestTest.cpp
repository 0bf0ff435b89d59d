/*
 * Passes the default dialog content to Review and returns its answer.
 */
#include "services/RatingRequestTest.h"

#include "engine/platform/mobile/ReviewDefaultContent.h"

bool RatingRequestTest::ShowRatingRequest() {
  return engine::Review::RequestRating(engine::DefaultReviewDialogContent());
}
