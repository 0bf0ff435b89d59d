/*
 * Steps an index through a list of sprites by elapsed time and hands the current one to the
 * subclass's SetSprite, which puts it on an image, a renderer or a material. The play methods only
 * set the state that OnUpdate reads on its next call. The material display shows nothing until a
 * Setup has made its copy. SpriteMapper works separately, replacing whatever sprite its renderer
 * holds late in the frame.
 */
#include "ui/FlipAnimation.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Texture.h"

using engine::SpritePtr;

// ---- FlipAnimation ----

void FlipAnimation::Awake() {
  if (playOnAwake) _isStop = false, playOnce = false;
}

void FlipAnimation::Update() {
  if (autoUpdate) OnUpdate();
}

// Clearing playOnce means that a one-pass play halted by Stop goes on as a loop, and its
// onComplete is not called at the wrap.
void FlipAnimation::Play() { _isStop = false, playOnce = false; }

void FlipAnimation::PlayFromStart() {
  elappsedSeconds = 0, _currentIndex = 0;
  _isStop = false, playOnce = false;
}

void FlipAnimation::PlayOnce() {
  _isStop = false;
  elappsedSeconds = 0, _currentIndex = 0;
  playOnce = true;
}

void FlipAnimation::Kill(bool complete) {
  // Stopping comes before the callback, so a callback that starts the animation again is not
  // undone.
  _isStop = true;
  if (complete) Complete();
}

void FlipAnimation::Complete() {
  // The callback is taken out before it runs, so it can store a new onComplete without losing it
  // and cannot be called a second time.
  std::function<void()> done = std::move(onComplete);
  onComplete = nullptr;
  if (done) done();
}

bool FlipAnimation::OnUpdate() {
  if (_isStop) return false;
  // An empty list shows nothing; a list made shorter by Setup starts over.
  if (sprites.empty()) return false;
  auto n = static_cast<int>(sprites.size());
  if (_currentIndex < 0 || _currentIndex >= n) _currentIndex = 0;
  SetSprite(sprites[static_cast<size_t>(_currentIndex)]);
  elappsedSeconds += engine::Time::deltaTime;
  // With 0.1 seconds per sprite and frames of 0.04, the sum reaches 0.12 on the third call; the
  // index moves on and the extra 0.02 is dropped.
  if (elappsedSeconds < secPerSpr) return false;
  elappsedSeconds = 0;
  _currentIndex = (_currentIndex + 1) % n;
  // A list of one sprite wraps at each step, since (0 + 1) % 1 is 0.
  if (_currentIndex != 0) return false;
  if (!playOnce) return true;
  // The index is already 0, but the first sprite has not been set again, so the last one stays
  // visible after the pass.
  _isStop = true;
  Complete();
  return true;
}

// ---- the displays ----

void FlipAnimImage::SetSprite(const SpritePtr& sprite) {
  if (engine::Image* i = image.get()) i->sprite = sprite;
}

void FlipAnimSprRenderer::SetSprite(const SpritePtr& sprite) {
  if (engine::SpriteRenderer* r = sprRenderer.get()) r->sprite = sprite;
}

void FlipAnimMaterial::Setup() {
  FlipAnimation::Setup();
  CreateMaterial();
}

void FlipAnimMaterial::Setup(const std::vector<SpritePtr>& newSprites) {
  FlipAnimation::Setup(newSprites);
  CreateMaterial();
}

void FlipAnimMaterial::Setup(const std::vector<SpritePtr>& newSprites, float newSecPerSpr) {
  FlipAnimation::Setup(newSprites, newSecPerSpr);
  CreateMaterial();
}

void FlipAnimMaterial::CreateMaterial() {
  // A repeated Setup changes the frames but keeps the copy, even if sourceMaterial has been
  // replaced since.
  if (copiedMaterial) return;
  auto* renderer = gameObject()->GetComponent<engine::Renderer>();
  if (!sourceMaterial || !renderer) {
    engine::Log::Error("FlipAnimMaterial: " + name() + " needs a source material and a renderer");
    return;
  }
  copiedMaterial = sourceMaterial->Clone();
  // Only slot 0 is exchanged; materials in further slots stay in the list.
  std::vector<std::shared_ptr<engine::Material>> materials = renderer->sharedMaterials;
  if (materials.empty())
    materials.push_back(copiedMaterial);
  else
    materials[0] = copiedMaterial;
  renderer->sharedMaterials = materials;
}

void FlipAnimMaterial::SetSprite(const SpritePtr& sprite) {
  if (copiedMaterial) copiedMaterial->SetTexture(texturePropertyName, WholeTexture(sprite));
}

SpritePtr FlipAnimMaterial::WholeTexture(const SpritePtr& sprite) {
  // A sprite cut from a picture made in code shows the whole picture; files are whole already.
  if (!sprite || !sprite->texture()) return sprite;
  // Remembering the last sprite avoids creating a new whole-texture sprite on each frame while the
  // same one is shown.
  if (sprite == lastSprite_) return lastWhole_;
  const auto& tex = sprite->texture();
  engine::Rect all{0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())};
  lastSprite_ = sprite;
  lastWhole_ =
      sprite->rect() == all ? sprite : engine::Sprite::Create(tex, all, sprite->pivot(), sprite->pixelsPerUnit());
  return lastWhole_;
}

void FlipAnimMaterial::OnDisable() {
  if (!copiedMaterial) return;
  // The slot is restored only if it still holds this copy, so a material put there by someone else
  // in the meantime stays.
  if (auto* renderer = gameObject()->GetComponent<engine::Renderer>();
      renderer && !renderer->sharedMaterials.empty() && renderer->sharedMaterials[0] == copiedMaterial)
    renderer->sharedMaterials[0] = sourceMaterial;
  copiedMaterial.reset();
}

// ---- sprite maps ----

SpritePtr SpriteMap::GetSprite(const SpritePtr& pre) {
  // The table is built once; later changes to elements take effect only after mapper is reset.
  if (!mapper) {
    mapper.emplace();
    for (const Entry& e : elements) {
      if (!e.pre) continue;
      if (!mapper->emplace(e.pre->name, e.post).second)
        engine::Log::Error("SpriteMap: the sprite " + e.pre->name + " is mapped twice; the first mapping is kept");
    }
  }
  if (!pre) return pre;
  auto it = mapper->find(pre->name);
  // A mapped sprite whose post is null yields null, not the original.
  return it == mapper->end() ? pre : it->second;
}

void SpriteMapper::LateUpdate() {
  // The lookup starts from the sprite the renderer holds now, so a replacement that is itself
  // mapped is replaced again next frame unless something sets the sprite anew.
  if (engine::SpriteRenderer* r = sr.get(); r && map) r->sprite = map->GetSprite(r->sprite);
}
