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
#define PCRE2_CODE_UNIT_WIDTH 16
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pcre2.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// Makes every later mapping of executable memory in this process fail (EPERM), then checks that
// the engine can make no machine code. False where the system does not let a process filter its
// own system calls. Machine code made before keeps running; the engine keeps the executable
// memory it holds and would put later machine code in what is left of it, so that is filled first
// with the machine code of small patterns, kept for the life of the process.
inline bool Forbid() {
#if defined(__x86_64__)
    constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_mmap, 3, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_mprotect, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pkey_mprotect, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        // The protection is the third argument of all three.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, PROT_EXEC, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        return false;
    int error = 0;
    PCRE2_SIZE offset = 0;
    // Never destroyed, so that the fillers stay reachable to the end, as a leak check sees it.
    static auto* const fillers = new std::vector<pcre2_code*>();
    const char16_t filler[] = u"a";
    for (int k = 0; k < 100'000; ++k) {
        pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(filler), 1, 0, &error, &offset, nullptr);
        if (code == nullptr) return false;
        if (pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) != 0) {
            pcre2_code_free(code);
            break;
        }
        fillers->push_back(code);
    }
    const char16_t text[] = u"a+b";
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text), 3, 0, &error, &offset, nullptr);
    const bool refused = code != nullptr && pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) != 0;
    pcre2_code_free(code);
    return refused;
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
