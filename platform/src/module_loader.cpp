#include "platform/module_loader.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace platform {

void* LoadModule(const std::string& path, std::string* error) {
  dlerror();
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module && error) {
    const char* reason = dlerror();
    *error = reason ? reason : "unknown error";
  }
  return module;
}

void* FindModuleExport(void* module, const char* name) {
  if (!module || !name) return nullptr;
  void* symbol = ::dlsym(module, name);
  if (!symbol) return nullptr;
  // dlsym also searches the module's dependencies; only an export of the
  // module itself counts.
  Dl_info info;
  struct link_map* map = nullptr;
  if (!::dladdr(symbol, &info) || ::dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map) return nullptr;
  if (!info.dli_fname || !map->l_name || std::strcmp(info.dli_fname, map->l_name) != 0) return nullptr;
  return symbol;
}

void FreeModule(void* module) {
  if (module) ::dlclose(module);
}

bool KeepModuleLoadedToTheEnd(const void* address) {
  Dl_info info;
  if (!::dladdr(address, &info) || !info.dli_fname) return false;
  // RTLD_NODELETE on a module already loaded marks it for good; the
  // reference this takes is never given back either.
  return ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}

}  // namespace platform
