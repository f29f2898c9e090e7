// Run-time services that need no console: random numbers, number text,
// upper-casing and the string operations.
#include <cstring>

#include "zot/console.h"

namespace zot::pc {

namespace {
// A generator of our own, so that a seed gives the same sequence everywhere:
// the classic 32-bit linear congruence, high bits out.
unsigned long rand_state = 1;
}  // namespace

void srand(unsigned seed) { rand_state = seed & 0xFFFFu; }

int rand() {
    rand_state = (rand_state * 1103515245UL + 12345UL) & 0xFFFFFFFFUL;
    return static_cast<int>((rand_state >> 16) & 0x7FFF);
}

char* itoa(int value, char* buf, int radix) {
    if (radix < 2 || radix > 36) radix = 10;
    char digits[40];
    int n = 0;
    // Work in the negative range so that the most negative value needs no special case.
    const bool negative = value < 0;
    int v = negative ? value : -value;
    do {
        digits[n++] = "0123456789abcdefghijklmnopqrstuvwxyz"[-(v % radix)];
        v /= radix;
    } while (v != 0);
    char* out = buf;
    if (negative) *out++ = '-';
    while (n > 0) *out++ = digits[--n];
    *out = '\0';
    return buf;
}

int toupper(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

std::size_t strlen(const char* s) { return std::strlen(s); }
char* strcpy(char* dst, const char* src) { return std::strcpy(dst, src); }
char* strcat(char* dst, const char* src) { return std::strcat(dst, src); }
void* memset(void* dst, int c, std::size_t n) { return std::memset(dst, c, n); }

}  // namespace zot::pc
