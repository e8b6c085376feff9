#pragma once
// The functions the host offers to plug-ins through PluginHost::GetFunc.

class FileTagger;

namespace pluginhost {

// Fills the host function registry in the contract's order.
void RegisterHostFunctions();

// The rate that "GetHardwareSampleRate" answers: the active streamer's rate,
// 0.0 when there is none. The audio system publishes it when it creates the
// streamer and clears it before destroying it, so no caller ever touches a
// streamer that is going away.
void SetHardwareSampleRate(double hz);
double GetHardwareSampleRate();

// The integer settings behind the host functions of the same names, read from
// the settings file at every call (section "preferences").
int GetResamplerSinc();       // "resampler_sinc", default 64
int GetDiskReadMode();        // "read_mode", default 2
int GetDiskReadBufferSize();  // "read_buffer", default 262144
int GetDiskReadBuffers();     // "read_buffers", default 3
const char* GetClientSettingsPath();

}  // namespace pluginhost
