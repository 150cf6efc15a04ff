#include "platform/db/firebird/firebird_shared_engine.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/db/firebird/embedded_engine_files.h"
#include "platform/os/regular_file.h"

namespace platform::db {

namespace {

namespace fs = std::filesystem;

// A name beside `path` that no other process making the same folder uses at the same moment.
fs::path privateTwin(const fs::path& path) {
  return path.parent_path() / ("." + path.filename().string() + "." + std::to_string(::getpid()));
}

// Several processes may bring the folder up to date at once: each puts a file in place by a rename
// of its own twin, so none ever sees half of one.
bool putInPlace(const fs::path& twin, const fs::path& file, std::error_code error) {
  if (!error) fs::rename(twin, file, error);
  std::error_code ignored;
  if (error) fs::remove(twin, ignored);
  return !error;
}

bool placeLink(const fs::path& link, const fs::path& target) {
  std::error_code error;
  if (fs::is_symlink(link, error) && fs::read_symlink(link, error) == target) return true;
  const fs::path twin = privateTwin(link);
  fs::remove(twin, error);
  fs::create_symlink(target, twin, error);
  return putInPlace(twin, link, error);
}

// A copy that is kept as long as it has the size and time of its original.
bool placeCopy(const fs::path& copy, const fs::path& original) {
  std::error_code error, copyError;
  const auto size = fs::file_size(original, error);
  if (error) return false;
  const auto time = fs::last_write_time(original, error);
  if (error) return false;
  if (fs::file_size(copy, copyError) == size && fs::last_write_time(copy, copyError) == time && !copyError)
    return true;
  const fs::path twin = privateTwin(copy);
  fs::copy_file(original, twin, fs::copy_options::overwrite_existing, error);
  if (!error) fs::last_write_time(twin, time, error);
  return putInPlace(twin, copy, error);
}

// The engine takes a character set module only from its configuration folder's own "intl" folder:
// one reached through a link (to the system's) is loaded and then not found, and every character
// set beyond the built-in ones is "not installed". So that folder's files are copies.
bool placeCopies(const fs::path& folder, const fs::path& original) {
  std::error_code error;
  if (fs::is_symlink(folder, error)) fs::remove(folder, error);
  fs::create_directory(folder, error);
  if (error) return false;
  for (const fs::directory_entry& entry : fs::directory_iterator(original, error))
    if (entry.is_regular_file(error) && !placeCopy(folder / entry.path().filename(), entry.path()))
      return false;
  return !error;
}

bool placeText(const fs::path& file, const std::string& text) {
  // Read as any file of the program folder: something other than our own small file is replaced.
  const os::FileContents current = os::ReadRegularFile(file.string(), 4096, nullptr);
  if (current.read() && current.bytes == text) return true;
  const fs::path twin = privateTwin(file);
  std::ofstream out(twin, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return putInPlace(twin, file, out ? std::error_code() : std::make_error_code(std::errc::io_error));
}

}  // namespace

bool useSharedEmbeddedEngine(const std::string& folder, std::string* why) {
  auto fail = [why](const std::string& reason) {
    if (why != nullptr) *why = reason;
    return false;
  };
  const fs::path root = EngineConfigurationFolder();
  std::error_code error;
  const fs::path own = fs::absolute(folder, error);
  if (!error) fs::create_directories(own, error);
  if (error) return fail(error.message());
  if (fs::equivalent(own, root, error)) return true;  // this process's engine reads it already
  // Every file and folder of the engine's configuration (its plugins, database aliases, character
  // sets) is the system's own, through a link or as a copy; only the settings file is ours.
  for (const fs::directory_entry& entry : fs::directory_iterator(root, error)) {
    const fs::path name = entry.path().filename();
    if (name == "firebird.conf") continue;
    const bool placed = name == "intl" ? placeCopies(own / name, entry.path())
                                       : placeLink(own / name, fs::absolute(entry.path()));
    if (!placed) return fail((own / name).string() + " cannot be put in place");
  }
  if (error) return fail(root.string() + ": " + error.message());
  // The first value of a key counts in the engine's settings files: the mode comes before the
  // system's settings, which may set a mode of their own.
  std::string settings =
      "# The engine's settings for kestrum: the system's, in the shared server mode.\n"
      "ServerMode = SuperClassic\n";
  if (fs::exists(root / "firebird.conf", error))
    settings += "include " + (root / "firebird.conf").string() + "\n";
  if (!placeText(own / "firebird.conf", settings))
    return fail((own / "firebird.conf").string() + " cannot be written");
  if (::setenv("FIREBIRD", own.c_str(), 1) != 0)
    return fail(std::error_code(errno, std::generic_category()).message());
  return true;
}

}  // namespace platform::db
