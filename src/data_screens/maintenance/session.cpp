/*
 * Holds one Session for the whole process, built on first use; screens fetch their ModuleMemory
 * from it by ScreenId.
 */
#include "data_screens/maintenance/session.h"

namespace kelvo {

Session& CurrentSession() {
  static Session session;
  return session;
}

void BeginSession() { CurrentSession() = Session{}; }

// The enumerator's value indexes the array, so kCount itself is out of range.
ModuleMemory& ScreenMemory(ScreenId screen) { return CurrentSession().screens[static_cast<std::size_t>(screen)]; }

}  // namespace kelvo
