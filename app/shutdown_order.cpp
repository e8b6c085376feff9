#include "app/shutdown_order.h"

#include "engine/prepare/media_loader.h"

// The job may still hold a decoder object, and the cache files must go while
// the settings folder is known.
void ShutDownBeforePluginsUnload() { engine::TheMediaLoader().Shutdown(); }
