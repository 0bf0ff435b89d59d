/*
 * Converts between world units and screen pixels, placing the camera's position at the middle of
 * the world view. The two helpers undo each other when given the same camera and scale. The
 * members supply those from a camera, the Default pair from a fixed one, and the Main pair picks
 * whichever applies.
 */
#include "engine/core/Camera.h"

#include "engine/core/Engine.h"

namespace engine {
namespace {
Vector3 WorldToScreen(Vector3 world, Vector3 cam, float s);
Vector3 ScreenToWorld(Vector3 screen, Vector3 camPos, float orthoSize) {
  // A half height of kWorldHeight / 2 gives zoom 1, half of that zoom 2. The size must not be 0,
  // as it is the divisor.
  float zoom = (WorldView::kWorldHeight / 2) / orthoSize;
  float s = WorldView::Scale() * zoom;
  Vector2 off = WorldView::Offset();
  float cx = off.x + WorldView::kWorldWidth * WorldView::Scale() / 2;
  float cy = off.y + WorldView::kWorldHeight * WorldView::Scale() / 2;
  return {camPos.x + (screen.x - cx) / s, camPos.y + (screen.y - cy) / s, camPos.z + screen.z};
}
}  // namespace

Camera* Camera::main() {
  Camera* first = nullptr;
  for (Camera* c : FindObjectsOfType<Camera>()) {
    if (c->tag() == "MainCamera") return c;
    if (!first) first = c;
  }
  return first;
}

float Camera::PixelsPerUnit() const { return WorldView::Scale() * (WorldView::kWorldHeight / 2) / orthographicSize; }

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  return ScreenToWorld(screen, transform()->position(), orthographicSize);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  return WorldToScreen(world, transform()->position(), PixelsPerUnit());
}

Vector3 Camera::DefaultWorldToScreen(Vector3 world) { return WorldToScreen(world, {0, 0, -10}, WorldView::Scale()); }

Vector3 Camera::MainWorldToScreen(Vector3 world) {
  Camera* c = main();
  return c ? c->WorldToScreenPoint(world) : DefaultWorldToScreen(world);
}

Vector3 Camera::MainScreenToWorld(Vector3 screen) {
  Camera* c = main();
  return c ? c->ScreenToWorldPoint(screen) : DefaultScreenToWorld(screen);
}

namespace {
Vector3 WorldToScreen(Vector3 world, Vector3 cam, float s) {
  Vector2 off = WorldView::Offset();
  float cx = off.x + WorldView::kWorldWidth * WorldView::Scale() / 2;
  float cy = off.y + WorldView::kWorldHeight * WorldView::Scale() / 2;
  // With the camera at z -10, a world z of 0 becomes a distance of 10, and ScreenToWorld turns 10
  // back into 0.
  return {cx + (world.x - cam.x) * s, cy + (world.y - cam.y) * s, world.z - cam.z};
}
}  // namespace

Vector3 Camera::DefaultScreenToWorld(Vector3 screen) {
  // This size makes the zoom 1, so the scale equals the plain Scale() that DefaultWorldToScreen
  // uses.
  return ScreenToWorld(screen, {0, 0, -10}, WorldView::kWorldHeight / 2);
}

}  // namespace engine
