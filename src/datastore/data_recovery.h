// Recovery of the data files: after a run that did not end cleanly (a kill,
// a power cut) each table is checked against its indexes and the indexes
// that disagree, or are damaged, are rebuilt; files left by an interrupted
// compress or reindex are put back or put in place, in the direction that
// loses nothing. Each step says what it did in a console line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

// The file that exists while a copy of the program works in the data
// directory; only a clean shut-down removes it.
inline constexpr const char* kRunMarkerFileName = "KELVO.RUN";

// The name a utility builds a file under before putting it in place:
// "KVINVENT.DBF" -> "KVINVENT.DB$".
std::string TemporaryFileName(std::string_view name);

// What an interrupted compress or reindex of one entry table left: finished
// when its new files were complete and durable, else the new files removed
// and the old ones kept. Adds a line to `lines` when it did anything; sets
// rebuild when the table's indexes must be built anew. Returns a failing
// code (0 = the table's files are in order).
int RecoverUtilityFiles(int table, std::vector<std::string>& lines, bool& rebuild);

// Whether every index of the table holds exactly the keys of its live
// records (a missing table or index counts as agreeing: opening creates it).
// A table that cannot be read at all gives its code.
int TableAgreesWithIndexes(int table, bool& agrees);

// The keys of a unique index that two live records share, for a message:
// "KVINVENT.DBF: records 3 and 7 share the key "R22" (KVINVEN1.NDX)".
// Empty when there are none.
std::string SharedKeysText(int table, int index);

// Start-up, with the data lock held: a save cut short undone from its
// journal first; then leftovers of the utilities;
// then, when the marker shows that the last run did not end cleanly, each
// table checked and the indexes of those that disagree rebuilt; then an
// archive or restore cut short finished; then the marker set for this run. The console lines say what was done (none
// when nothing was needed).
std::vector<std::string> RecoverDataFiles();

// Not 0 (the failing code) when the last RecoverDataFiles found saves in
// the save log that it could not write to the files: the program does not
// go on (its lines say why and what to do).
int SavesLeftInLog();

// Clean shut-down: removes the marker, unless a failed write could not be
// undone (then the next start checks the files).
void MarkCleanShutdown();

}  // namespace kelvo
