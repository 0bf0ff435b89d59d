/*
 * Lets the first component to wake claim the shared instance; later ones destroy their object.
 */
#include "store/Reviri_Main.h"

#include "engine/core/Engine.h"

void Reviri_Main::Awake() {
  if (!instance) {
    instance = this;
    engine::DontDestroyOnLoad(gameObject());
    return;
  }
  if (instance.get() != this) engine::Destroy(gameObject());
}
