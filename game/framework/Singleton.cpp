/*
 * Turns runtime type information into dotted names for log messages and object names; the short
 * form is cut from the full one.
 */
#include "framework/Singleton.h"

#include <cxxabi.h>

#include <cstdlib>

namespace com::zorbel::vornaks {

std::string FullTypeName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  // Freed only after name has copied the text; the demangler allocates with malloc, and free
  // accepts null.
  std::free(demangled);
  std::string dotted;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name.compare(i, 2, "::") == 0) {
      dotted.push_back('.');
      ++i;
    } else {
      dotted.push_back(name[i]);
    }
  }
  return dotted;
}

std::string ShortTypeName(const std::type_info& type) {
  std::string full = FullTypeName(type);
  // The last part outside template arguments.
  int depth = 0;
  // For "a.Box<b.C>" the dot inside the brackets is skipped, leaving "Box<b.C>".
  size_t start = 0;
  for (size_t i = 0; i < full.size(); ++i) {
    if (full[i] == '<')
      ++depth;
    else if (full[i] == '>')
      --depth;
    else if (full[i] == '.' && depth == 0)
      start = i + 1;
  }
  return full.substr(start);
}

}  // namespace com::zorbel::vornaks
