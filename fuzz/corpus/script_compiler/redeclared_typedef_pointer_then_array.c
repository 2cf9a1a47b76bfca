/* Typedefs n as an int pointer and declares r with it, then declares int n[4]; main applies *n. */
typedef int *n;
n r;
int n[4];
int main(void) {
    *n;
    return 0;
}
