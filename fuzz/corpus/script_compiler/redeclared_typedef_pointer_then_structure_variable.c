/* Typedefs n as an int pointer and declares r with it, then declares a struct S variable n; main
   calls r(1). */
typedef int *n;
n r;
struct S { int m; } n;
int main(void) {
    r(1);
    return 0;
}
