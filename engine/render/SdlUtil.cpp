/*
 * Adapts SDL to the engine: a growable vector as an output stream, one surface format for pixels,
 * and one-time loading and startup. The stream's callbacks share a heap-held Writer, reached
 * through data1, from VectorWriter until VecClose.
 */
#include "engine/render/SdlUtil.h"

#include <cstring>

#include "engine/core/Log.h"

namespace engine::sdl {
namespace {
struct Writer {
  std::vector<uint8_t>* out;
  Sint64 pos = 0;
};
Writer* W(SDL_RWops* rw) { return static_cast<Writer*>(rw->hidden.unknown.data1); }
Sint64 VecSize(SDL_RWops* rw) { return static_cast<Sint64>(W(rw)->out->size()); }
Sint64 VecSeek(SDL_RWops* rw, Sint64 offset, int whence) {
  Writer* w = W(rw);
  Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? w->pos : static_cast<Sint64>(w->out->size());
  if (base + offset < 0) return SDL_SetError("seek before start");
  // The position may pass the end; the next write's resize fills the gap with zeros.
  return w->pos = base + offset;
}
size_t VecRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
size_t VecWrite(SDL_RWops* rw, const void* data, size_t size, size_t num) {
  Writer* w = W(rw);
  size_t n = size * num, at = static_cast<size_t>(w->pos);
  // Grows only when needed: with 10 bytes held, writing 3 at position 4 replaces bytes 4 to 6 and
  // keeps the size at 10.
  if (w->out->size() < at + n) w->out->resize(at + n);
  if (n) std::memcpy(w->out->data() + at, data, n);
  w->pos += static_cast<Sint64>(n);
  return num;
}
int VecClose(SDL_RWops* rw) {
  // Frees the Writer but not the vector, which belongs to the caller.
  delete W(rw);
  SDL_FreeRW(rw);
  return 0;
}
}  // namespace

SDL_RWops* VectorWriter(std::vector<uint8_t>& out) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  rw->size = VecSize;
  rw->seek = VecSeek;
  rw->read = VecRead;
  rw->write = VecWrite;
  rw->close = VecClose;
  rw->type = SDL_RWOPS_UNKNOWN;
  // Only the vector's address is kept, so it must outlive the stream.
  rw->hidden.unknown.data1 = new Writer{&out};
  return rw;
}

SDL_Surface* ToRGBA32(SDL_Surface* surface) {
  if (!surface) return nullptr;
  if (surface->format->format == SDL_PIXELFORMAT_RGBA32) return surface;
  SDL_Surface* out = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  // Freed even when conversion fails, so callers must use only the returned pointer.
  SDL_FreeSurface(surface);
  return out;
}

const ImageApi* Image() {
  // Runs once; a failed load is remembered and not retried.
  static const ImageApi* api = [] {
    std::string error;
    const ImageApi* a = LateLibrary<ImageApi>(VELMORA_IMAGE_LIBRARY, &error);
    if (!a) Log::Error("cannot load the picture library: " + error);
    return a;
  }();
  return api;
}

void InitCore() {
  static bool done = false;
  if (done) return;
  done = true;
  SDL_SetMainReady();
  SDL_Init(0);
}

}  // namespace engine::sdl
