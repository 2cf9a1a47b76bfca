/* The compiler's differential corpus: Integer arithmetic, unsigned wrap-around, shifts and bits */
#define out printf
int mix(int a, int b) { return (a * 7 - b) / 3 + (a % 5) - (b >> 1); }
void program(void) {
    int i; unsigned u = 4000000000u; int neg = -17;
    for (i = -6; i < 7; i += 3) out("%d ", mix(i, i * i - 4));
    out("\n%u %u %u\n", u + 300000000u, u * 3u, u / 7u);
    /* Division truncates toward zero, so -17 / 5 is -3 and -17 % 5 is -2. */
    out("%d %d %d %d\n", neg / 5, neg % 5, neg >> 2, neg << 3);
    out("%x %x %x %d\n", 0xF0F0 & 0x0FF0, 0xF0F0 | 0x000F, 0xFFFF ^ 0x1234, ~5);
    /* -1 converts to unsigned before it is compared with 1u, so this prints 0; || yields 1 for any
       nonzero operand. */
    out("%d %d %d\n", -1 < 1u, 3 > 2 && 2 > 1, 0 || -3);
}
int main(void) { program(); return 0; }
