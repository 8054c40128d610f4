// What a running program has written to the files it holds open without a
// name yet: the temporaries of its output files, which take their names only
// when they are closed, so that a test can time a signal by their growth.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace korvan::testing {

struct Unnamed {
  std::size_t files = 0;
  std::uintmax_t bytes = 0;
};

// The files that `pid` holds open in `folder` under no name (made without
// one, or unlinked) or under a hidden name (a dot first), and their bytes.
inline Unnamed open_temporaries(pid_t pid, const std::filesystem::path& folder) {
  std::error_code error;
  const std::string where = std::filesystem::weakly_canonical(folder, error).string() + "/";
  const std::filesystem::path descriptors = "/proc/" + std::to_string(pid) + "/fd";
  Unnamed found;
  for (const auto& entry : std::filesystem::directory_iterator(descriptors, error)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (error || !target.starts_with(where)) continue;
    const std::string name = target.substr(where.size());
    if (!name.starts_with(".") && !name.ends_with(" (deleted)")) continue;
    const std::uintmax_t size = std::filesystem::file_size(entry.path(), error);
    if (error) continue;
    ++found.files;
    found.bytes += size;
  }
  return found;
}

}  // namespace korvan::testing
