/* Typedefs n as an int pointer and declares r with it, then defines the struct tag n; main takes
   &r. */
typedef int *n;
n r;
struct n { int m; };
int main(void) {
    &r;
    return 0;
}
