#pragma once
// Libraries that only some runs use, opened the first time they are needed instead of with the
// program: a run that plays no sound, decodes no picture, fetches nothing and never opens the
// embedded cloud does not map, relocate and initialise them, nor the libraries they bring (the
// mixer's decoders, libcurl's protocols and TLS). Where the libraries are linked into the program
// (the page), the same tables point at the linked functions.
//
// A library's functions are listed once, as X(member, function) pairs, and called through the
// table:
//   #define CURL_FUNCTIONS(X) X(EasyInit, curl_easy_init) X(EasyCleanup, curl_easy_cleanup)
//   VELMORA_LIBRARY_API(CurlApi, CURL_FUNCTIONS)
//   const CurlApi* curl = LateLibrary<CurlApi>("libcurl.so.4", &error);  // null: not there
//   CURL* easy = curl->EasyInit();
#include <string>

namespace engine {

/// A shared library opened at run time, kept loaded for the rest of the process.
class SharedLibrary {
 public:
  /// Opens the library of that file name, found as the dynamic loader finds libraries (a build
  /// that links its libraries in opens nothing); ok() tells whether it could.
  explicit SharedLibrary(const char* file);
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  /// Whether the library is open.
  [[nodiscard]] bool ok() const { return handle_ != nullptr; }
  /// Why it could not be opened, or which function it lacks.
  [[nodiscard]] const std::string& error() const { return error_; }
  /// The address of one of its functions; null (error set) when it has none of that name.
  [[nodiscard]] void* Symbol(const char* name);
  /// Sets fn to the function of that name; false (error set) when there is none.
  template <class F>
  bool Bind(F& fn, const char* name) {
    fn = reinterpret_cast<F>(Symbol(name));
    return fn != nullptr;
  }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

/// The table of a library's functions (declared with VELMORA_LIBRARY_API), bound from the
/// library of that file on the first call (from any thread); null when the library or one of its
/// functions cannot be found, with the reason in error.
template <class Api>
const Api* LateLibrary(const char* file, std::string* error = nullptr) {
  static SharedLibrary library(file);
  static Api api;
  static const bool bound = api.Bind(library);
  if (!bound && error) *error = library.error();
  return bound ? &api : nullptr;
}

}  // namespace engine

#define VELMORA_LIBRARY_MEMBER(member, function) decltype(&function) member = nullptr;
#if VELMORA_LATE_LIBRARIES
#define VELMORA_LIBRARY_BIND(member, function) ok = ok && library.Bind(api.member, #function);
#else
#define VELMORA_LIBRARY_BIND(member, function) api.member = &function;
#endif
/// Declares the table NAME of the functions LIST names, and how it binds them.
#define VELMORA_LIBRARY_API(NAME, LIST)           \
  struct NAME {                                   \
    LIST(VELMORA_LIBRARY_MEMBER)                  \
    bool Bind(::engine::SharedLibrary& library) { \
      bool ok = library.ok();                     \
      NAME& api = *this;                          \
      LIST(VELMORA_LIBRARY_BIND)                  \
      (void)api;                                  \
      return ok;                                  \
    }                                             \
  };
