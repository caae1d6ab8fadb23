// Another copy of the program on the test's data directory: a process of
// its own that joins the directory and saves, while this copy waits for a
// key (it gives up its turn to read meanwhile and takes it back after).
#pragma once

#include <functional>

namespace kelvo::test {

// The child joins, fills the catalogue and runs work inside one save unit
// (work opens the tables it needs); the save must succeed.
void InAnotherCopy(const std::function<void()>& work);

// Another copy's save that lands while this copy saves: it has its turn
// (and makes its checks) before the constructor returns, and is written
// once this copy, saving, gives up its turn to read; so this copy's own
// checks before its save see the old data, and those under its turn the
// new. Wait (or the destructor) expects it saved.
class SaveUnderWay {
 public:
  explicit SaveUnderWay(const std::function<void()>& work);
  ~SaveUnderWay();
  SaveUnderWay(const SaveUnderWay&) = delete;
  SaveUnderWay& operator=(const SaveUnderWay&) = delete;
  void Wait();

 private:
  int pid_ = -1;
};

}  // namespace kelvo::test
