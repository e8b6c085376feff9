#pragma once
// Steps of the shut-down whose place in the order matters.

// Work that must finish while the plug-in modules are still loaded: the
// media loader's thread is joined and the cache files it lists are deleted.
void ShutDownBeforePluginsUnload();
