// Opening real files below a start folder: matching without regard to case,
// the host's refusals, and the start folder as the only way in.

#include "datafile/linux/linux_host_files.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "datafile/data_file.h"
#include "errors/failure.h"

namespace formwright {
namespace {

namespace fs = std::filesystem;

// Builds a real folder tree in the temporary directory for each HostFolder test and opens names in
// it through LinuxHostFiles, taking the result as bytes or as an error number. The start folder
// lies one level below the root of the tree, so a test can place files just outside the host's
// reach. Tests lay out files and links before they open them. The last test needs no folder and
// checks the functions that turn errno values into error numbers.
constexpr uid_t nobody = 65534;

class HostFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "formwright-files-XXXXXX").string();
    // mkdtemp replaces the X characters inside pattern itself, so root_ can be set only after this
    // call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    start_ = root_ / "start";
    fs::create_directory(start_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // The path is taken below the start folder, and its parent folders are made when missing:
  // "W2/PERSON.DAT" creates W2 too.
  void write(const fs::path& relative, const std::string& bytes) {
    fs::create_directories((start_ / relative).parent_path());
    std::ofstream(start_ / relative, std::ios::binary) << bytes;
  }

  // The file's bytes, or "!" and the error number.
  std::string read_whole(const std::string& full_path) {
    LinuxHostFiles host(start_.string());
    try {
      const std::unique_ptr<DataSource> source = host.open_for_reading(full_path);
      std::string bytes;
      std::array<std::uint8_t, DataFile::buffer_size> buffer{};
      // A count of 0 is the end of the file and ends the loop.
      while (const std::size_t count = source->read(buffer))
        bytes.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
      return bytes;
    } catch (const Failure& failure) {
      return "!" + std::to_string(failure.number());
    }
  }

  fs::path root_;
  fs::path start_;
};

TEST_F(HostFolder, TypedNameInLowerCaseOpensTheUpperCaseFile) {
  write("PERSON.DAT", "Doe\r\n");
  LinuxHostFiles host(start_.string());
  DataFile file(host);
  file.open_for_reading("person.dat");
  EXPECT_EQ(file.item_read(), "Doe");
  EXPECT_TRUE(file.end_test());
}

TEST_F(HostFolder, UpperCaseNameOpensALowerCaseFileInALowerCaseFolder) {
  write("w2/person.dat", "lower");
  EXPECT_EQ(read_whole("C:\\W2\\PERSON.DAT"), "lower");
}

TEST_F(HostFolder, ExactMatchComesFirst) {
  write("person.dat", "lower");
  write("PERSON.DAT", "exact");
  write("Person.Dat", "mixed");
  EXPECT_EQ(read_whole("C:\\PERSON.DAT"), "exact");
}

// No file here is spelled as asked. Capitals have the smaller byte values, so Person.dat (P is
// 50h) comes before both names that begin with p (70h).
TEST_F(HostFolder, OtherwiseTheFirstMatchInByteOrder) {
  write("person.dat", "lower");
  write("perSON.dat", "second");
  write("Person.dat", "first");
  EXPECT_EQ(read_whole("C:\\PERSON.DAT"), "first");
}

TEST_F(HostFolder, RefusalsGiveTheirErrorNumbers) {
  write("W2/PERSON.DAT", "data");
  write("PLAIN", "not a folder");
  ASSERT_EQ(::mkfifo((start_ / "PIPE.DAT").c_str(), 0644), 0);
  // The link itself exists but its target does not, which must count as a missing file.
  fs::create_symlink("NOWHERE.DAT", start_ / "DANGLING.DAT");
  EXPECT_EQ(read_whole("C:\\MISSING.DAT"), "!53");
  EXPECT_EQ(read_whole("C:\\W2\\MISSING.DAT"), "!53");
  // The trailing backslash leaves an empty last element in a folder that exists, hence 53. An
  // empty element in the middle of a path, as in the double backslash below, is a missing folder
  // and gives 76.
  EXPECT_EQ(read_whole("C:\\W2\\"), "!53");
  EXPECT_EQ(read_whole("C:\\DANGLING.DAT"), "!53");
  EXPECT_EQ(read_whole("C:\\NOFOLDER\\PERSON.DAT"), "!76");
  EXPECT_EQ(read_whole("C:\\PLAIN\\PERSON.DAT"), "!76");
  EXPECT_EQ(read_whole("C:\\\\PERSON.DAT"), "!76");
  EXPECT_EQ(read_whole("C:\\W2"), "!75");
  EXPECT_EQ(read_whole("C:\\"), "!75");
  // Never opened, so the open does not wait for a writer.
  EXPECT_EQ(read_whole("C:\\PIPE.DAT"), "!75");
  EXPECT_EQ(read_whole("D:\\PERSON.DAT"), "!68");
}

TEST_F(HostFolder, LinksAreFollowedOnlyBelowTheStartFolder) {
  write("W2/PERSON.DAT", "inside");
  std::ofstream(root_ / "OUTSIDE.DAT") << "outside";
  fs::create_symlink("W2/PERSON.DAT", start_ / "SAME.DAT");
  // Climbing with ".." is allowed while it stays inside: from W2 this link leads to PERSON.DAT in
  // the start folder itself.
  fs::create_symlink("../PERSON.DAT", start_ / "W2" / "UP.DAT");
  fs::create_symlink("W2", start_ / "ALIAS");
  fs::create_symlink("../OUTSIDE.DAT", start_ / "ESCAPE.DAT");
  fs::create_symlink(root_ / "OUTSIDE.DAT", start_ / "ABSOLUTE.DAT");
  // This link leads to root_, where OUTSIDE.DAT does exist, so the 75 expected below comes from
  // leaving the start folder and not from a missing file.
  fs::create_symlink("..", start_ / "PARENT");
  EXPECT_EQ(read_whole("C:\\SAME.DAT"), "inside");
  EXPECT_EQ(read_whole("C:\\ALIAS\\PERSON.DAT"), "inside");
  write("PERSON.DAT", "top");
  EXPECT_EQ(read_whole("C:\\W2\\UP.DAT"), "top");
  EXPECT_EQ(read_whole("C:\\ESCAPE.DAT"), "!75");
  EXPECT_EQ(read_whole("C:\\ABSOLUTE.DAT"), "!75");
  EXPECT_EQ(read_whole("C:\\PARENT\\OUTSIDE.DAT"), "!75");
}

TEST_F(HostFolder, UnreadableFileIs75) {
  write("SECRET.DAT", "secret");
  ASSERT_EQ(::chmod((start_ / "SECRET.DAT").c_str(), 0), 0);
  if (::geteuid() != 0) {
    EXPECT_EQ(read_whole("C:\\SECRET.DAT"), "!75");
    return;
  }
  // Permissions do not hold for root: the open is made by a child that has
  // given up root.
  ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, so it never reaches TearDown and the folder stays for the
  // parent. Status 1 means root could not be given up, 2 a wrong outcome.
  if (child == 0) {
    // The groups go first, because after the user ID has changed the process may no longer change
    // them.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
        ::setresuid(nobody, nobody, nobody) != 0) {
      ::_exit(1);
    }
    const std::string outcome = read_whole("C:\\SECRET.DAT");
    ::_exit(outcome == "!75" ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 1) GTEST_SKIP() << "running as root and cannot give it up";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the open as another user was not refused with 75";
}

TEST_F(HostFolder, StartFolderIsTheWorkingDirectoryAtConstruction) {
  write("PERSON.DAT", "here");
  const fs::path before = fs::current_path();
  fs::current_path(start_);
  LinuxHostFiles host;
  // Going back before the open shows that the host holds on to the folder it was constructed in.
  fs::current_path(before);
  const std::unique_ptr<DataSource> source = host.open_for_reading("C:\\PERSON.DAT");
  std::array<std::uint8_t, 16> buffer{};
  EXPECT_EQ(source->read(buffer), 4u);
}

TEST_F(HostFolder, MissingStartFolderIsAMissingPath) {
  // Constructed outside the try: a missing start folder is reported by the open, not by the
  // constructor.
  LinuxHostFiles host((root_ / "gone").string());
  try {
    host.open_for_reading("C:\\PERSON.DAT");
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), error::path_not_found);
  }
}

TEST(HostErrors, MapOntoTheErrorNumbers) {
  struct Mapping {
    int host_error;
    int for_last_element;
    int for_folder;
    int for_read;
  };
  // The same errno gives different numbers by place: ENOENT is 53 for the last element of a path,
  // 76 for a folder before it and 57 during a read.
  for (const Mapping& mapping : {
           Mapping{ENOENT, 53, 76, 57},
           Mapping{ENOTDIR, 76, 76, 57},
           Mapping{EACCES, 75, 75, 75},
           Mapping{EPERM, 75, 75, 75},
           Mapping{ELOOP, 75, 75, 57},
           Mapping{EXDEV, 75, 75, 57},
           Mapping{EWOULDBLOCK, 70, 70, 70},
           Mapping{EMFILE, 53, 53, 57},
           Mapping{ENFILE, 53, 53, 57},
           Mapping{EIO, 57, 57, 57},
           Mapping{ENOMEDIUM, 71, 71, 71},
           Mapping{EMEDIUMTYPE, 72, 72, 72},
       }) {
    EXPECT_EQ(open_error_number(mapping.host_error, true), mapping.for_last_element)
        << mapping.host_error;
    EXPECT_EQ(open_error_number(mapping.host_error, false), mapping.for_folder)
        << mapping.host_error;
    EXPECT_EQ(read_error_number(mapping.host_error), mapping.for_read) << mapping.host_error;
  }
}

}  // namespace
}  // namespace formwright
