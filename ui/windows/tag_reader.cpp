#include "ui/windows/tag_reader.h"

#include <chrono>

#include "pluginhost/file_tagger.h"
#include "pluginhost/lookups.h"

namespace ui::windows {

namespace {
constexpr auto kPassPause = std::chrono::milliseconds(10);
}

TagReader::TagReader(MakeTagger makeTagger) : makeTagger_(makeTagger ? makeTagger : &GetCreateFileTagger) {}

TagReader::~TagReader() { Stop(); }

void TagReader::Start(std::vector<std::string> paths) {
  if (thread_.joinable()) return;
  paths_ = std::move(paths);
  nextPath_ = 0;
  // Cleared here, before the thread exists: a flag the thread cleared itself
  // could swallow a stop asked for before it got going, and the join would
  // never return.
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
}

void TagReader::Run() {
  while (!stop_) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      while (nextPath_ < paths_.size()) {
        FileTagger* tagger = makeTagger_(paths_[nextPath_].c_str());
        ++nextPath_;
        if (tagger) {
          finished_.push_front(tagger);
          break;
        }
      }
    }
    std::this_thread::sleep_for(kPassPause);
  }
}

std::unique_ptr<FileTagger> TagReader::TakeOldest() {
  std::lock_guard<std::mutex> hold(lock_);
  if (finished_.empty()) return nullptr;
  std::unique_ptr<FileTagger> oldest(finished_.back());
  finished_.pop_back();
  return oldest;
}

void TagReader::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> hold(lock_);
  nextPath_ = 0;
  for (FileTagger* tagger : finished_) delete tagger;
  finished_.clear();
  paths_.clear();
}

}  // namespace ui::windows
