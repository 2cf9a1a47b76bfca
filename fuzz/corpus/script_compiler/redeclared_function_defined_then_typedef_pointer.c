/* Points r at the defined int function n, then typedefs n as an int pointer; main reads n.m. */
int n(int a) { return a + 1; }
int (*r)(int) = n;
typedef int *n;
int main(void) {
    n.m;
    return 0;
}
