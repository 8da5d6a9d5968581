#include "platform/io/file_writer.h"

#include <utility>

#include "platform/core/log.h"
#include "platform/io/storage.h"

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define ENG_FILE_WRITER_SYNC 1
#else
#define ENG_FILE_WRITER_SYNC 0
#endif

namespace eng {

FileWriter::FileWriter() = default;

FileWriter::~FileWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();  // the loop drains what is pending before it ends
}

FileWriter& FileWriter::Shared() {
  static FileWriter writer;
  return writer;
}

bool FileWriter::Run(const Job& job) {
  if (Storage::WriteFileAtomic(job.path, job.bytes)) return true;
  if (!job.note.empty()) Log::Error(job.note);
  return false;
}

uint64_t FileWriter::Write(std::string path, std::string bytes, std::string failureNote) {
  Job job{std::move(path), std::move(bytes), std::move(failureNote)};
#if ENG_FILE_WRITER_SYNC
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job.seq = ++lastSeq_;
  }
  if (!Run(job)) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++failures_;
  }
  return job.seq;
#else
  uint64_t seq = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    seq = job.seq = ++lastSeq_;
    // A replaced job takes the newer number: its older bytes are never written, and the newer
    // ones being durable covers both.
    bool replaced = false;
    for (Job& p : pending_)
      if (p.path == job.path) {
        p = std::move(job);
        replaced = true;
        break;
      }
    if (!replaced) pending_.push_back(std::move(job));
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
  }
  wake_.notify_one();
  return seq;
#endif
}

uint64_t FileWriter::DurableUpTo() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Jobs are written in queue order, which is not number order (a replaced job keeps its place),
  // so the oldest unfinished number bounds what is done.
  uint64_t oldest = lastSeq_ + 1;
  if (busy_) oldest = busySeq_;
  for (const Job& p : pending_)
    if (p.seq < oldest) oldest = p.seq;
  return oldest - 1;
}

uint64_t FileWriter::lastWrite() {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastSeq_;
}

uint64_t FileWriter::failures() {
  std::lock_guard<std::mutex> lock(mutex_);
  return failures_;
}

void FileWriter::Flush() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return pending_.empty() && !busy_; });
}

void FileWriter::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !pending_.empty(); });
    if (pending_.empty()) return;  // stopping, and nothing is left to write
    Job job = std::move(pending_.front());
    pending_.erase(pending_.begin());
    busy_ = true;
    busySeq_ = job.seq;
    lock.unlock();
    const bool ok = Run(job);
    lock.lock();
    if (!ok) ++failures_;
    busy_ = false;
    if (pending_.empty()) idle_.notify_all();
  }
}

}  // namespace eng
