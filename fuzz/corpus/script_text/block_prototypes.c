/* main calls functions known only through prototypes inside its blocks, and their definitions come
   after it. */
struct P { int x; };
int main(void) {
    struct P p;
    int twice(int);
    int third(struct P *);
    { int inner(int, int); if (inner(2, 3) != 5) return 1; }
    p.x = 9;
    /* twice(4) is 8, and third(&p) is 9 / 3 = 3. */
    printf("%d %d\n", twice(4), third(&p));
    { struct Q { int y; } q; int local(struct Q *); q.y = 1; }
    /* inner is called here, outside the block that held its prototype. */
    return inner(1, 1);
}
int twice(int a) { return a * 2; }
int third(struct P *q) { return q->x / 3; }
int inner(int a, int b) { return a + b; }
/* h, like main, declares a prototype inside a block, and its parameter is a pointer to a structure
   local to that block. */
int h(void) { int r = 0; { struct R { int z; } v; int later(struct R *); v.z = 2; r = later(&v); } return r + twice(1); }
