/* The compiler's differential corpus: Recursion */
#define out printf
int gcd(int a, int b) { return b == 0 ? a : gcd(b, a % b); }
int ackermann(int m, int n) { if (m == 0) return n + 1; if (n == 0) return ackermann(m - 1, 1); return ackermann(m - 1, ackermann(m, n - 1)); }
int moves(int n) { return n == 0 ? 0 : 2 * moves(n - 1) + 1; }
void program(void) {
    /* gcd(1071, 462) goes through remainders 147 and 21 to 21, ackermann(2, 3) is 2*3 + 3 = 9,
       moves(10) is 2^10 - 1 = 1023, and gcd(17, 5) is 1. */
    out("%d %d %d %d\n", gcd(1071, 462), ackermann(2, 3), moves(10), gcd(17, 5));
}
int main(void) { program(); return 0; }
