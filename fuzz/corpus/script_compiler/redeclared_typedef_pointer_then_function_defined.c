/* Typedefs n as an int pointer and declares r with it, then defines int n; main calls n(1). */
typedef int *n;
n r;
int n(int a) { return a + 1; }
int main(void) {
    n(1);
    return 0;
}
