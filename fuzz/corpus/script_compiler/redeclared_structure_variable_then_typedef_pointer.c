/* Points r at the struct S variable n, then typedefs n as an int pointer; main calls (*r)(1). */
struct S { int m; } n;
struct S *r = &n;
typedef int *n;
int main(void) {
    (*r)(1);
    return 0;
}
