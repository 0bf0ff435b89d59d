/*
 * Opens a library and looks up its functions by name when VELMORA_LATE_LIBRARIES is set; otherwise
 * nothing is opened and Symbol gives null.
 */
#include "engine/platform/SharedLibrary.h"

#if VELMORA_LATE_LIBRARIES
#include <dlfcn.h>
#endif

namespace engine {

#if VELMORA_LATE_LIBRARIES
// RTLD_NOW resolves undefined symbols during the open, so an unresolved one fails here, not at a
// later call.
SharedLibrary::SharedLibrary(const char* file) : handle_(dlopen(file, RTLD_NOW | RTLD_LOCAL)) {
  if (!handle_) {
    const char* why = dlerror();
    error_ = why ? why : std::string("cannot open ") + file;
  }
}

void* SharedLibrary::Symbol(const char* name) {
  void* f = handle_ ? dlsym(handle_, name) : nullptr;
  if (!f && handle_) error_ = std::string("the library has no function ") + name;
  return f;
}
#else
// The libraries are linked in: there is nothing to open.
SharedLibrary::SharedLibrary(const char*) : handle_(this) {}

void* SharedLibrary::Symbol(const char*) { return nullptr; }
#endif

}  // namespace engine
