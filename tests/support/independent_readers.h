// The two independent dBASE readers from Debian, run as separate
// processes: Python's dbf module (python3-dbf) for tables and Perl's
// XBase::Index (libdbd-xbase-perl) for .NDX indexes.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kelvo::test {

bool HavePythonDbf();
bool HavePerlXBase();

// The live records of a table as python3-dbf reads them: each record's
// field values as text, right-trimmed. Sets `error` when the reader failed.
std::vector<std::vector<std::string>> PythonDbfRecords(const std::string& path, std::string& error);

// Every (key, record number) of an index in key order as Perl's XBase
// walks it, keys right-trimmed.
std::vector<std::pair<std::string, int>> PerlIndexEntries(const std::string& path, std::string& error);

}  // namespace kelvo::test
