/* Typedefs n as int[4] and declares r with it, then declares int *n; main applies *r. */
typedef int n[4];
n r;
int *n;
int main(void) {
    *r;
    return 0;
}
