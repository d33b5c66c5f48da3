/*
 * Reads and writes the calling thread's floating-point control register through one readControl
 * and writeControl pair chosen at compile time: MXCSR on x86 with SSE2, FPCR on 64-bit ARM, FPSCR
 * on 32-bit ARM, no-ops elsewhere. kFlushBits selects the bits these functions manage.
 */
#include "rt/flush_denormals.h"

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__) && defined(__SSE2__)
#include <xmmintrin.h>
#define RT_FLUSH_X86 1
#elif defined(__aarch64__) || defined(__arm__)
#include <cstdint>
#define RT_FLUSH_ARM 1
#endif

namespace rt {

namespace {

#if RT_FLUSH_X86
constexpr unsigned kFlushBits = 0x8000u | 0x0040u;  // FTZ | DAZ
unsigned readControl() { return _mm_getcsr(); }
void writeControl(unsigned value) { _mm_setcsr(value); }
#elif RT_FLUSH_ARM
constexpr unsigned kFlushBits = 1u << 24;  // FZ
#if defined(__aarch64__)
unsigned readControl()
{
    std::uint64_t value = 0;
    asm volatile("mrs %0, fpcr" : "=r"(value));
    return unsigned(value);
}
void writeControl(unsigned value)
{
    // msr takes a 64-bit register operand, so the 32-bit value is widened first.
    const std::uint64_t wide = value;
    asm volatile("msr fpcr, %0" : : "r"(wide));
}
#else
unsigned readControl()
{
    unsigned value = 0;
    asm volatile("vmrs %0, fpscr" : "=r"(value));
    return value;
}
void writeControl(unsigned value) { asm volatile("vmsr fpscr, %0" : : "r"(value)); }
#endif
#else
// With kFlushBits 0, both functions below leave the register alone and denormalsFlushed answers
// false.
constexpr unsigned kFlushBits = 0;
unsigned readControl() { return 0; }
void writeControl(unsigned) {}
#endif

}  // namespace

FloatMode flushDenormals()
{
    const unsigned control = readControl();
    // Writes only when a managed bit is missing, so a repeated call costs a single register read.
    if ((control & kFlushBits) != kFlushBits)
        writeControl(control | kFlushBits);
    // Only the managed bits of the old state are kept in the answer.
    return FloatMode{control & kFlushBits};
}

void restoreFloatMode(FloatMode mode)
{
    const unsigned control = readControl();
    // Every other bit stays as it is now, so rounding or exception bits changed since
    // flushDenormals are kept.
    const unsigned wanted = (control & ~kFlushBits) | (mode.bits & kFlushBits);
    if (wanted != control)
        writeControl(wanted);
}

bool denormalsFlushed() { return kFlushBits != 0 && (readControl() & kFlushBits) == kFlushBits; }

}  // namespace rt
