// How many threads one writer call may use, set per calling thread: all the cores unless
// a caller that already runs several files at once narrows it for its workers, so that
// files and chunks together never ask for more threads than the run was given.
#pragma once

namespace pixmerle {

// The budget of the calling thread: at least 1.
int writer_threads();

// Sets the calling thread's budget (at least 1) for the life of the scope.
class WriterThreadsScope {
  public:
    explicit WriterThreadsScope(int threads);
    ~WriterThreadsScope();
    WriterThreadsScope(const WriterThreadsScope&) = delete;
    WriterThreadsScope& operator=(const WriterThreadsScope&) = delete;

  private:
    int previous_;
};

}  // namespace pixmerle
