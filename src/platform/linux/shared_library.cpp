#include "platform/shared_library.h"

#include <dlfcn.h>

#include <string>

namespace ostrel {
namespace {

std::string loader_error(const std::string& fallback) {
    const char* text = dlerror();
    return text != nullptr ? std::string(text) : fallback;
}

}  // namespace

Result<void*> open_shared_library(const char* file_name) {
    // Bound at once, so that a missing dependency shows here and not at some later call; its
    // symbols stay out of the global scope, where they could stand in for another library's.
    void* library = dlopen(file_name, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return fail(loader_error(std::string(file_name) + " cannot be opened"));
    return library;
}

Result<void*> shared_library_function(void* library, const char* name) {
    dlerror();  // a null symbol is told from a missing one only by the error state
    void* address = dlsym(library, name);
    if (address == nullptr) return fail(loader_error(std::string("no function ") + name));
    return address;
}

}  // namespace ostrel
