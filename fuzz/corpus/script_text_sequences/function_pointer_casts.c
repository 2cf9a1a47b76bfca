/* Across the texts, add is called through a cast and through a pointer, zero through a structure
   member, and g calls a block-scope prototype of add. */
int add(int a, int b) { return a + b; }
int zero(void) { return 0; }
struct S { int (*zf)(void); } s = { &zero };
%%
int (*f)(int, int); f = (int (*)(int, int))add;
/* ((int (*)(int, int))add)(2, 3) is 5, f(1, 1) is 2 and s.zf() is 0, so out receives 7. */
out("%d", ((int (*)(int, int))add)(2, 3) + f(1, 1) + s.zf());
%%
int g(void) { int add(int, int); int a[2]; free(a); return add(1, 2); }
int (*h(int a, int b))(int c, int b) { if (a != b) return add; return 0; } int bad = ;
%%
out("%d", g());
