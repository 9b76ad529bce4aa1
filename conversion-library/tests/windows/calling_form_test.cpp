// test_conv as a caller in another language sees it: called through a plain
// function pointer from assembly, with the registers and the stack checked
// around the call.
//
// 32-bit x86: stdcall from stacks aligned to 16 bytes and misaligned by 4, 8
// and 12; the routine must remove its 24 bytes of arguments, keep ebx, esi,
// edi and ebp, and work although the stack is not as its compiler prefers.
// x64: the routine must keep rbx, rbp, rsi, rdi, r12 to r15 and xmm6 to
// xmm15, which its vector code could clobber.
#include "reference.h"
#include "trelix.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Routine = trelix_bool(TRELIX_CALL *)(const std::int32_t *, std::int32_t, float *, std::int32_t, float *,
                                           std::int32_t);

// The machine state around one call, as the assembly below records it.
struct CallRecord {
    std::uintptr_t sp_before;  // before the arguments are pushed or stored
    std::uintptr_t sp_at_call; // at the call instruction
    std::uintptr_t sp_after;   // right after the routine returned
    std::uintptr_t kept[7];    // the callee-saved registers after the call
    std::uint64_t xmm[10][2];  // x64: xmm6 to xmm15 after the call
};

// The six arguments as the routine receives them, each in a machine word.
struct Arguments {
    std::uintptr_t word[6];
};

} // namespace

#if defined(__i386__)

// cdecl: checked_call(routine, arguments, misalignment, record), returning
// eax with the result byte zero-extended.
extern "C" std::uint32_t checked_call(Routine, const Arguments *, std::uint32_t,
                                      CallRecord *) __asm__("checked_call");
__asm__(R"(
    .text
    .intel_syntax noprefix
checked_call:
    push ebp
    mov ebp, esp
    push ebx
    push esi
    push edi
    mov eax, [ebp + 8]
    mov esi, [ebp + 12]
    mov ecx, [ebp + 16]
    mov edx, [ebp + 20]
    and esp, -16
    sub esp, 8
    sub esp, ecx
    mov [edx], esp
    push dword ptr [esi + 20]
    push dword ptr [esi + 16]
    push dword ptr [esi + 12]
    push dword ptr [esi + 8]
    push dword ptr [esi + 4]
    push dword ptr [esi]
    mov [edx + 4], esp
    mov ebx, 0x0B0B0B0B
    mov esi, 0x05050505
    mov edi, 0x0D0D0D0D
    call eax
    mov ecx, [ebp + 20]
    mov [ecx + 8], esp
    mov [ecx + 12], ebx
    mov [ecx + 16], esi
    mov [ecx + 20], edi
    movzx eax, al
    lea esp, [ebp - 12]
    pop edi
    pop esi
    pop ebx
    pop ebp
    ret
    .att_syntax prefix
)");

constexpr std::uintptr_t kept_values[] = {0x0B0B0B0B, 0x05050505, 0x0D0D0D0D};
constexpr std::uint32_t misalignments[] = {0, 4, 8, 12};

#elif defined(__x86_64__)

// Microsoft x64: checked_call(routine, arguments, misalignment, record); the
// misalignment must be 0, as this convention has no other.
extern "C" std::uint64_t checked_call(Routine, const Arguments *, std::uint64_t,
                                      CallRecord *) __asm__("checked_call");
__asm__(R"(
    .text
    .intel_syntax noprefix
checked_call:
    push rbp
    mov rbp, rsp
    push rbx
    push rsi
    push rdi
    push r12
    push r13
    push r14
    push r15
    sub rsp, 168
    movdqu [rsp + 0], xmm6
    movdqu [rsp + 16], xmm7
    movdqu [rsp + 32], xmm8
    movdqu [rsp + 48], xmm9
    movdqu [rsp + 64], xmm10
    movdqu [rsp + 80], xmm11
    movdqu [rsp + 96], xmm12
    movdqu [rsp + 112], xmm13
    movdqu [rsp + 128], xmm14
    movdqu [rsp + 144], xmm15
    mov [rbp - 64], r9
    mov r11, rcx
    mov r10, rdx
    mov [r9], rsp
    sub rsp, 48
    mov rax, [r10 + 32]
    mov [rsp + 32], rax
    mov rax, [r10 + 40]
    mov [rsp + 40], rax
    mov rcx, [r10]
    mov rdx, [r10 + 8]
    mov r8, [r10 + 16]
    mov r9, [r10 + 24]
    mov rax, [rbp - 64]
    mov [rax + 8], rsp
    mov rbx, 0x0B0B0B0B0B0B0B0B
    mov rsi, 0x0505050505050505
    mov rdi, 0x0D0D0D0D0D0D0D0D
    mov r12, 0x0C0C0C0C0C0C0C0C
    mov r13, 0x0E0E0E0E0E0E0E0E
    mov r14, 0x0F0F0F0F0F0F0F0F
    mov r15, 0x0A0A0A0A0A0A0A0A
    mov rax, 0x0606060606060606
    movq xmm6, rax
    mov rax, 0x0707070707070707
    movq xmm7, rax
    mov rax, 0x0808080808080808
    movq xmm8, rax
    mov rax, 0x0909090909090909
    movq xmm9, rax
    mov rax, 0x1010101010101010
    movq xmm10, rax
    mov rax, 0x1111111111111111
    movq xmm11, rax
    mov rax, 0x1212121212121212
    movq xmm12, rax
    mov rax, 0x1313131313131313
    movq xmm13, rax
    mov rax, 0x1414141414141414
    movq xmm14, rax
    mov rax, 0x1515151515151515
    movq xmm15, rax
    call r11
    mov rcx, [rbp - 64]
    mov [rcx + 16], rsp
    mov [rcx + 24], rbx
    mov [rcx + 32], rsi
    mov [rcx + 40], rdi
    mov [rcx + 48], r12
    mov [rcx + 56], r13
    mov [rcx + 64], r14
    mov [rcx + 72], r15
    movdqu [rcx + 80], xmm6
    movdqu [rcx + 96], xmm7
    movdqu [rcx + 112], xmm8
    movdqu [rcx + 128], xmm9
    movdqu [rcx + 144], xmm10
    movdqu [rcx + 160], xmm11
    movdqu [rcx + 176], xmm12
    movdqu [rcx + 192], xmm13
    movdqu [rcx + 208], xmm14
    movdqu [rcx + 224], xmm15
    movzx eax, al
    add rsp, 48
    movdqu xmm6, [rsp + 0]
    movdqu xmm7, [rsp + 16]
    movdqu xmm8, [rsp + 32]
    movdqu xmm9, [rsp + 48]
    movdqu xmm10, [rsp + 64]
    movdqu xmm11, [rsp + 80]
    movdqu xmm12, [rsp + 96]
    movdqu xmm13, [rsp + 112]
    movdqu xmm14, [rsp + 128]
    movdqu xmm15, [rsp + 144]
    add rsp, 168
    pop r15
    pop r14
    pop r13
    pop r12
    pop rdi
    pop rsi
    pop rbx
    pop rbp
    ret
    .att_syntax prefix
)");

constexpr std::uintptr_t kept_values[] = {0x0B0B0B0B0B0B0B0B, 0x0505050505050505, 0x0D0D0D0D0D0D0D0D,
                                          0x0C0C0C0C0C0C0C0C, 0x0E0E0E0E0E0E0E0E, 0x0F0F0F0F0F0F0F0F,
                                          0x0A0A0A0A0A0A0A0A};
constexpr std::uint64_t xmm_values[] = {
    0x0606060606060606, 0x0707070707070707, 0x0808080808080808, 0x0909090909090909, 0x1010101010101010,
    0x1111111111111111, 0x1212121212121212, 0x1313131313131313, 0x1414141414141414, 0x1515151515151515};
constexpr std::uint64_t misalignments[] = {0};

#else
#error "the calling form is checked on x86 and x64 only"
#endif

namespace {

struct Scene {
    const char *name;
    std::int32_t input_high;
    std::int32_t values_high;
    std::int32_t doubles_high;
    std::ptrdiff_t values_at; // in words from the input; the second output follows the first
    std::ptrdiff_t doubles_at;
};

// The program's call; both outputs over the input on either side of it, which
// takes a private copy from the heap inside the call; a short input; and a
// call that converts nothing.
const Scene scenes[] = {
    {"the program's call", 1000, 500, 500, 1200, 1800},
    {"outputs over the input on either side", 600, 600, 600, -1, 1},
    {"input shorter", 99, 500, 500, 1200, 1800},
    {"first output -1", 1000, -1, 500, 1200, 1800},
};

std::uintptr_t word_of(const void *p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

std::uintptr_t word_of(std::int32_t x)
{
    return static_cast<std::uintptr_t>(static_cast<std::uint32_t>(x));
}

} // namespace

TEST(CallingForm, RegistersAndStackAroundTheCall)
{
    const Routine routine = &test_conv;
    for (const Scene &scene : scenes) {
        for (const auto misalignment : misalignments) {
            SCOPED_TRACE(std::string(scene.name) + ", stack misaligned by " + std::to_string(misalignment));
            // The input sits in the middle of storage with room on either side.
            std::vector<std::uint32_t> storage(4096, 0xDEADBEEFU);
            std::vector<std::uint32_t> model_storage;
            constexpr std::ptrdiff_t origin = 1024;
            for (std::int32_t i = 0; i <= 1000; ++i) {
                storage[static_cast<std::size_t>(origin + i)] =
                    static_cast<std::uint32_t>((1 << 24) + 977 * i);
            }
            model_storage = storage;
            const auto at = [&](std::vector<std::uint32_t> &s, std::ptrdiff_t word) {
                return s.data() + origin + word;
            };

            const Arguments arguments = {{word_of(at(storage, 0)), word_of(scene.input_high),
                                          word_of(at(storage, scene.values_at)), word_of(scene.values_high),
                                          word_of(at(storage, scene.doubles_at)),
                                          word_of(scene.doubles_high)}};
            CallRecord record{};
            const auto result = checked_call(routine, &arguments, misalignment, &record);
            const trelix_bool expected = reference::test_conv(
                reinterpret_cast<const std::int32_t *>(at(model_storage, 0)), scene.input_high,
                reinterpret_cast<float *>(at(model_storage, scene.values_at)), scene.values_high,
                reinterpret_cast<float *>(at(model_storage, scene.doubles_at)), scene.doubles_high);

            EXPECT_EQ(result, expected);
            EXPECT_EQ(storage, model_storage);
            EXPECT_EQ(record.sp_at_call % 16, (16 - misalignment) % 16);
#if defined(__i386__)
            EXPECT_EQ(record.sp_before - record.sp_at_call, 24U);
            EXPECT_EQ(record.sp_after, record.sp_before)
                << "the routine removed " << record.sp_after - record.sp_at_call << " bytes";
#else
            EXPECT_EQ(record.sp_after, record.sp_at_call);
            for (std::size_t i = 0; i < std::size(xmm_values); ++i) {
                EXPECT_EQ(record.xmm[i][0], xmm_values[i]) << "xmm" << i + 6;
                EXPECT_EQ(record.xmm[i][1], 0U) << "xmm" << i + 6;
            }
#endif
            for (std::size_t i = 0; i < std::size(kept_values); ++i) {
                EXPECT_EQ(record.kept[i], kept_values[i]) << "callee-saved register " << i;
            }
        }
    }
}
