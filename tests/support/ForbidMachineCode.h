#pragma once

// Forbidding executable memory in this process, as some systems do: the engine then makes no
// machine code, and every search of the library runs in the interpreter. Used by the tests that
// run without machine code (WithoutMachineCode.h) and by the hostile benchmark's
// --no-machine-code. Linux only: executable memory is refused by a seccomp filter on mmap and
// mprotect.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pcre2.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <iterator>
#include <vector>

namespace KestrinTest::WithoutMachineCode {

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

}  // namespace KestrinTest::WithoutMachineCode
