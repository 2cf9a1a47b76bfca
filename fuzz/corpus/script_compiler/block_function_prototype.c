/* Declares f1 again inside g and in a nested block, then calls it twice. */
int f1(char *p) { return *p + 1; }
int g(void) { char s = 1; int f1(char *); { int f1(char *q); s = f1(&s); } return f1(&s); }
out("%d", g());
