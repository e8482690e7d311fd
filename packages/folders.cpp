// Writing the packages' folders: whole, with fixed modes, and only when they do not already hold
// exactly the files they should.
#include <algorithm>
#include <system_error>

#include "packages/packages.h"

namespace pkg {
namespace {
constexpr fs::perms kFileMode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read;
constexpr fs::perms kProgramMode = kFileMode | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

// The folders of the packages, each written whole: the first part of every path.
std::vector<std::string> tops(const Files& all) {
  std::vector<std::string> found;
  for (const auto& [path, file] : all) {
    const std::string top = path.substr(0, path.find('/'));
    if (std::find(found.begin(), found.end(), top) == found.end()) found.push_back(top);
  }
  return found;
}
}  // namespace

bool upToDate(const fs::path& root, const Files& all, fs::file_time_type newest) {
  std::map<std::string, fs::perms> want, found;
  for (const auto& [path, file] : all) {
    want[path] = file.program ? kProgramMode : kFileMode;
    for (std::size_t at = path.find('/'); at != std::string::npos; at = path.find('/', at + 1)) want[path.substr(0, at)] = kProgramMode;
  }
  std::error_code failed;
  for (const std::string& top : tops(all)) {
    const fs::file_status st = fs::symlink_status(root / top, failed);
    if (!fs::is_directory(st)) return false;
    found[top] = st.permissions();
    for (fs::recursive_directory_iterator e(root / top, failed), end; !failed && e != end; e.increment(failed)) {
      const std::string path = fs::relative(e->path(), root).generic_string();
      const fs::file_status s = e->symlink_status(failed);
      if (failed || !(fs::is_directory(s) || fs::is_regular_file(s))) return false;
      found[path] = s.permissions();
      if (fs::is_regular_file(s)) {
        const auto it = all.find(path);
        if (it == all.end() || e->last_write_time() < newest || slurp(e->path()) != it->second.bytes) return false;
      }
    }
    if (failed) return false;
  }
  return found == want;
}

void writeAll(const fs::path& root, const Files& all) {
  fs::create_directories(root);
  fs::permissions(root, kProgramMode);
  for (const std::string& top : tops(all)) fs::remove_all(root / top);
  for (const auto& [path, file] : all) {
    fs::path folder = root;
    for (std::size_t from = 0, at = path.find('/'); at != std::string::npos; from = at + 1, at = path.find('/', from)) {
      folder /= path.substr(from, at - from);
      if (fs::create_directory(folder)) fs::permissions(folder, kProgramMode);
    }
    writeFile(root / path, file.bytes);
    fs::permissions(root / path, file.program ? kProgramMode : kFileMode);
  }
}

fs::file_time_type newestOf(const std::vector<fs::path>& sources) {
  fs::file_time_type newest = fs::last_write_time("/proc/self/exe");
  for (const fs::path& p : sources) newest = std::max(newest, fs::last_write_time(p));
  return newest;
}
}  // namespace pkg
