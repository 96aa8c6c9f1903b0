#pragma once

// Running a test where the system forbids executable memory, as some systems do: the engine
// makes no machine code there, and every search of the library, its own patterns' and custom
// ones', runs in the interpreter. The library's patterns are made once per process and keep the
// machine code made for them, so the test runs again in a new process of the test program, which
// forbids executable memory before it runs any pattern:
//
//     if (WithoutMachineCode::InChild()) {
//         if (!WithoutMachineCode::Forbid()) return WithoutMachineCode::Report(WithoutMachineCode::kUnavailable);
//         ...  // checks, and WithoutMachineCode::Report(text) for the test that started it
//         return;
//     }
//     const WithoutMachineCode::Child child = WithoutMachineCode::Run();
//     if (child.report == WithoutMachineCode::kUnavailable) GTEST_SKIP() << ...;
//
// Linux only: executable memory is refused by a seccomp filter on mmap and mprotect.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/ForbidMachineCode.h"

extern char** environ;

namespace KestrinTest::WithoutMachineCode {

// The file a child writes its report to, named by the test that started it.
inline constexpr const char* kReportVariable = "KESTRIN_WITHOUT_MACHINE_CODE_REPORT";

// What a child reports where the system does not let it forbid executable memory.
inline constexpr const char* kUnavailable = "executable memory cannot be forbidden here";

// Whether this process is a child that Run started.
inline bool InChild() {
    return std::getenv(kReportVariable) != nullptr;
}

// In a child: hands `text` to the test that started it.
inline void Report(const std::string& text) {
    std::ofstream(std::getenv(kReportVariable), std::ios::binary) << text;
}

struct Child {
    bool passed = false;  // the test passed in the child
    std::string output;   // what it printed
    std::string report;   // what it reported
};

// Runs the current test again in a child process of this program, and waits for it.
inline Child Run() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    const auto folder = std::filesystem::temp_directory_path();
    const std::string stem = "kestrin-" + std::to_string(getpid()) + "-" + test->name();
    const std::string outputFile = (folder / (stem + ".out")).string(),
                      reportFile = (folder / (stem + ".report")).string();
    std::filesystem::remove(reportFile);

    std::string filter = "--gtest_filter=" + name;
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<char*> argv = {exe.data(), filter.data(), nullptr};
    std::string variable = std::string(kReportVariable) + "=" + reportFile;
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
    env.push_back(variable.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    Child child;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        child.output = "the test program could not be started again";
        return child;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    child.passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const auto read = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    child.output = read(outputFile);
    child.report = read(reportFile);
    std::filesystem::remove(outputFile);
    std::filesystem::remove(reportFile);
    return child;
}

}  // namespace KestrinTest::WithoutMachineCode
