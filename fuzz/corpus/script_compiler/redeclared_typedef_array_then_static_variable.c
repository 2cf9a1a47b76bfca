/* Typedefs n as int[4] and declares r with it, then declares static int n; main reads n[1]. */
typedef int n[4];
n r;
static int n;
int main(void) {
    n[1];
    return 0;
}
