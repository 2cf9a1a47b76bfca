/* Typedefs n as int and sets r to 1, then declares static int n; main takes &n. */
typedef int n;
n r = 1;
static int n;
int main(void) {
    &n;
    return 0;
}
