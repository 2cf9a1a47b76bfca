/* Typedefs n as an int pointer and declares r with it, then declares int n; main takes &n. */
typedef int *n;
n r;
int n;
int main(void) {
    &n;
    return 0;
}
