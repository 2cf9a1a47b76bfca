/* Declares r of type struct n, then typedefs n as an int pointer; main takes &r. */
struct n { int m; };
struct n r;
typedef int *n;
int main(void) {
    &r;
    return 0;
}
