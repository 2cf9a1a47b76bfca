/* The compiler's differential corpus: Control flow: switch, goto, do-while, nested breaks */
#define out printf
int classify(int v) {
    switch (v) {
    case 0: return 100;
    case 1: case 2: return 200;
    case 50: return 300;
    case -40: return 400;
    default: break;
    }
    return v < 0 ? -1 : 1;
}
void program(void) {
    int i; int j; int n = 0;
    /* i runs -45, -40, ..., 55, so cases -40, 0 and 50 are each hit once; 1 and 2 never are. */
    for (i = -45; i < 60; i += 5) out("%d ", classify(i));
    for (i = 0; i < 10; i++) {
        for (j = 0; j < 10; j++) { if (j > i) break; if ((i + j) % 3 == 0) continue; n += j; }
    }
    i = 0;
    /* The body runs before the test, so i goes 7, 14, 21, 28, 35 and stops at 35. */
    do { i += 7; } while (i % 5);
    j = 3;
again:
    n += j;
    /* Loops while the decremented j stays positive, so n gains 3 + 2 + 1 = 6. */
    if (--j > 0) goto again;
    out("\n%d %d\n", n, i);
}
int main(void) { program(); return 0; }
