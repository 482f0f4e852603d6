/*
 * Unpacks a release archive over the plug-ins folder, entry by entry in archive order. extract
 * screens each name with checkEntryName and each resolved target with liesWithin against the
 * canonical folder. It creates folders at once and writes files through installFile. Files named
 * in the install-last list are held back and written afterwards, in that list's order.
 */
#include "model/package_extractor.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "model/entry_path.h"
#include "model/replacement_file.h"
#include "model/zip_archive.h"

namespace updater {

namespace {

namespace fs = std::filesystem;

std::string deletionError(const std::string& name) {
  return "Error deleting " + name + " for update. The file might be in use, please make sure that X-Plane is not running.";
}

// A file entry held back until the other entries are installed.
struct Deferred {
  std::size_t rank;  // its place in the install-last list
  std::uint64_t index;
  std::string name;
  fs::path target;
};

}  // namespace

PackageExtractor::PackageExtractor(const UpdateLog& log, Progress onProgress, std::vector<fs::path> installLast)
    : log_(log), onProgress_(std::move(onProgress)), installLast_(std::move(installLast)) {}

void PackageExtractor::extract(const fs::path& archivePath, const fs::path& pluginsFolder) const {
  const ZipArchive archive(archivePath);
  const fs::path root = fs::canonical(pluginsFolder);
  std::vector<fs::path> last;
  for (const auto& file : installLast_) {
    // Made weakly canonical like each entry's resolved target, so the two compare equal for the
    // same file.
    last.push_back(fs::weakly_canonical(file));
  }
  const std::uint64_t total = archive.entryCount();
  std::uint64_t done = 0;
  // Skipped entries are never counted, so progress ends below 100 when any entry is skipped: 8 of
  // 10 installed ends at 80.
  const auto installed = [&] {
    ++done;
    if (onProgress_) {
      onProgress_(static_cast<double>(done) / static_cast<double>(total) * 100.0);
    }
  };

  std::vector<Deferred> deferred;
  for (std::uint64_t index = 0; index < total; ++index) {
    const ZipEntryInfo entry = archive.entry(index);
    const std::string& name = entry.name;
    // Any name containing "updater" anywhere, such as "x/updater_notes.txt", is skipped, not only
    // the updater's own folder.
    if (name.find("updater") != std::string::npos) {
      log_.info("Skipping " + name + " : updater package");
      continue;
    }
    const EntryPath checked = checkEntryName(name);
    if (!checked.relative) {
      log_.severe("Skipping " + name + " : outside the target folder (" + checked.problem + ")");
      continue;
    }
    const fs::path target = root / *checked.relative;
    fs::path resolved;
    try {
      // Resolving follows symbolic links already on disk, so a link inside the folder that points
      // elsewhere is caught by the liesWithin check below.
      resolved = fs::weakly_canonical(target);
    } catch (const fs::filesystem_error& error) {
      if (error.code() != std::errc::filename_too_long) {
        throw;
      }
      log_.severe("Skipping " + name + " : outside the target folder (path too long)");
      continue;
    }
    if (!liesWithin(resolved, root)) {
      log_.severe("Skipping " + name + " : outside the target folder (resolves outside it)");
      continue;
    }
    if (entry.isSymlink) {
      log_.severe("Skipping " + name + " : symbolic links are not unpacked");
      continue;
    }

    if (entry.isDirectory) {
      log_.info("Processing directory " + name);
      fs::create_directories(target);
    } else if (const auto at = std::find(last.begin(), last.end(), resolved); at != last.end()) {
      deferred.push_back({static_cast<std::size_t>(at - last.begin()), index, name, target});
      continue;
    } else {
      installFile(archive, index, name, target);
    }
    installed();
  }

  // Stable sort by list position, so two entries resolving to the same file keep their archive
  // order.
  std::stable_sort(deferred.begin(), deferred.end(),
                   [](const Deferred& a, const Deferred& b) { return a.rank < b.rank; });
  for (const Deferred& file : deferred) {
    installFile(archive, file.index, file.name, file.target);
    installed();
  }
}

void PackageExtractor::installFile(const ZipArchive& archive, std::uint64_t index, const std::string& name,
                                   const fs::path& target) const {
  log_.info("Processing " + name);
  std::error_code status;
  // symlink_status does not follow links, so a link at the target counts as existing, and the
  // rename replaces the link itself.
  const bool existed = fs::exists(fs::symlink_status(target, status));
  if (existed && fs::is_directory(fs::symlink_status(target, status))) {
    // A folder where the file belongs: it has to go, and it can only go when empty.
    std::error_code removal;
    // Removing a non-empty folder fails, and that ends the whole extract with this message.
    if (!fs::remove(target, removal) || removal) {
      log_.severe(deletionError(name));
      throw std::runtime_error(deletionError(name));
    }
  }
  fs::create_directories(target.parent_path());
  ReplacementFile file(target);
  archive.read(index, [&file](const char* data, std::size_t size) { file.write(data, size); });
  try {
    file.commit();
  } catch (const fs::filesystem_error&) {
    // A failed commit of a new file is rethrown as is; only a file that existed gets the
    // file-in-use message.
    if (!existed) {
      throw;
    }
    log_.severe(deletionError(name));
    throw std::runtime_error(deletionError(name));
  }
}

}  // namespace updater
