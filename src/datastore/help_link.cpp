/*
 * Keeps the connected help viewer in a function-local static and forwards each request to it once
 * one is set.
 */
#include "datastore/help_link.h"

#include <utility>

namespace kelvo {
namespace {
HelpViewer& Viewer() {
  static HelpViewer viewer;
  return viewer;
}
}  // namespace

void SetHelpViewer(HelpViewer viewer) { Viewer() = std::move(viewer); }

void ShowHelpFor(std::string_view help_file, int page) {
  if (Viewer()) Viewer()(help_file, page);
}

}  // namespace kelvo
