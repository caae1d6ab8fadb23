// File services in the manner of DOS: failures land in the error cell as
// the program's error codes instead of being reported by the system.
// Handles are POSIX file descriptors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/file_access.h"

namespace kelvo {

int DosVersion();
bool FileExists(std::string_view name);  // wildcards * and ? allowed
std::int32_t FileSize(std::string_view name);
void DeleteFile(std::string_view name);
std::int64_t DiskFree(int drive);
int OpenHandle(std::string_view name);  // -1 on failure
void CloseHandle(int handle);
// Reads exactly buffer.size() bytes; fewer set error 62.
void ReadHandle(int handle, std::string& buffer);
void ReadHandle(int handle, void* data, std::size_t bytes);
void WriteHandle(int handle, std::string_view text);
// The same for a handle that is no printer's, giving the error code (0 when
// every byte went out) and leaving the error cell alone: safe to call
// from another thread while the real file system is in force.
int WriteFileHandle(int handle, std::string_view text);
void SeekHandle(int handle, std::int32_t position);
void CreateEmptyFile(std::string_view name);
int ExtendHandles(int n);

}  // namespace kelvo
