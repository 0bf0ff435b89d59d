#pragma once
// Marks a field that an inspector shows without letting it be edited (no behaviour of its own).

/// Marker of read-only fields.
struct ReadOnlyAttribute {};
