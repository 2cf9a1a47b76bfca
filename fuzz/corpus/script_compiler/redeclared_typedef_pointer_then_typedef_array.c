/* Typedefs n as an int pointer and declares r with it, then typedefs n as int[4]; main reads r.m. */
typedef int *n;
n r;
typedef int n[4];
int main(void) {
    r.m;
    return 0;
}
