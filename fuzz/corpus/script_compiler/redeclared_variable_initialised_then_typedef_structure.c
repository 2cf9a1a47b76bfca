/* Defines int n as 3 and stores its address in r, then reuses n as a typedef name for struct S;
   main dereferences r. */
int n = 3;
int *r = &n;
typedef struct S { int m; } n;
int main(void) {
    *r;
    return 0;
}
