/*
 * Keeps one copy of the host's function table for the whole plug-in; each getter calls through it
 * when asked and falls back to a fixed value while its pointer is null.
 */
#include "module_state.h"

namespace gen {
namespace {
HostFunctions g_host;
}

void SetHostFunctions(const HostFunctions& functions) { g_host = functions; }
const HostFunctions& Host() { return g_host; }

double HardwareSampleRate() { return g_host.hardwareSampleRate ? g_host.hardwareSampleRate() : 0.0; }
int ResamplerSinc() { return g_host.resamplerSinc ? g_host.resamplerSinc() : 64; }
int DiskReadMode() { return g_host.diskReadMode ? g_host.diskReadMode() : 2; }
int DiskReadBufferSize() { return g_host.diskReadBufferSize ? g_host.diskReadBufferSize() : 262144; }
int DiskReadBuffers() { return g_host.diskReadBuffers ? g_host.diskReadBuffers() : 3; }

}  // namespace gen
