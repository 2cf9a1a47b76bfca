/* Copies struct big through a pointer placed one byte into buf, by assignment, as an argument and
   as a return value. */
struct big { int a[4]; };
int first(struct big v) { return v.a[0]; }
struct big give(struct big *q) { return *q; }
char buf[16];
int main(void) { struct big b; struct big *p = (struct big *)(buf + 1); struct big c = *p; b = c; *p = b; return first(*p) + give(p).a[1]; }
main();
