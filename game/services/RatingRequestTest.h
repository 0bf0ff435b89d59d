#pragma once
// The rating-request button's behaviour: asks the mobile services for the store's rating dialog
// with its default content.
#include "engine/core/GameObject.h"

/// The rating-request button's behaviour.
class RatingRequestTest : public engine::Component {
 public:
  /// Shows the rating dialog; false when no request can be made now.
  bool ShowRatingRequest();
};
