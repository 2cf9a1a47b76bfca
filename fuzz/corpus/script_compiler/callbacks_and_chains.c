/* Calls functions directly, through their addresses and as plain values, uses later before its
   body, and walks f and g through goto chains and a switch in a loop. */
int later(int x);
int seven(void) { /* seven */
  return 7;
}
int show(int a, double b, char *p) { return a + (p == 0); }
out("%d", seven);
out(seven, &seven, show, later, out);
int later(int x) { return x + 40; }
int f(int n) { int r = 0; if (n > 3) goto a; r = 1; goto b; a: goto c; c: goto d; d: r = 2;
  b: if (n > 5 && n < 9 || n == 12) goto e; return r; e: return r + 10; }
int g(int n) { int s = 0; int i; for (i = 0; i < n; i++) { switch (i % 4) { case 0: s += 1; break;
  case 1: if (i > 4) break; s += 10; continue; default: s += 1000; break; } s++; } return s; }
int *h(void) { int x; return &x; }
const char *c = "a"; char *p; p = (char*)c;
/* By C rules f(4) goes to a, c and d, sets r to 2 and returns 2; g(9) adds up to 4021. */
out("%d %d", f(4), g(9));
