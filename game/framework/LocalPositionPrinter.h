#pragma once
// A component without behaviour, kept for scenes that carry it.
#include "engine/core/GameObject.h"

/// Does nothing.
class LocalPositionPrinter : public engine::Component {};
