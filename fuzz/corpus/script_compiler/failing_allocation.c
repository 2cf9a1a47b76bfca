int f(int x) { return x * 2; } char s[] = "abc"; f(2);
