// rivulo-sim end to end: the 3 x 3 worked case through the tool's JSON output, the sleep rule of
// --fixed-steps, and exit code 2 with a message for bad cases.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

// Runs the rivulo-sim executable as a child process on small case files and judges it by its exit
// code and printed text alone. TempCase writes a case and returns its path, which goes into the
// argument string for RunSim; the result then holds either JSON to parse or a message to search.
// Error output is merged into the same text, so the exit code is checked before parsing.
struct SimRun {
  int code = -1;
  std::string out;
};

std::string TempCase(const std::string& name, const std::string& text) {
  const std::string path = testing::TempDir() + name;
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the tool opens the path. A repeated name overwrites the earlier case.
  std::ofstream(path) << text;
  return path;
}

SimRun RunSim(const std::string& args) {
  SimRun r;
  // popen captures standard output only; without the redirect, messages written to standard error
  // would be missing from the result.
  const std::string cmd = std::string(RIVULO_SIM_PATH) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  // Reached only after the pipe is drained, since a tool blocked on a full pipe would never exit.
  // A child that did not exit normally yields -1, which matches no expected code.
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Width 2 over 3 samples gives spacing 1, so the wave factor is 6 * 6 / (1 * 1) = 36. Only the
// centre starts raised, at 0.5.
const char* kThreeByThree =
    R"({"resolutionX": 3, "resolutionZ": 3, "width": 2, "depth": 2, "fixedDeltaTime": 0.02,
        "substeps": 1, "damping": 3, "propagationSpeed": 6, "waveSmoothness": 0,
        "heights": [[1, 1, 0.5]], "velocities": [], "fixed": []})";

}  // namespace

TEST(RivuloSim, ReproducesTheThreeByThreeSubStep) {
  const SimRun r = RunSim(TempCase("sim3.json", kThreeByThree) + " --substeps 1");
  ASSERT_EQ(r.code, 0) << r.out;
  const auto j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j["heights"].size(), 3u);
  ASSERT_EQ(j["heights"][0].size(), 3u);
  ASSERT_EQ(j["ghost"].size(), 5u);
  ASSERT_EQ(j["ghost"][0].size(), 5u);
  // Parsed back to 32-bit floats, the 9 digits give exactly what the solver computed.
  auto f = [](const nlohmann::json& v) { return static_cast<float>(v.get<double>()); };
  // The centre's pull is 0 - 0.5 = -0.5, so its velocity is 0.02 * 36 * -0.5 = -0.36 and its
  // height 0.5 - 0.02 * 0.36 = 0.4928. The operations are written out in float to match the result
  // exactly.
  EXPECT_EQ(f(j["heights"][1][1]), 0.5f + 0.02f * (0.f + 0.02f * ((36.f * -0.5f) - 0.f)));
  EXPECT_NEAR(f(j["heights"][1][1]), 0.4928f, 1e-7);
  EXPECT_NEAR(f(j["velocities"][1][1]), -0.36f, 1e-7);
  // Each side neighbour is pulled by a quarter of the centre, 0.125, giving velocity 0.02 * 36 *
  // 0.125 = 0.09 and height 0.0018. Corners have no raised neighbour and stay at 0.
  for (auto [x, z] : {std::pair{0, 1}, {1, 0}, {2, 1}, {1, 2}}) {
    EXPECT_NEAR(f(j["heights"][z][x]), 0.0018f, 1e-9);
    EXPECT_NEAR(f(j["velocities"][z][x]), 0.09f, 1e-8);
  }
  EXPECT_EQ(f(j["heights"][0][0]), 0.f);
  // Half the sum of squared velocities: 0.0648 from the centre plus 4 * 0.00405 from its
  // neighbours.
  EXPECT_NEAR(f(j["energy"]), 0.081f, 1e-7);
  // Ghost rows are z, columns x: cell (4, 2) is row 2, column 4.
  EXPECT_NEAR(f(j["ghost"][2][4]), 0.0018f * 0.12f / 1.12f, 1e-10);
  EXPECT_NEAR(f(j["ghost"][4][2]), 0.0018f * 0.12f / 1.12f, 1e-10);
  // The sweep is in place and reaches the low-side ghost cells before their neighbours change, so
  // they still read 0, while the high-side cells above already see 0.0018.
  EXPECT_EQ(f(j["ghost"][2][0]), 0.f);
  EXPECT_EQ(f(j["ghost"][0][2]), 0.f);
  EXPECT_TRUE(j["awake"].get<bool>());
  EXPECT_TRUE(j["stable"].get<bool>());
}

TEST(RivuloSim, FixedStepsFollowTheSleepRule) {
  const std::string path = TempCase("sim3f.json", kThreeByThree);
  SimRun r = RunSim(path + " --fixed-steps 3");
  ASSERT_EQ(r.code, 0) << r.out;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["heights"][1][1].get<double>(), 0.5);  // a fresh grid sleeps
  EXPECT_FALSE(j["awake"].get<bool>());
  // With one sub-step per fixed step, a woken grid must give the same 0.4928 as --substeps 1.
  r = RunSim(path + " --fixed-steps 1 --wake");
  ASSERT_EQ(r.code, 0) << r.out;
  j = nlohmann::json::parse(r.out);
  EXPECT_NEAR(j["heights"][1][1].get<double>(), 0.4928, 1e-7);
}

TEST(RivuloSim, BadCasesExitWithCode2AndAMessage) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Keys left out take defaults, here a 10 x 10 grid, so x = 10 is the first index outside it.
  const Case cases[] = {
      {"{", "not valid JSON"},
      {R"({"resolutionX": 1})", "outside 2 .. 256"},
      {R"({"heights": [[10, 0, 1]]})", "outside the 10 x 10 grid"},
      {R"({"heights": [[1, 1]]})", "must be [x, z, value]"},
      {R"({"damping": "x"})", "\"damping\" must be a number"},
      {R"({"fixedDeltaTime": 0})", "must be above 0"},
      {R"({"dampin": 3})", "unknown key \"dampin\""},
      // 2^64 - 1 is no -1 (a wrapped read would say "outside 2 .. 256" or "outside the grid").
      {R"({"resolutionX": 18446744073709551615})", "\"resolutionX\" must be an integer"},
      {R"({"substeps": 18446744073709551615})", "\"substeps\" must be an integer"},
      {R"({"heights": [[18446744073709551615, 0, 1]]})", "x must be an integer"},
  };
  int i = 0;
  for (const Case& c : cases) {
    const SimRun r =
        RunSim(TempCase("bad" + std::to_string(i++) + ".json", c.text) + " --substeps 1");
    EXPECT_EQ(r.code, 2) << c.text;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
  EXPECT_EQ(RunSim("/nonexistent/case.json --substeps 1").code, 2);
  EXPECT_EQ(RunSim(TempCase("ok.json", "{}")).code, 2);  // neither --substeps nor --fixed-steps
}

// Inputs that are no case file, or runs no one means, end with code 2 and a message, never in a
// crash or an endless run.
TEST(RivuloSim, EndlessFilesExtraBytesAndHugeRunsAreRefused) {
  const std::string withNul = testing::TempDir() + "nul.json";
  {
    std::ofstream f(withNul, std::ios::binary);
    f << R"({"resolutionX": 3})";
    // Written with put because a string literal would end at the NUL. A reader that stopped there
    // would see a complete, valid object.
    f.put('\0');
    f << "garbage";
  }
  const std::string big = testing::TempDir() + "big.json";
  {
    std::ofstream f(big, std::ios::binary);
    f << "{}";
    const std::string pad(1 << 20, ' ');
    // 65 blocks of 1 MiB exceed the 64 MiB limit, and since trailing spaces are valid JSON, size
    // is the only reason to refuse.
    for (int i = 0; i < 65; ++i) f << pad;
  }
  // With 1000 sub-steps per step, 20000 fixed steps make 20000000 sub-steps, over the limit
  // although 20000 itself is in range.
  const std::string ok = TempCase("fine.json", R"({"resolutionX": 3, "substeps": 1000})");
  struct Case {
    std::string args;
    const char* message;
  };
  const Case cases[] = {
      {"/dev/zero --substeps 1", "larger than 64 MiB"},
      {"/dev/urandom --substeps 1", "larger than 64 MiB"},
      {big + " --substeps 1", "larger than 64 MiB"},
      {testing::TempDir() + " --substeps 1", "is a directory"},
      {withNul + " --substeps 1", "not valid JSON"},
      {TempCase("tail.json", R"({"resolutionX": 3} {})") + " --substeps 1", "not valid JSON"},
      {ok + " --substeps 10000001", "not in range 0 to 10000000"},
      {ok + " --fixed-steps 20000", "more than 10000000 sub-steps"},
  };
  for (const Case& c : cases) {
    // RunSim has no timeout, so a tool that read a device without a bound would hang here instead
    // of failing.
    const SimRun r = RunSim(c.args);
    EXPECT_EQ(r.code, 2) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
  }
  // The ranges read as numbers, not as the largest double written out.
  const SimRun help = RunSim(ok + " --substeps -1");
  EXPECT_EQ(help.code, 2);
  EXPECT_EQ(help.out.find("1.79769e+308"), std::string::npos) << help.out;
}
