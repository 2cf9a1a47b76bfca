/* Fills structure and array members with function addresses, written with and without an
   ampersand. */
int zero(void) { return 0; }
int one(void) { return 1; }
struct S { int (*f)(void); int k; } s[2] = { { &zero, 5 }, { one, 6 } };
int (*t[3])(void) = { one, &zero };
struct S bad = { &s };
out("%d %d %d", s[0].f(), s[1].f(), t[0]());
