/*
 * Builds the plug-in's source, tagger and picture objects, passing the file-based ones through one
 * shared template that checks, constructs and opens, and publishes the functions in factory
 * tables.
 */
#include "factories.h"

#include <cstring>
#include <memory>

#include "ffmpeg_attached_picture.h"
#include "ffmpeg_pcm_source.h"
#include "ffmpeg_tagger.h"
#include "path_parts.h"

namespace gen {
namespace {

template <typename Interface, typename Object>
Interface* OpenOrNull(const char* path) {
  if (!IsMediaFilePath(path)) return nullptr;
  // Owned here until Open succeeds, so a failed open frees the half-built object; release then
  // hands ownership to the caller.
  auto object = std::make_unique<Object>();
  if (!object->Open(path)) return nullptr;
  return object.release();
}

}  // namespace

PcmSource* CreatePcmSourceByType(const char* type) {
  // The comparison is case-sensitive: "mp3" gives null.
  if (!type || std::strcmp(type, "MP3") != 0) return nullptr;
  return new FfmpegPcmSource;
}

PcmSource* CreatePcmSourceFromFile(const char* path) { return OpenOrNull<PcmSource, FfmpegPcmSource>(path); }
FileTagger* CreateTagger(const char* path) { return OpenOrNull<FileTagger, FfmpegTagger>(path); }
AttachedPicture* CreateAttachedPicture(const char* path) {
  return OpenOrNull<AttachedPicture, FfmpegAttachedPicture>(path);
}

const PcmSourceFactory kPcmSourceFactory = {CreatePcmSourceByType, CreatePcmSourceFromFile};
const TaggerFactory kTaggerFactory = {CreateTagger};
const AttachedPictureFactory kAttachedPictureFactory = {CreateAttachedPicture};

}  // namespace gen
