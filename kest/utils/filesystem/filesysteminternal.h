// What the files of kest_filesystem share and nobody else uses.
#ifndef KEST_UTILS_FILESYSTEM_FILESYSTEMINTERNAL_H
#define KEST_UTILS_FILESYSTEM_FILESYSTEMINTERNAL_H

#include <string>

namespace kest {
namespace filesystem_impl {

// To the reporter the log installs, else to standard error; kind 3 is an
// error, 2 a warning.
void Report(int kind, const std::string& message);
void ReportCannotRead(const std::string& path);

bool IsAbsolute(const std::string& path);
bool IsFolder(const std::string& path);

} // namespace filesystem_impl
} // namespace kest

#endif
