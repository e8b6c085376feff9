#pragma once
#include <string>

namespace platform {

// Loads a shared object with RTLD_NOW | RTLD_LOCAL; null on failure, with the
// loader's reason in *error when given.
void* LoadModule(const std::string& path, std::string* error = nullptr);
// The address of an export that lies in this very module (not one found in a
// library it depends on), or null.
void* FindModuleExport(void* module, const char* name);
void FreeModule(void* module);
// Keeps the module that holds address mapped until the process ends, whoever
// frees it meanwhile: for a module whose thread may still be running its
// code when the host lets it go. False when no module holds address.
bool KeepModuleLoadedToTheEnd(const void* address);

}  // namespace platform
