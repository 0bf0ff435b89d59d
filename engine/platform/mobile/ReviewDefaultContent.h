#pragma once
// The review prompt's own texts, for callers that bring none.
#include "engine/platform/mobile/Review.h"

namespace engine {

/// The default content of the review dialog (English texts, the default font).
[[nodiscard]] ReviewDialogContent DefaultReviewDialogContent();

}  // namespace engine
