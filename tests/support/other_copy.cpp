#include "support/other_copy.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/error_cell.h"
#include "datastore/catalogue.h"
#include "datastore/data_lock.h"
#include "datastore/db/dbase.h"
#include "datastore/record_ops.h"
#include "support/child_process.h"

namespace kelvo::test {

void InAnotherCopy(const std::function<void()>& work) {
  DbReadEnd();
  SaveUnderWay(work).Wait();
  DbReadBegin();
}

SaveUnderWay::SaveUnderWay(const std::function<void()>& work) {
  int ready[2];
  if (::pipe(ready) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(ready[0]);
    if (!JoinDataDirectory(".", 1000)) ::_exit(2);
    InitCatalogue();
    SaveUnit unit;
    char turn = 'T';
    if (::write(ready[1], &turn, 1) != 1) ::_exit(4);
    work();
    ::_exit(!IsError() && unit.Finish() == 0 ? 0 : 3);
  }
  ::close(ready[1]);
  // The other copy's turn, waited for with an end: a copy that never gets
  // it fails the test instead of hanging it.
  pollfd waiting{ready[0], POLLIN, 0};
  char turn = 0;
  const bool got = ::poll(&waiting, 1, kChildWaitMs) == 1 && ::read(ready[0], &turn, 1) == 1;
  EXPECT_TRUE(got) << "the other copy did not get its turn";
  ::close(ready[0]);
  if (!got) {
    WaitForChild(pid_, nullptr, 0);
    pid_ = -1;
  }
}

SaveUnderWay::~SaveUnderWay() { Wait(); }

void SaveUnderWay::Wait() {
  if (pid_ <= 0) return;
  int status = -1;
  const bool ended = WaitForChild(pid_, &status);
  pid_ = -1;
  EXPECT_TRUE(ended) << "the other copy's save did not end within " << kChildWaitMs / 1000 << " s";
  EXPECT_EQ(status, 0) << "the other copy's save failed";
}

}  // namespace kelvo::test
