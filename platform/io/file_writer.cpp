/*
 * Hands each write from the calling thread to one worker through a queue guarded by mutex_.
 * Callers add or replace jobs and signal wake_; the worker takes them from the front, writes with
 * the lock released, and signals idle_ once the queue is empty, which is what Flush waits for.
 */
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

void FileWriter::Run(const Job& job) {
  if (!Storage::WriteFileAtomic(job.path, job.bytes) && !job.note.empty()) Log::Error(job.note);
}

void FileWriter::Write(std::string path, std::string bytes, std::string failureNote) {
  Job job{std::move(path), std::move(bytes), std::move(failureNote)};
#if ENG_FILE_WRITER_SYNC
  Run(job);
#else
  {
    std::lock_guard<std::mutex> lock(mutex_);
    bool replaced = false;
    for (Job& p : pending_)
      if (p.path == job.path) {
        // Replacing in place keeps the job's turn. A write the worker has already taken is no
        // longer in the queue, so a newer one for that path lines up behind it.
        p = std::move(job);
        replaced = true;
        break;
      }
    if (!replaced) pending_.push_back(std::move(job));
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
  }
  wake_.notify_one();
#endif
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
    // The job has left pending_ but is not written yet; without this flag Flush would return too
    // early.
    busy_ = true;
    lock.unlock();
    Run(job);
    lock.lock();
    busy_ = false;
    if (pending_.empty()) idle_.notify_all();
  }
}

}  // namespace eng
