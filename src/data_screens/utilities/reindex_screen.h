// The file reindexing utility's screen: the opening screen, the free-space
// check, the run over the entry tables under the "Updating files" notice
// and the end box or tones.
#pragma once

namespace kelvo {

// Failures are reported on the screen and leave their code in the error cell.
void ReindexDataFiles();

}  // namespace kelvo
