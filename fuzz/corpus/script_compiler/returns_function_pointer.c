/* f1 returns f2 when its two arguments differ and 0 otherwise, and pick returns f1 or 0. So f1(1,
   2)(4, 5) is 20 and pick(1)(2, 3)(6, 7) is 42, both passed to out. */
int f2(int c, int b) { return c * b; }
int (*f1(int a, int b))(int c, int b) { if (a != b) return f2; return 0; }
int (*(*pick(int n))(int a, int b))(int c, int b) { return n ? f1 : 0; }
out("%d %d", f1(1, 2)(4, 5), pick(1)(2, 3)(6, 7));
