// The processors a CPU quota gives, from cgroup files laid out as the kernel
// lays them out, in a scratch folder.
#include "runtime/processor_count.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct quota_case {
  const char* name;
  std::string self_cgroup;                                 // /proc/self/cgroup
  std::vector<std::pair<std::string, std::string>> files;  // path under the root, first line
  // Empty when no quota applies or none can be read.
  std::optional<std::int32_t> processors;
};

// googletest finds this by argument-dependent lookup and shows the case name when a test fails.
void PrintTo(const quota_case& c, std::ostream* os) { *os << c.name; }

// A quota is the first number over the second, rounded up: 150000 / 100000 = 1.5 gives 2, and
// 50000 / 100000 gives 1, not 0. With limits on several levels the least wins, here 1 against 4.
// The V1 case mounted at the root names its controllers in the other order than the folder does,
// and its /docker/abc path does not exist under the root, so the files at the controller's own
// root must be found.
const quota_case cases[] = {
    {"V2QuotaRoundedUp", "0::/a/b\n", {{"a/b/cpu.max", "150000 100000"}}, 2},
    {"V2NoQuota", "0::/a/b\n", {{"a/b/cpu.max", "max 100000"}}, std::nullopt},
    {"V2QuotaOfAParent",
     "0::/a/b\n",
     {{"a/b/cpu.max", "max 100000"}, {"a/cpu.max", "200000 100000"}},
     2},
    {"V2LeastOfChildAndParent",
     "0::/a/b\n",
     {{"a/b/cpu.max", "100000 100000"}, {"a/cpu.max", "400000 100000"}},
     1},
    {"V2ContainerAtTheRoot", "0::/\n", {{"cpu.max", "50000 100000"}}, 1},
    {"V2ManyProcessors", "0::/x\n", {{"x/cpu.max", "6400000 100000"}}, 64},
    {"V2Unreadable", "0::/x\n", {{"x/cpu.max", "lots"}}, std::nullopt},
    {"V1Quota",
     "4:memory:/m\n2:cpu,cpuacct:/\n0::/\n",
     {{"cpu,cpuacct/cpu.cfs_quota_us", "250000"}, {"cpu,cpuacct/cpu.cfs_period_us", "100000"}},
     3},
    {"V1NoQuota",
     "1:cpu:/\n",
     {{"cpu/cpu.cfs_quota_us", "-1"}, {"cpu/cpu.cfs_period_us", "100000"}},
     std::nullopt},
    {"V1ContainerMountedAtTheRoot",
     "2:cpuacct,cpu:/docker/abc\n",
     {{"cpu,cpuacct/cpu.cfs_quota_us", "100000"}, {"cpu,cpuacct/cpu.cfs_period_us", "100000"}},
     1},
    {"NoCgroups", "", {}, std::nullopt},
};

class CpuQuota : public testing::TestWithParam<quota_case> {
 protected:
  void SetUp() override {
    const std::string name = GetParam().name;
    // The random number keeps test runs that overlap from sharing a folder.
    root_ = fs::temp_directory_path() /
            ("cpu_quota_" + name + "_" + std::to_string(std::random_device()()));
    fs::remove_all(root_);
    // An ofstream creates no folders, so the parents come first; the temporary stream closes at
    // the end of its statement, which puts the text on disk before the test reads it. NoCgroups
    // has no files, so its root is never created.
    for (const auto& [path, line] : GetParam().files) {
      fs::create_directories((root_ / path).parent_path());
      std::ofstream(root_ / path) << line << '\n';
    }
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_P(CpuQuota, GivesTheProcessorsOfTheLeastQuota) {
  EXPECT_EQ(GetParam().processors, cpu_quota_processors(root_.string(), GetParam().self_cgroup));
}

// The case name becomes part of the test name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(, CpuQuota, testing::ValuesIn(cases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
