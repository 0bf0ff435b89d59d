#pragma once
// Small setters for UI rectangles and coloured elements. They work on any element type with the
// members they touch (a rectangle's `anchoredPosition`, `offsetMin` and `offsetMax`; an image's,
// text's or sprite renderer's `color`) and do nothing for a null element.
#include "engine/core/Math.h"

namespace ui_extensions_detail {
template <class T>
void SetAlpha(T* element, float alpha) {
  if (!element) return;
  auto c = element->color;
  c.a = alpha;
  element->color = c;
}
}  // namespace ui_extensions_detail

/// Setters on a UI rectangle; each keeps the other component.
class RectTransformExtensions {
 public:
  template <class T>
  static void SetAnchoredPositionX(T* t, float x) {
    if (t) t->anchoredPosition.x = x;
  }
  template <class T>
  static void SetAnchoredPositionY(T* t, float y) {
    if (t) t->anchoredPosition.y = y;
  }
  /// The x of the upper-right corner offset, as given (no change of sign).
  template <class T>
  static void SetRight(T* t, float value) {
    if (t) t->offsetMax.x = value;
  }
  /// The y of the upper-right corner offset, as given.
  template <class T>
  static void SetTop(T* t, float value) {
    if (t) t->offsetMax.y = value;
  }
  /// The x of the lower-left corner offset.
  template <class T>
  static void SetLeft(T* t, float value) {
    if (t) t->offsetMin.x = value;
  }
  /// The y of the lower-left corner offset.
  template <class T>
  static void SetBottom(T* t, float value) {
    if (t) t->offsetMin.y = value;
  }
};

/// Colour setters of an image.
class ImageExtensions {
 public:
  /// Replaces only the alpha of the colour.
  template <class T>
  static void SetAlpha(T* image, float newAlpha) {
    ui_extensions_detail::SetAlpha(image, newAlpha);
  }
  /// Takes red, green and blue from `color` and keeps the image's alpha.
  template <class T>
  static void SetColorExcludingAlpha(T* image, engine::Color color) {
    if (!image) return;
    color.a = image->color.a;
    image->color = color;
  }
};

/// Colour setter of a text label.
class TextExtensions {
 public:
  /// Replaces only the alpha of the colour.
  template <class T>
  static void SetAlpha(T* text, float newAlpha) {
    ui_extensions_detail::SetAlpha(text, newAlpha);
  }
};

/// Colour setter of a sprite renderer.
class SpriteRendererExtensions {
 public:
  /// Replaces only the alpha of the colour.
  template <class T>
  static void SetAlpha(T* renderer, float newAlpha) {
    ui_extensions_detail::SetAlpha(renderer, newAlpha);
  }
};
