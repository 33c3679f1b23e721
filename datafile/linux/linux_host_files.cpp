/*
 * Serves drive C: from one start folder, held as a descriptor. An open walks the path element by
 * element, looks up the host's spelling of each and joins these into a relative path. Each folder
 * on the way, and the file itself, is opened from the start folder, so the kernel checks the whole
 * path against that limit. Only a regular file becomes a data source, which then owns its
 * descriptor; host errors are turned into the program's numbers by two separate tables.
 */
#include "datafile/linux/linux_host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include "errors/failure.h"

namespace formwright {

namespace {

// Owns one descriptor, a negative value meaning none. It can be moved but not copied, so that two
// objects never close the same number.
class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    // The old descriptor passes to the other object and is closed with it; for a temporary that is
    // the end of the statement.
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return descriptor_; }

 private:
  int descriptor_;
};

class LinuxDataSource : public DataSource {
 public:
  explicit LinuxDataSource(Descriptor descriptor) : descriptor_(std::move(descriptor)) {}

  std::size_t read(std::span<std::uint8_t> buffer) override {
    for (;;) {
      // May give fewer bytes than asked for; only 0 means the end.
      const ssize_t count = ::read(descriptor_.get(), buffer.data(), buffer.size());
      if (count >= 0) return static_cast<std::size_t>(count);
      // EINTR means that a signal came before any byte was read, so reading again loses nothing.
      if (errno != EINTR) raise_failure(read_error_number(errno));
    }
  }

 private:
  Descriptor descriptor_;
};

// Changes ASCII letters only; the bytes of an accented letter in UTF-8 must match exactly.
char upper_case(char character) {
  return character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A')
                                              : character;
}

bool same_without_case(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) return false;
  for (std::size_t index = 0; index < left.size(); ++index) {
    if (upper_case(left[index]) != upper_case(right[index])) return false;
  }
  return true;
}

// "W2\PERSON.DAT" gives two elements, "W2\" gives "W2" and an empty one, and an empty path gives
// none. The trailing empty element keeps a name that ends in a separator from opening a file.
std::vector<std::string> elements_of(std::string_view path) {
  std::vector<std::string> elements;
  while (!path.empty()) {
    const std::size_t separator = path.find('\\');
    elements.emplace_back(path.substr(0, separator));
    if (separator == std::string_view::npos) break;
    path.remove_prefix(separator + 1);
    if (path.empty()) elements.emplace_back();
  }
  return elements;
}

// Opens a path relative to the start folder; the kernel refuses every way
// out of it (an absolute link, a ".." above it).
int open_beneath(int start_folder, const std::string& relative_path, std::uint64_t flags) {
  // Zeroed because the kernel refuses a mode when no file is to be created.
  open_how how{};
  how.flags = flags | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  for (;;) {
    const long descriptor =
        ::syscall(SYS_openat2, start_folder, relative_path.c_str(), &how, sizeof how);
    if (descriptor >= 0) return static_cast<int>(descriptor);
    // On -1 errno is left for the caller to translate.
    if (errno != EINTR) return -1;
  }
}

// The name of the entry of a folder that matches an element: the exact name
// when there is one, otherwise the first of the names that match without
// regard to case, in byte order.
std::optional<std::string> matching_entry(int folder, const std::string& element) {
  if (element.empty()) return std::nullopt;
  struct stat status {};
  // A link counts as an entry itself, even when its target is gone; whether it may be followed is
  // settled by open_beneath.
  if (::fstatat(folder, element.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) return element;
  if (errno != ENOENT) raise_failure(open_error_number(errno, false));

  // The folder descriptors are O_PATH ones, which cannot be listed, so the folder is opened again
  // for reading.
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) raise_failure(open_error_number(errno, false));
  DIR* const entries = ::fdopendir(listing);
  if (entries == nullptr) {
    // Saved first, since close may overwrite errno. After a successful fdopendir the listing
    // belongs to `entries`, and closedir closes it.
    const int error = errno;
    ::close(listing);
    raise_failure(open_error_number(error, false));
  }
  std::optional<std::string> first_match;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name = entry->d_name;
    // Keeping the smallest name makes the result independent of the listing order: of "person.DAT"
    // and "Person.dat", the second wins, as 'P' sorts before 'p'.
    if (same_without_case(name, element) && (!first_match || name < *first_match)) {
      first_match = std::string(name);
    }
  }
  ::closedir(entries);
  return first_match;
}

bool is_regular_file(int descriptor) {
  struct stat status {};
  return ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

LinuxHostFiles::LinuxHostFiles(const std::string& start_folder)
    : start_folder_(::open(start_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
      start_folder_error_(start_folder_ < 0 ? errno : 0) {}

LinuxHostFiles::~LinuxHostFiles() {
  if (start_folder_ >= 0) ::close(start_folder_);
}

std::unique_ptr<DataSource> LinuxHostFiles::open_for_reading(std::string_view full_path) {
  constexpr std::string_view drive_root = "C:\\";
  // Compared exactly, so the path must already have the upper-case form that full_path gives.
  if (!full_path.starts_with(drive_root)) raise_failure(error::device_unavailable);
  if (start_folder_ < 0) raise_failure(open_error_number(start_folder_error_, false));
  const std::vector<std::string> elements = elements_of(full_path.substr(drive_root.size()));
  // The root itself is a folder.
  if (elements.empty()) raise_failure(error::path_file_access_error);

  // The host names of the elements found so far, relative to the start folder.
  std::string relative_path;
  Descriptor folder(-1);
  // For C:\W2\PERSON.DAT on a host with w2/Person.dat, the first pass finds "w2" and opens it, the
  // second finds "Person.dat" there and leaves the loop. `elements` must not be empty, since the
  // loop ends only at its last element.
  for (std::size_t index = 0;; ++index) {
    const bool last_element = index + 1 == elements.size();
    const int searched = index == 0 ? start_folder_ : folder.get();
    const std::optional<std::string> name = matching_entry(searched, elements[index]);
    if (!name) raise_failure(last_element ? error::file_not_found : error::path_not_found);
    relative_path += relative_path.empty() ? *name : '/' + *name;
    if (last_element) break;
    // Opened from the start folder and not from `folder`: a link to a neighbouring folder then
    // still works, as the limit is the start folder.
    folder = Descriptor(open_beneath(start_folder_, relative_path, O_PATH | O_DIRECTORY));
    if (folder.get() < 0) raise_failure(open_error_number(errno, false));
  }

  // Looked at before it is opened, so that a device or a pipe is never opened.
  const Descriptor located(open_beneath(start_folder_, relative_path, O_PATH));
  // With true, a link whose target is gone reports the file as not found, not the path.
  if (located.get() < 0) raise_failure(open_error_number(errno, true));
  if (!is_regular_file(located.get())) raise_failure(error::path_file_access_error);
  // O_NONBLOCK keeps the open from waiting for a writer if a pipe has taken the file's place; the
  // flag is removed again before the reads.
  Descriptor opened(open_beneath(start_folder_, relative_path, O_RDONLY | O_NOCTTY | O_NONBLOCK));
  if (opened.get() < 0) raise_failure(open_error_number(errno, true));
  // It may have been replaced in between.
  if (!is_regular_file(opened.get())) raise_failure(error::path_file_access_error);
  ::fcntl(opened.get(), F_SETFL, ::fcntl(opened.get(), F_GETFL) & ~O_NONBLOCK);
  return std::make_unique<LinuxDataSource>(std::move(opened));
}

// `last_element` changes the result for ENOENT only. EXDEV and ELOOP are how the kernel refuses a
// link that leaves the start folder or a magic link.
int open_error_number(int host_error, bool last_element) {
  switch (host_error) {
    case ENOENT:
      return last_element ? error::file_not_found : error::path_not_found;
    case ENOTDIR:
      return error::path_not_found;
    case EACCES:
    case EPERM:
    case ELOOP:
    case EXDEV:
      return error::path_file_access_error;
    case EWOULDBLOCK:
      return error::permission_denied;
    case EIO:
      return error::device_io_error;
    case ENOMEDIUM:
      return error::disk_not_ready;
    case EMEDIUMTYPE:
      return error::disk_media_error;
    default:
      // No free descriptor (EMFILE, ENFILE) and every other refusal.
      return error::file_not_found;
  }
}

// Differs from the open table in its default: an unlisted refusal is a device error here, as the
// file has already been found.
int read_error_number(int host_error) {
  switch (host_error) {
    case EACCES:
    case EPERM:
      return error::path_file_access_error;
    case EWOULDBLOCK:
      return error::permission_denied;
    case ENOMEDIUM:
      return error::disk_not_ready;
    case EMEDIUMTYPE:
      return error::disk_media_error;
    default:
      return error::device_io_error;
  }
}

}  // namespace formwright
